/*
 * Logs call lines and keeps them in one in-memory list, which grows until platformClearCalls()
 * empties it.
 */
#include "Classes/platform/PlatformCalls.h"

#include "engine/core/Log.h"

namespace {
std::vector<std::string>& calls() {
    static std::vector<std::string> list;
    return list;
}
}  // namespace

void platformRecordCall(const std::string& line) {
    engine::log("%s", line.c_str());
    calls().push_back(line);
}

const std::vector<std::string>& platformCalls() {
    return calls();
}

void platformClearCalls() {
    calls().clear();
}

int platformCallCount(const std::string& prefix) {
    int n = 0;
    for (const std::string& line : calls()) {
        // A line shorter than the prefix does not match; an empty prefix matches every line.
        if (line.compare(0, prefix.size(), prefix) == 0) ++n;
    }
    return n;
}
