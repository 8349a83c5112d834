#include "Classes/platform/SystemInfo.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "Classes/platform/PlatformCalls.h"
#include "engine/app/Application.h"

namespace {

// The whole-number parts of a version text; anything that is not a digit ends a part's number.
std::vector<long> versionParts(const std::string& text) {
    std::vector<long> parts;
    std::string::size_type start = 0;
    while (true) {
        const std::string::size_type dot = text.find('.', start);
        const std::string part = text.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        long value = 0;
        for (char c : part) {
            if (c < '0' || c > '9') break;
            // Kept below overflow: a part this long is no real version.
            if (value < 100000000) value = value * 10 + (c - '0');
        }
        parts.push_back(value);
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    return parts;
}

}  // namespace

void SystemInfo::closeKeyBoard() {
    platformRecordCall("SystemInfo::closeKeyBoard");
}

bool SystemInfo::checkUpdatable(const std::string& newest, const std::string& current) {
    const std::vector<long> a = versionParts(newest), b = versionParts(current);
    for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        const long x = i < a.size() ? a[i] : 0, y = i < b.size() ? b[i] : 0;
        if (x != y) return x > y;
    }
    return false;
}

namespace {
std::string& storeAddress() {
    static std::string address = "https://quilmora.example/store/";
    return address;
}
}  // namespace

void SystemInfo::openStore(const std::string& package) {
    platformRecordCall("SystemInfo::openStore " + package);
    engine::Application::getInstance().openURL(storeAddress());
}

void SystemInfo::setStorePage(const std::string& address) {
    storeAddress() = address;
}

const std::string& SystemInfo::storePage() {
    return storeAddress();
}
