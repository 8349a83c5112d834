// quilmora-chart, run as its own process the way chart authors and scripts use it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "Classes/GameBM/bmVazade.h"
#include "chart_test_util.h"

namespace {

struct ToolRun {
    int status;
    std::string out;
};

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class ChartTool : public ::testing::Test {
  protected:
    void SetUp() override {
        char dir[] = "/tmp/quilmora-chart-test-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        mDir = dir;
    }
    void TearDown() override { std::system(("rm -rf '" + mDir + "'").c_str()); }

    // Runs the tool with input in a file (or on standard input) and returns its status and output.
    ToolRun run(const std::string& command, const std::string& input, bool viaStdin = false) {
        const std::string in = mDir + "/input", out = mDir + "/out";
        std::ofstream(in, std::ios::binary) << input;
        const std::string line = std::string(QUILMORA_CHART_TOOL) + " " + command + (viaStdin ? " < " : " ") +
                                 in + " > " + out + " 2> " + mDir + "/err";
        const int raw = std::system(line.c_str());
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, readFile(out)};
    }

    std::string mDir;
};

TEST_F(ChartTool, DecodePrintsRowsCountsAndDifficulty) {
    const ToolRun r = run("decode", "1 3847 384 0\r\n2 5000 230 1 7\r\n0 0 0 1 9 8\r\n", true);
    ASSERT_EQ(r.status, 0);
    const auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["count"], 3);
    EXPECT_EQ(j["rows"], nlohmann::json::parse("[[1,3847,384,0],[2,5000,230,1],[0,0,0,1]]"));
    EXPECT_EQ(j["after"], nlohmann::json::parse("[9,8,0,0]"));
    EXPECT_DOUBLE_EQ(j["duration"].get<double>(), 5.0);
    EXPECT_EQ(j["length"], 3);
    EXPECT_EQ(j["notes"], 2);
    EXPECT_DOUBLE_EQ(j["ratio"].get<double>(), 0.4);
    EXPECT_EQ(j["level"], 6);
    // The keys come in a fixed order.
    EXPECT_EQ(r.out.rfind("{\"count\":3,\"rows\":", 0), 0u) << r.out;
}

TEST_F(ChartTool, DecodeOfTheBuiltInChart) {
    const ToolRun r = run("decode", gVazadeEncode(gHelloVazade));
    ASSERT_EQ(r.status, 0);
    const auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["count"], 263);
    EXPECT_EQ(j["length"], 263);
    EXPECT_EQ(j["notes"], 101);
    EXPECT_DOUBLE_EQ(j["duration"].get<double>(), 90.423);
    EXPECT_EQ(j["level"], gVazadeLevel(gHelloVazade));
}

TEST_F(ChartTool, DecodeOfAnEmptyChart) {
    const ToolRun r = run("decode", "");
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.out,
              "{\"count\":0,\"rows\":[],\"after\":[0,0,0,0],\"duration\":0.0,\"length\":1,\"notes\":0,"
              "\"ratio\":0.0,\"level\":6}\n");
}

// Rows the game cannot play give an error naming the row, never an abort.
TEST_F(ChartTool, DecodeRefusesUnplayableRows) {
    const struct {
        const char* row;
        const char* error;
    } cases[] = {
        {"3 2000 384 0", "type 3 is not a note type"},
        {"42 2000 384 0", "note type 42 is out of range"},
        {"29 2000 384 0", "type 29 is the editor's trace reference"},
        {"30 2000 2 3", "command 2 does not exist"},
        {"30 2000 0 6", "base line position 6 cannot be used in play"},
        {"30 2000 0 12", "base line position 12 cannot be used in play"},
    };
    for (const auto& c : cases) {
        const ToolRun r = run("decode", std::string("1 1000 384 0\n") + c.row + "\n0 0 0 0\n");
        EXPECT_EQ(r.status, 2) << c.row;
        EXPECT_EQ(nlohmann::json::parse(r.out), (nlohmann::json{{"error", c.error}, {"row", 1}})) << c.row;
    }
}

TEST_F(ChartTool, EncodeWritesTheChartText) {
    ToolRun r =
        run("encode", R"({"rows": [[1, 3847, 384, 0], [4, 5000, 230, 18446744073709551615], [0, 0, 0, 1]]})");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "1 3847 384 0\n4 5000 230 18446744073709551615\n0 0 0 1\n");
    // Rows without a terminating row get one; rows after it are not written.
    r = run("encode", R"({"rows": [[2, 10, 20, 3]]})", true);
    EXPECT_EQ(r.out, "2 10 20 3\n0 0 0 0\n");
    r = run("encode", R"({"rows": [[0, 0, 0, 5], [1, 2, 3, 4]]})");
    EXPECT_EQ(r.out, "0 0 0 5\n");
}

TEST_F(ChartTool, EncodeRefusesMalformedInput) {
    const struct {
        const char* input;
        int row;
    } cases[] = {{"not json", -1},
                 {R"({"rows": 3})", -1},
                 {R"({"rows": [[1, 2, 3]]})", 0},
                 {R"({"rows": [[1, 2, 3, 4], [1, 2147483648, 3, 4]]})", 1},
                 {R"({"rows": [[1, 2, "3", 4]]})", 0},
                 {R"({"rows": [[1.5, 2, 3, 4]]})", 0}};
    for (const auto& c : cases) {
        const ToolRun r = run("encode", c.input);
        EXPECT_EQ(r.status, 2) << c.input;
        const auto j = nlohmann::json::parse(r.out);
        EXPECT_TRUE(j.contains("error")) << c.input;
        if (c.row >= 0) {
            EXPECT_EQ(j["row"], c.row) << c.input;
        }
    }
}

TEST_F(ChartTool, LintListsEveryProblemByRow) {
    const std::string text =
        "1 30000 384 0\n"
        "1 30050 400 0\n"  // near-duplicate of row 0
        "1 29000 100 0\n"  // out of time order
        "4 31000 384 0\n"
        "4 31100 384 0\n"  // trace without its end row
        "3 32000 384 0\n"  // unplayable
        "0 0 0 0\n";
    const ToolRun r = run("lint", text);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out,
              "row 1: within 99 ms and 76 positions of row 0 (30000 ms, 384); the editor drops it\n"
              "row 2: at 29000 ms, earlier than row 1 at 30050 ms\n"
              "row 3: trace of 2 points has no end row\n"
              "row 5: cannot be played: type 3 is not a note type\n"
              "row 6: only 6 rows; a chart needs at least 10\n");
}

TEST_F(ChartTool, LintChecksLengthAndTraceSize) {
    std::vector<NoteData> rows = taps(9, 1000, 1000);
    for (int i = 0; i < 130; ++i) rows.push_back({NOTE_TYPE_TRACE, 20000 + i * 10, 384, i == 129 ? 1 : 0});
    rows.push_back({NOTE_TYPE_COMMAND, 40000, 0, 3});
    ToolRun r = run("lint", encodeRows(rows));  // no terminating row
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out,
              "row 9: trace of 130 points is longer than 128 points\n"
              "row 138: the chart ends at 21290 ms, before 27 s\n"
              "row 140: the text has no terminating row\n");
}

TEST_F(ChartTool, LintAcceptsTheBuiltInChart) {
    const ToolRun r = run("lint", gVazadeEncode(gHelloVazade), true);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
}

TEST_F(ChartTool, BadUsage) {
    EXPECT_EQ(run("frobnicate", "").status, 3);
    const int raw =
        std::system((std::string(QUILMORA_CHART_TOOL) + " decode /nonexistent/chart 2>/dev/null").c_str());
    EXPECT_EQ(WEXITSTATUS(raw), 3);
}

}  // namespace
