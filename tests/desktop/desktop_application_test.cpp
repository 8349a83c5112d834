// Which addresses the desktop hands to the system's default handler (web and mail only, whole),
// and what the desktop program refuses before it opens a window.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "engine/backends/desktop/DesktopApplication.h"

using engine::desktop::DesktopApplication;

TEST(DesktopApplication, OnlyWebAndMailAddressesGoToTheSystem) {
    struct Case {
        const char* url;
        bool openable;
    };
    const Case cases[] = {
        {"https://example.com/help?a=1", true},
        {"HTTP://example.com/", true},
        {"mailto:support@example.com", true},
        {"file:///etc/passwd", false},          // a local file would open in whatever handles it
        {"javascript:alert(1)", false},
        {"market://details?id=quilmora", false},  // no store on the desktop
        {"native:open()", false},
        {"https://", false},
        {"https://example.com/a b", false},     // the handler would get two arguments' worth
        {"https://example.com/\nrm", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(DesktopApplication::isOpenable(c.url), c.openable) << c.url;
}

namespace {
int run(const std::string& command) {
    const int status = std::system((command + " >/dev/null 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
}  // namespace

// The program refuses what it cannot play before it opens a window, and says when it cannot open one.
TEST(DesktopProgram, RefusesBadChartsAndOptionsAndReportsAMissingDisplay) {
    const std::string dir = ::testing::TempDir();
    std::ofstream(dir + "/notes-none.txt") << "0 0 0 0\n";
    std::ofstream(dir + "/unknown-row.txt") << "1 1000 384 0\n7 1100 384 0\n2 1800 384 3\n0 3000 0 0\n";
    const std::string game = QUILMORA_PROGRAM;
    // A runtime folder of the test's own: no game of anyone else's takes the links handed over.
    const std::string runtime = dir + "/program-run";
    mkdir(runtime.c_str(), 0700);
    struct Case {
        std::string args;
        int status;
    };
    const Case cases[] = {
        {"--chart " + dir + "/notes-none.txt --media m", 2},
        {"--chart " + dir + "/unknown-row.txt --media m", 2},
        {"--chart " + dir + "/missing.txt --media m", 2},
        {"--chart " + dir + "/notes-none.txt", 2},  // a chart needs its media
        {"--size 10x10", 2},
        {"--service ftp://example.com/", 2},
        {"--hand-over", 2},                                           // no link to hand over
        {"--hand-over 'quilmora://open/?method=run&yid=a'", 2},       // not a link the game opens
        {"--hand-over 'quilmora://open/?method=openVazade&yid=a'", 4},  // no game running
        {"'quilmora://open/?method=openVazade&yid=a' --chart " + dir + "/notes-none.txt --media m", 2},
        {"", 3},  // no display: nothing opens, quilmora-sim is named instead
        {"'quilmora://open/?method=openVazade&yid=../a'", 3},  // a bad link is dropped, the game starts
    };
    for (const Case& c : cases)
        EXPECT_EQ(run("env -u DISPLAY -u WAYLAND_DISPLAY XDG_RUNTIME_DIR=" + runtime + " QUILMORA_WRITABLE_DIR=" + dir + " " + game + " " + c.args),
                  c.status)
            << c.args;
}
