// Every command-line tool explains itself: --help prints its usage and exit statuses on standard
// output and exits 0; an unknown option is refused with a non-zero status before doing anything.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>

namespace {

struct Output {
    int status;
    std::string out;
};

Output runIn(const std::string& dir, const std::string& command) {
    FILE* pipe = popen(("cd '" + dir + "' && " + command + " 2>/dev/null").c_str(), "r");
    Output o{-1, ""};
    char buffer[4096];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) o.out.append(buffer, n);
    const int status = pclose(pipe);
    o.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    return o;
}

TEST(ToolHelp, EveryToolPrintsItsUsageAndExitStatusesAndRefusesUnknownOptions) {
    std::string dir = ::testing::TempDir() + "qm_toolhelp_XXXXXX";
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    std::istringstream tools(QUILMORA_TOOLS);
    for (std::string tool; std::getline(tools, tool, '|');) {
        SCOPED_TRACE(tool);
        const Output help = runIn(dir, "'" + tool + "' --help");
        EXPECT_EQ(help.status, 0);
        EXPECT_NE(help.out.find("usage"), std::string::npos) << help.out;
        EXPECT_NE(help.out.find("xit status"), std::string::npos) << help.out;
        EXPECT_NE(runIn(dir, "'" + tool + "' --no-such-option").status, 0);
    }
    // Neither asking for help nor a refused option leaves anything behind.
    EXPECT_TRUE(std::filesystem::is_empty(dir));
    std::filesystem::remove_all(dir);
}

}  // namespace
