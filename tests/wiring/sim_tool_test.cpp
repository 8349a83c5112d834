// quilmora-sim as a chart author runs it: what it prints where, the exit statuses, the paths it
// checks before a run, replays of recorded runs and the timing figures.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <array>
#include <sstream>
#include <string>
#include <vector>

#include "engine/json/Json.h"
#include "tests/play_games_account.h"

namespace fs = std::filesystem;

namespace {

// Seven notes over three seconds, a flick among the taps.
const char* const kChart =
    "1 2000 384 0\n1 2500 200 0\n1 3000 500 0\n1 3500 384 0\n2 4000 384 0\n1 4500 600 0\n1 5000 384 0\n0 5000 0 0\n";

// One finished program run. The status starts at -1, which no finished run gives. result() parses
// standard output as a single JSON document; a parse error is a non-fatal failure that shows the
// raw output, and the test goes on with what the parser returned.
struct ToolRun {
    int status = -1;
    std::string out, err;
    Json result() const {
        std::string error;
        Json json = Json::parse(out, error);
        EXPECT_TRUE(error.empty()) << out;
        return json;
    }
};

// Each test gets its own temporary directory holding chart.txt, and every program runs in it
// unless the test names another. Options can therefore use bare file names, and leftovers of one
// test cannot reach the next.
class SimTool : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X's, so it needs a writable string, and mDir is
        // taken from it only afterwards.
        std::string pattern = ::testing::TempDir() + "qm_simtool_XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        mDir = pattern;
        gUseTestPlayGamesAccount(mDir);
        mChart = mDir + "/chart.txt";
        // The unnamed stream is destroyed at the end of the statement, which flushes and closes
        // the file before a tool opens it. The tests below write their files the same way.
        std::ofstream(mChart) << kChart;
    }
    void TearDown() override {
        // With an error code remove_all reports failure without throwing, so a failed clean-up
        // does not fail the test.
        std::error_code ec;
        fs::remove_all(mDir, ec);
    }
    // One run in `cwd` (the test's directory unless given) with these options and environment.
    ToolRun run(const std::string& options, const std::string& env = "", const std::string& cwd = "") const {
        return runProgram(QUILMORA_SIM_TOOL, options, env, cwd);
    }
    // quilmora-chart with these arguments in the test's directory.
    ToolRun runChartTool(const std::string& arguments) const { return runProgram(QUILMORA_CHART_TOOL, arguments); }
    // Runs one shell command to its end. popen hands back standard output alone, so standard error
    // goes to a file that is read after the program has ended. Each run overwrites that file,
    // which is why its text is copied into the result at once.
    ToolRun runProgram(const std::string& program, const std::string& options, const std::string& env = "",
                       const std::string& cwd = "") const {
        const std::string errFile = mDir + "/stderr.txt";
        // The environment goes before the program name as shell assignments such as TMPDIR='...'.
        // The options are not quoted, so the shell splits them into words, and relative paths in
        // them count from the directory entered by cd. The error file lies in mDir even when cwd
        // is another directory.
        const std::string command = "cd '" + (cwd.empty() ? mDir : cwd) + "' && " + env + " " + program + " " +
                                    options + " 2>'" + errFile + "'";
        FILE* pipe = popen(command.c_str(), "r");
        ToolRun r;
        char buffer[4096];
        while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) r.out.append(buffer, n);
        // The pipe has been read to its end by now, so the program cannot block on a full pipe
        // while pclose waits for it.
        const int status = pclose(pipe);
        // A run killed by a signal becomes 128 plus the signal number, the shell's own convention:
        // signal 11 gives 139, which cannot be taken for the 0 or 2 that the tests expect.
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::ifstream in(errFile);
        r.err.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return r;
    }
    std::string mDir, mChart;
};

TEST_F(SimTool, StandardOutputHoldsTheResultOnlyAndTheLogGoesElsewhere) {
    const ToolRun plain = run("--no-render --chart chart.txt");
    ASSERT_EQ(plain.status, 0) << plain.err;
    // The first newline is also the last character, so the result is a single line.
    EXPECT_EQ(plain.out.find('\n'), plain.out.size() - 1) << plain.out;
    EXPECT_EQ(plain.result()["end_status"].int_value(), 1);
    EXPECT_NE(plain.err.find("RuraZizoredor"), std::string::npos) << "the game's log is on standard error";

    const ToolRun logged = run("--no-render --chart chart.txt --log play.log");
    ASSERT_EQ(logged.status, 0) << logged.err;
    // Sending the log to a file must not change one byte of the result, which also requires two
    // runs of the same chart to play out alike.
    EXPECT_EQ(logged.out, plain.out);
    EXPECT_EQ(logged.err, "");
    std::ifstream log(mDir + "/play.log");
    const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("RuraZizoredor"), std::string::npos);
}

TEST_F(SimTool, RefusedOptionsPathsAndChartsSayWhyAndExitTwo) {
    // An existing directory, for the cases that name a directory where a file is wanted.
    fs::create_directories(mDir + "/frames");
    // The row with type 77 is the second one, and the message expected below calls it row 1: chart
    // rows are counted from 0.
    std::ofstream(mDir + "/unknown_row.txt") << "1 2000 384 0\n77 2500 200 0\n0 3000 0 0\n";
    std::ofstream(mDir + "/bad_input.txt") << "f10 touch 0 1 2\n";
    const struct {
        const char* options;
        const char* says;
    } cases[] = {
        {"--speed 9", "from 0 to 8"},
        {"--calibration 751", "from -750 to 750"},
        {"--png-every 0", "from 1 to 1000000"},
        {"--size 10x960", "from 64 to 4096"},
        {"--size 540", "WxH"},
        // Numbers no integer holds are refused before they are converted.
        {"--seed 1e20", "from 0 to 4294967295"},
        {"--pause-at-ms 1e12", "from 0 to"},
        {"--max-frames 1e300", "from 1 to"},
        {"--video-duration 1e300", "at most 43200"},
        {"--png missing", "is not an existing directory"},
        {"--record frames", "is a directory"},
        {"--record missing/run.txt", "does not exist"},
        {"--log frames", "is a directory"},
        {"--chart frames", "is a directory"},
        {"--chart nothing.txt", "cannot read"},
        {"--chart unknown_row.txt", "row 1"},
        {"--input bad_input.txt", "line 1"},
        {"--frobnicate", "unknown option"},
    };
    // A refusal has three parts: status 2, nothing on standard output that a caller could take for
    // a result, and a message on standard error containing the given words.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        const ToolRun r = run(c.options);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
    // Two of the cases name a path called missing; refusing them must not create it.
    EXPECT_FALSE(fs::exists(mDir + "/missing"));
}

TEST_F(SimTool, HelpListsTheOptionsAndExitStatuses) {
    const ToolRun r = run("--help");
    EXPECT_EQ(r.status, 0);
    for (const char* word : {"--chart", "--size", "--record", "--input", "--log", "Exit status", "2 an option"})
        EXPECT_NE(r.out.find(word), std::string::npos) << word;
}

TEST_F(SimTool, ARunLeavesNoTemporaryDirectory) {
    fs::create_directories(mDir + "/tmp");
    // TMPDIR points the tool at an empty directory of the test's own, so anything it leaves there
    // shows up in the check at the end.
    const ToolRun r = run("--no-render --chart chart.txt --max-frames 30", "TMPDIR='" + mDir + "/tmp'");
    ASSERT_EQ(r.status, 0) << r.err;
    // A refused run has to clean up as well, since it may stop after its temporary directory was
    // made.
    const ToolRun refused = run("--no-render --chart missing.txt", "TMPDIR='" + mDir + "/tmp'");
    ASSERT_EQ(refused.status, 2);
    EXPECT_TRUE(fs::is_empty(mDir + "/tmp"));
}

TEST_F(SimTool, ARelativeSaveDirectoryIsReadBackByTheNextRun) {
    fs::create_directories(mDir + "/work");
    // The working directory is not mDir here, so the check below shows that the relative path was
    // taken from where the tool was started.
    ASSERT_EQ(run("--no-render --save-dir saves --uid u-1 --speed 3 --max-frames 5", "", mDir + "/work").status, 0);
    EXPECT_TRUE(fs::is_directory(mDir + "/work/saves"));
    // Neither --speed nor --uid is given this time: the speed of 3 has to come from what the first
    // run saved.
    const ToolRun next = run("--no-render --save-dir saves --max-frames 5", "", mDir + "/work");
    ASSERT_EQ(next.status, 0) << next.err;
    EXPECT_EQ(next.result()["settings"]["speed"].int_value(), 3);
}

TEST_F(SimTool, TheFrameCapIsReportedWithTheScoresSoFar) {
    // 250 frames: the count-in and the first two notes.
    const ToolRun r = run("--no-render --chart chart.txt --max-frames 250");
    // Reaching the cap is not an error. The run exits with 0, and end_status 0 instead of 1 tells
    // that the chart was not finished.
    ASSERT_EQ(r.status, 0) << r.err;
    const Json result = r.result();
    EXPECT_TRUE(result["stopped_at_frame_cap"].bool_value());
    EXPECT_EQ(result["end_status"].int_value(), 0);
    EXPECT_EQ(result["frames"].int_value(), 250);
    // Some notes but not all seven are judged at the cap, and each one judged so far is perfect.
    EXPECT_GT(result["scores"]["judged"].int_value(), 0);
    EXPECT_LT(result["scores"]["judged"].int_value(), 7);
    EXPECT_EQ(result["scores"]["perfect"].int_value(), result["scores"]["judged"].int_value());
    EXPECT_NE(r.err.find("frame cap"), std::string::npos);
}

TEST_F(SimTool, TheViewerIsFlungToTheChartsEndJudgesNothingAndLeavesByBack) {
    const ToolRun r = run("--no-render --stage 4 --chart chart.txt");
    ASSERT_EQ(r.status, 0) << r.err;
    const Json result = r.result();
    EXPECT_EQ(result["end_status"].int_value(), 4);
    // Notes were created, so the zero counts below come from not judging them and not from a chart
    // that never ran.
    EXPECT_GT(result["scores"]["created"].int_value(), 0);
    EXPECT_EQ(result["scores"]["judged"].int_value(), 0);
    EXPECT_EQ(result["scores"]["score"].int_value(), 0);
}

TEST_F(SimTool, ARecordedRunReplaysExactlyPauseAndLoadingButtonIncluded) {
    // The video loads slowly, so the loading screen's start button is pressed; the play pauses and
    // continues from the pause menu.
    const std::string play = "--no-render --chart chart.txt --player-load-rate 0.05";
    // The pause at 2700 ms falls between the notes at 2500 and 3000, and all seven notes must
    // still be judged after play continues.
    const ToolRun recorded = run(play + " --pause-at-ms 2700 --record run.txt");
    ASSERT_EQ(recorded.status, 0) << recorded.err;
    const Json first = recorded.result();
    ASSERT_EQ(first["end_status"].int_value(), 1);
    ASSERT_EQ(first["scores"]["judged"].int_value(), 7);

    // The replay gets the same load rate but no --pause-at-ms, so the pause has to come out of the
    // recorded input. The outputs are then compared byte for byte.
    const ToolRun replayed = run(play + " --input run.txt");
    ASSERT_EQ(replayed.status, 0) << replayed.err;
    EXPECT_EQ(replayed.out, recorded.out);
}

TEST_F(SimTool, TimingFiguresFollowTheBotsOffset) {
    // Taps only: a flick is judged on its swipe, a frame after the press.
    std::ofstream(mDir + "/taps.txt") << "1 2000 384 0\n1 2500 200 0\n1 3000 500 0\n1 3500 384 0\n1 4000 64 0\n"
                                         "1 4500 600 0\n1 5000 384 0\n0 5000 0 0\n";
    // A positive offset presses after the note and counts as late, a negative one as early. All
    // seven notes must fall on the same side.
    const struct {
        int offsetMs;
        bool late;
    } cases[] = {{30, true}, {-30, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offsetMs);
        const ToolRun r = run("--no-render --chart taps.txt --autoplay-offset-ms " + std::to_string(c.offsetMs));
        ASSERT_EQ(r.status, 0) << r.err;
        const Json timing = r.result()["timing"];
        ASSERT_EQ(timing["count"].int_value(), 7);
        ASSERT_EQ(timing["notes"].array_items().size(), 7u);
        // Each press is judged at its own millisecond: off the aim only by the play time's own
        // error against the video (about a millisecond with the page's sample times).
        for (const Json& note : timing["notes"].array_items())
            EXPECT_NEAR(note["error_ms"].number_value(), c.offsetMs, 1.5) << note.dump();
        EXPECT_NEAR(timing["mean_ms"].number_value(), c.offsetMs, 1.5);
        EXPECT_EQ(timing["late"].int_value(), c.late ? 7 : 0);
        EXPECT_EQ(timing["early"].int_value(), c.late ? 0 : 7);
        // Every press is off by the same amount, so the spread stays small however large the
        // offset is. The unstable rate is ten times that spread: 0.8 ms gives 8.
        EXPECT_LT(timing["sd_ms"].number_value(), 1.5);
        EXPECT_DOUBLE_EQ(timing["unstable_rate"].number_value(), 10 * timing["sd_ms"].number_value());
    }
}

}  // namespace

// Recording (stage 6) from an input script: the saved chart text is the output.
TEST_F(SimTool, ARecordingFromAnInputScriptPrintsTheChartItSaved) {
    // Frame pixels are 1.6875 field units at the default size; the play starts about 1.7 s in.
    auto px = [](float field) { return std::to_string(field * 1.6875f); };
    std::string script;
    // Adds one script line, with positions given in field units: at(3000, "down", 0, 10) writes
    // "3000ms down 0 16.875000 506.250000". The height is 300 for every event.
    auto at = [&](int ms, const char* kind, int finger, float x) {
        script += std::to_string(ms) + "ms " + kind + " " + std::to_string(finger) + " " + px(x) + " " + px(300) + "\n";
    };
    int ms = 3000;
    // Five taps a second apart, from 3000 to 7000 ms. Their positions are matched with the lanes
    // array further down: 10 must be saved as 76, and 160 as 384.
    for (float x : {10.0f, 109.6f, 160.0f, 210.4f, 300.0f}) {
        at(ms, "down", 0, x);
        at(ms + 50, "up", 0, x);
        ms += 1000;
    }
    // At 8000 ms finger 1 moves 40 units to the right within 50 ms, which must be saved as a
    // swipe.
    at(ms, "down", 1, 100);
    at(ms + 50, "move", 1, 140);
    at(ms + 100, "up", 1, 140);
    ms += 1000;
    // From 9000 ms finger 2 slides from 60 to 260 in twenty steps of 10 units, one every 50 ms,
    // and lifts at 10050 ms. This slow drag becomes the trace.
    at(ms, "down", 2, 60);
    for (int i = 1; i <= 20; ++i) at(ms + i * 50, "move", 2, 60 + float(i) * 10);
    at(ms + 1050, "up", 2, 260);
    // Taps on to 30 s, so that the chart is long enough to be saved.
    for (ms += 3000; ms < 32000; ms += 1000) {
        // One tap a second from 12000 to 31000 ms, twenty in all.
        at(ms, "down", 0, 160);
        at(ms + 50, "up", 0, 160);
    }
    std::ofstream(mDir + "/record.txt") << script;

    const ToolRun r = run("--no-render --stage 6 --input record.txt --video-duration 34 --save-dir saves --uid author");
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream lines(r.out);
    std::vector<std::array<long long, 4>> rows;
    // Reads four numbers to a row and stops at the first group that is incomplete or not numeric.
    for (std::array<long long, 4> row; lines >> row[0] >> row[1] >> row[2] >> row[3];) rows.push_back(row);
    ASSERT_GT(rows.size(), 20u) << r.out;
    const long long lanes[] = {76, 230, 384, 537, 691};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(rows[i][0], 1);
        EXPECT_EQ(rows[i][2], lanes[i]);
    }
    EXPECT_EQ(rows[5][0], 2) << "the swipe";
    EXPECT_EQ(rows[5][3], 1) << "to the right";
    // Counts the trace rows before the marked one, starting at row 6, after five taps and the
    // swipe. With three of them, row 9 is the marked end.
    int trace = 0;
    while (rows[6 + trace][0] == 4 && rows[6 + trace][3] == 0) ++trace;
    EXPECT_GE(trace, 2);
    EXPECT_EQ(rows[6 + trace][0], 4);
    EXPECT_EQ(rows[6 + trace][3], 1) << "the trace ends with its marked row";
    EXPECT_EQ(rows.back(), (std::array<long long, 4>{0, 0, 0, 0}));
    EXPECT_LT(rows[rows.size() - 2][1], 32000) << "nothing recorded in the video's last two seconds";

    // The chart tool reads the saved chart as the game wrote it: the same text, nothing to lint,
    // and every row back, the trace as one note.
    const ToolRun exported = runChartTool("export --save-dir saves");
    ASSERT_EQ(exported.status, 0) << exported.err;
    EXPECT_EQ(exported.out, r.out);
    std::ofstream(mDir + "/saved.txt") << exported.out;
    const ToolRun lint = runChartTool("lint saved.txt");
    EXPECT_EQ(lint.status, 0) << lint.out;
    EXPECT_EQ(lint.out, "");
    const ToolRun decoded = runChartTool("decode saved.txt");
    ASSERT_EQ(decoded.status, 0) << decoded.err;
    const Json chart = decoded.result();
    // The count covers every row, while the notes leave out the closing zero row and take the
    // trace as one. With 40 rows and a trace of 3 + 1 rows that is 40 - 1 - 3 = 36 notes.
    EXPECT_EQ(chart["count"].int_value(), int(rows.size()));
    EXPECT_EQ(chart["notes"].int_value(), int(rows.size()) - 1 - trace) << "the trace's rows count once";

    // Five taps are too few to save: said, and exit status 2.
    script.resize(script.find("ms down 1"));
    script.resize(script.rfind('\n') + 1);
    std::ofstream(mDir + "/short.txt") << script;
    const ToolRun shortRun = run("--no-render --stage 6 --input short.txt --video-duration 10");
    EXPECT_EQ(shortRun.status, 2);
    EXPECT_NE(shortRun.err.find("too few to save"), std::string::npos) << shortRun.err;

    // A save directory without an account stores nothing: the run says so.
    const ToolRun unstored = run("--no-render --stage 6 --input record.txt --video-duration 34 --save-dir fresh");
    // Unlike a recording that is too short, this one still exits with 0 and prints the same chart;
    // the missing account is told on standard error alone.
    ASSERT_EQ(unstored.status, 0) << unstored.err;
    EXPECT_EQ(unstored.out, r.out);
    EXPECT_NE(unstored.err.find("has no account (give --uid)"), std::string::npos) << unstored.err;
}
