// Kills a process that keeps saving at random moments and checks after every kill that the save
// file holds one complete state, and no older one than the process had finished writing.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "Classes/data/GameKeys.h"
#include "Classes/data/SimpleSave.h"
#include "engine/core/FileUtils.h"
#include "tools/save-crash-child/CrashChart.h"

extern char** environ;

namespace {
// The short form runs in the test suite; QUILMORA_SAVE_CRASH_KILLS sets the long form's count.
int killCount() {
    if (const char* env = std::getenv("QUILMORA_SAVE_CRASH_KILLS"); env && *env) return std::atoi(env);
    return 30;
}

struct Child {
    pid_t pid = -1;
    int output = -1;
};

Child startChild(const std::string& dir) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    std::string program = SAVE_CRASH_CHILD;
    char* args[] = {program.data(), const_cast<char*>(dir.c_str()), nullptr};
    Child child;
    if (posix_spawn(&child.pid, program.c_str(), &actions, nullptr, args, environ) != 0) child.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    child.output = fds[0];
    return child;
}

// Waits until the child has reported its first complete state; returns what it read.
std::string firstReport(int fd) {
    std::string text;
    char c;
    while (::read(fd, &c, 1) == 1) {
        text += c;
        if (c == '\n') break;
    }
    return text;
}

// The last state number the child reported complete (read after it has died, following the
// `text` already read), or 0.
int lastReported(int fd, std::string text) {
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof(buffer))) > 0) text.append(buffer, static_cast<size_t>(n));
    ::close(fd);
    size_t end = text.rfind('\n');
    if (end == std::string::npos) return 0;
    size_t begin = text.rfind('\n', end - 1);
    begin = begin == std::string::npos ? 0 : begin + 1;
    return std::stoi(text.substr(begin, end - begin));
}

enum class Outcome { Complete, Torn, Lost };

// A complete state is coin i with the chart of i, or coin i with the chart of i - 1 (between
// the two setters). `known` is the newest state known to be on the disk (found after the last
// kill or reported since); the child writes at most one state beyond it before it reports.
// Older than `known` is lost.
Outcome check(const std::string& path, int known, int* state) {
    if (!std::filesystem::exists(path)) return known > 0 ? Outcome::Lost : Outcome::Complete;
    std::string bytes = engine::FileUtils::getInstance().getStringFromFile(path);
    Json store(SimpleSave::decode(bytes, GameKeys::saveKey()));
    const Json& user = store["0"];
    if (!user.is_object() || user["KEY_UID"].string_value() != "crash-test") return Outcome::Torn;
    int coin = user["KEY_COIN"].int_value();
    std::string chart = store["4"]["KEY_VAZADE"].string_value();
    bool consistent = chart == crashChart(coin) || (coin == 1 && store["4"].is_null()) ||
                      (coin > 1 && chart == crashChart(coin - 1));
    if (!consistent) return Outcome::Torn;
    *state = coin;
    if (coin < known) return Outcome::Lost;
    return coin <= known + 1 ? Outcome::Complete : Outcome::Torn;
}
}  // namespace

TEST(SaveCrash, EveryKillLeavesACompleteSaveFile) {
    std::string pattern = ::testing::TempDir() + "qm_crash_XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::string dir = pattern + "/";
    const std::string path = dir + SimpleSave::FILE_NAME;
    const int kills = killCount();
    std::mt19937 random(20260101);
    std::uniform_int_distribution<int> delayMicros(0, 25000);

    int state = 0;
    int torn = 0;
    int lost = 0;
    for (int k = 0; k < kills; ++k) {
        Child child = startChild(dir);
        ASSERT_GT(child.pid, 0) << "cannot start " << SAVE_CRASH_CHILD;
        // However slow the machine, the first kill comes after a complete state, so the
        // test never passes on a file that was never written.
        std::string early = k == 0 ? firstReport(child.output) : "";
        std::this_thread::sleep_for(std::chrono::microseconds(delayMicros(random)));
        ::kill(child.pid, SIGKILL);
        int status = 0;
        ::waitpid(child.pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself, status " << status;
        int known = std::max(state, lastReported(child.output, early));
        switch (check(path, known, &state)) {
            case Outcome::Complete:
                break;
            case Outcome::Torn:
                ++torn;
                ADD_FAILURE() << "torn save file after kill " << k;
                break;
            case Outcome::Lost:
                ++lost;
                ADD_FAILURE() << "lost save after kill " << k  << ": state " << state << ", known " << known;
                break;
        }
    }
    std::printf("save crash test: %d kills, %d torn, %d lost, last state %d\n", kills, torn, lost, state);
    RecordProperty("kills", kills);
    RecordProperty("torn", torn);
    RecordProperty("lost", lost);
    EXPECT_GT(state, 0) << "the child never completed a write";
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}
