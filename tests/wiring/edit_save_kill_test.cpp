// The chart being edited survives a kill of the recorder at any moment: the save file always
// holds either the chart saved before or the complete new one.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "Classes/data/GameKeys.h"
#include "Classes/data/SimpleSave.h"
#include "engine/core/FileUtils.h"

extern char** environ;
namespace fs = std::filesystem;

namespace {
// Taps every 0.8 s at one lane from `fromMs` of the run to `toMs`, in the default frame's pixels.
std::string tapScript(int fromMs, int toMs, float fieldX) {
    std::string script;
    const std::string x = std::to_string(fieldX * 1.6875f), y = std::to_string(300 * 1.6875f);
    for (int ms = fromMs; ms < toMs; ms += 800) {
        script += std::to_string(ms) + "ms down 0 " + x + " " + y + "\n";
        script += std::to_string(ms + 50) + "ms up 0 " + x + " " + y + "\n";
    }
    return script;
}

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The chart being edited in the save file of dir; "<torn>" when the file does not decode.
std::string savedChart(const std::string& dir) {
    const std::string bytes = readText(dir + "/" + SimpleSave::FILE_NAME);
    const Json store(SimpleSave::decode(bytes, GameKeys::saveKey()));
    if (!store.is_object() || !store["4"].is_object()) return "<torn>";
    return store["4"]["KEY_VAZADE"].string_value();
}

// quilmora-sim recording into dir from the script; standard output to `out` (or nowhere).
pid_t startRecording(const std::string& dir, const std::string& script, const std::string& out) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::string program = QUILMORA_SIM_TOOL;
    std::vector<std::string> args = {program,       "--no-render", "--stage",        "6",        "--input",
                                     script,        "--save-dir",  dir,              "--uid",    "kill-test",
                                     "--chart",     dir + "/../base.txt", "--video-duration", "32"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}
}  // namespace

TEST(EditSaveKill, AKilledRecorderLeavesTheOldChartOrTheWholeNewOne) {
    std::string pattern = ::testing::TempDir() + "qm_editkill_XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::string root = pattern, dir = root + "/save", script = root + "/taps.txt";
    fs::create_directories(dir);
    std::ofstream(root + "/base.txt") << "1 1000 76 0\n0 0 0 0\n";
    std::ofstream(script) << tapScript(3000, 31000, 160);

    // The chart saved before: one whole recording.
    auto record = [&](const std::string& out) {
        const pid_t pid = startRecording(dir, script, out);
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    const auto begin = std::chrono::steady_clock::now();
    ASSERT_EQ(record(root + "/old.txt"), 0);
    const auto runTime = std::chrono::steady_clock::now() - begin;
    const std::string old = savedChart(dir);
    ASSERT_EQ(old, readText(root + "/old.txt"));
    fs::copy_file(dir + "/" + SimpleSave::FILE_NAME, root + "/old.qm");

    // The new chart: the same recording on a chart with another first row.
    std::ofstream(root + "/base.txt") << "1 1500 691 0\n0 0 0 0\n";
    ASSERT_EQ(record(root + "/new.txt"), 0);
    const std::string fresh = readText(root + "/new.txt");
    ASSERT_NE(fresh, old);

    std::mt19937 random(20261225);
    const auto span = std::chrono::duration_cast<std::chrono::microseconds>(runTime).count();
    std::uniform_int_distribution<long long> delay(span / 2, span + span / 4);
    int kept = 0, replaced = 0;
    for (int k = 0; k < 6; ++k) {
        fs::copy_file(root + "/old.qm", dir + "/" + SimpleSave::FILE_NAME, fs::copy_options::overwrite_existing);
        const pid_t pid = startRecording(dir, script, "/dev/null");
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        const std::string now = savedChart(dir);
        if (now == old) {
            ++kept;
        } else if (now == fresh) {
            ++replaced;
        } else {
            ADD_FAILURE() << "after kill " << k << " the save holds neither chart:\n" << now;
        }
    }
    std::printf("edit save kill test: %d kills, %d kept the old chart, %d the new one\n", kept + replaced, kept,
                replaced);
    std::error_code ec;
    fs::remove_all(root, ec);
}
