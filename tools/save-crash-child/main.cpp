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
    const char* const help =
        "usage: save-crash-child <writable dir>\n"
        "The child of the save crash test: saves state after state until it is killed, printing\n"
        "each state's number once it is on disk. Exit status: 2 a wrong command line (it never\n"
        "ends on its own).\n";
    if (argc == 2 && std::string(argv[1]) == "--help") {
        std::fputs(help, stdout);
        return 0;
    }
    if (argc != 2 || argv[1][0] == '-') {
        std::fputs(help, stderr);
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
