// The child of the save crash test: keeps changing the save records, one complete state after
// another, while its parent kills it at random moments. Usage: save-crash-child <writable dir>
//
// State i is the coin count i together with the chart text crashChart(i); after the chart
// of state i is saved, "i" is written as one line to standard output, so the parent knows which
// states reached the disk. On start it finishes the state found in the save file and goes on.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "Classes/data/EditData.h"
#include "Classes/data/UserData.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "tools/save-crash-child/CrashChart.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: save-crash-child <writable dir>\n");
        return 2;
    }
    engine::setLogSink([](const std::string&) {});
    engine::FileUtils::getInstance().setWritablePath(argv[1]);
    if (UserData::getUid().empty()) UserData::setUid("crash-test");
    // A kill between the two setters left state i half done: finish it first.
    int start = UserData::getCoin();
    if (start > 0 && EditData::getVazade() != crashChart(start)) EditData::setVazade(crashChart(start));
    for (int i = start + 1;; ++i) {
        UserData::setCoin(i);
        EditData::setVazade(crashChart(i));
        std::string line = std::to_string(i) + "\n";
        if (::write(STDOUT_FILENO, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return 1;
    }
}
