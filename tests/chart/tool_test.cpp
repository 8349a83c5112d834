// quilmora-chart, run as its own process the way chart authors and scripts use it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "Classes/GameBM/bmVazade.h"
#include "Classes/data/EditData.h"
#include "Classes/data/SimpleSave.h"
#include "Classes/data/UserData.h"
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
        const std::string in = mDir + "/input";
        std::ofstream(in, std::ios::binary) << input;
        return runLine(command + (viaStdin ? " < " : " ") + in);
    }
    // Runs the tool with these arguments, from the directory cwd when one is given; standard error
    // goes to err().
    ToolRun runLine(const std::string& arguments, const std::string& cwd = "") {
        const std::string out = mDir + "/out";
        const std::string line = (cwd.empty() ? "" : "cd '" + cwd + "' && ") + QUILMORA_CHART_TOOL + " " +
                                 arguments + " > " + out + " 2> " + mDir + "/err";
        const int raw = std::system(line.c_str());
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, readFile(out)};
    }
    std::string err() const { return readFile(mDir + "/err"); }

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
        EXPECT_EQ(nlohmann::json::parse(r.out), (nlohmann::json{{"error", c.error}, {"row", 1}, {"line", 2}}))
            << c.row;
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

// Numbers the game would wrap are refused with their row and line; the range's own ends are not.
TEST_F(ChartTool, DecodeRefusesNumbersBeyond32Bits) {
    const struct {
        const char* row;
        const char* field;  // empty: accepted
    } cases[] = {
        {"1 2147483648 384 0", "time"},
        {"1 99999999999999999999 384 0", "time"},
        {"4294967297 2000 384 0", "type"},
        {"1 2000 -2147483649 0", "position"},
        {"2 2000 384 2147483648", "parameter"},
        {"1 2147483647 -2147483648 0", ""},
    };
    for (const auto& c : cases) {
        const ToolRun r = run("decode", std::string("1 1000 384 0\r\n\r\n") + c.row + "\r\n0 0 0 0\r\n");
        const auto j = nlohmann::json::parse(r.out);
        if (*c.field == 0) {
            EXPECT_EQ(r.status, 0) << c.row;
            EXPECT_EQ(j["rows"][1], nlohmann::json::parse("[1,2147483647,-2147483648,0]"));
            continue;
        }
        EXPECT_EQ(r.status, 2) << c.row;
        EXPECT_EQ(j["row"], 1) << c.row;
        EXPECT_EQ(j["line"], 3) << c.row;  // CR LF ends one line
        EXPECT_NE(j["error"].get<std::string>().find(std::string("the ") + c.field + " is beyond the 32-bit range"),
                  std::string::npos)
            << j["error"];
    }
}

TEST_F(ChartTool, LintNamesTheLineOfEveryProblem) {
    const std::string text =
        "1 30000 384 0\n"
        "\n"
        "1 30050 400 0\n"   // line 3, row 1: near-duplicate of row 0
        "1 29000 100 0\n"   // line 4, row 2: out of time order
        "4 31000 384 0\n"   // line 5, row 3
        "4 31100 384 0\n"   // trace without its end row
        "3 32000 384 0\n"   // line 7, row 5: unplayable
        "1\t33000\t384\t0\n"  // line 8: tab-separated
        "1 34000 800 0\n"   // line 9, row 6: outside the field
        "2 35000 384 4\n"   // line 10, row 7: no such flick direction
        "1 36000 3x4 0\n"   // line 11, row 8: junk
        "1 37000 384\n"     // line 12: too short
        "1 38000 -1 0 1 39000 384 0\n"  // line 13, rows 9 and 10
        "0 0 0 0\n"         // line 14, row 11
        "1 40000 384 0\n";  // line 15: not read
    const ToolRun r = run("lint", text);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out,
              "line 3 (row 1): within 99 ms and 76 positions of row 0 (30000 ms, 384); the editor drops it\n"
              "line 4 (row 2): at 29000 ms, earlier than row 1 at 30050 ms\n"
              "line 5 (row 3): trace of 2 points has no end row\n"
              "line 7 (row 5): cannot be played: type 3 is not a note type\n"
              "line 8 (row 6): a tab or full-width space inside the type; the game reads the pieces as one "
              "number (separate the values with single spaces)\n"
              "line 9 (row 6): the game removes it: position 800 is outside 0 to 768\n"
              "line 10 (row 7): the game removes it: flick direction 4 is not 0 to 3\n"
              "line 11 (row 8): the position is not a whole number; the game reads only its leading digits, "
              "or 0\n"
              "line 12: 3 values, a row needs 4; the game drops the line\n"
              "line 13 (row 9): 8 values: 2 rows on one line (one row a line is the usual form)\n"
              "line 13 (row 9): the game removes it: position -1 is outside 0 to 768\n"
              "line 15: text after the terminating row; the game does not read it\n");
}

TEST_F(ChartTool, LintChecksLengthAndTraceSize) {
    std::vector<NoteData> rows = taps(9, 1000, 1000);
    for (int i = 0; i < 130; ++i) rows.push_back({NOTE_TYPE_TRACE, 20000 + i * 10, 384, i == 129 ? 1 : 0});
    rows.push_back({NOTE_TYPE_COMMAND, 40000, 0, 3});
    ToolRun r = run("lint", encodeRows(rows));  // no terminating row
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out,
              "line 10 (row 9): trace of 130 points is longer than 128 points; the game keeps the first 128\n"
              "line 139 (row 138): the chart ends at 21290 ms, before 27 s\n"
              "line 141 (row 140): the text has no terminating row\n");
}

// Taps 40 ms apart across the lanes: a tap's touch region lives 1.084 s, the regions hold 24 notes
// at once, and the game's check removes the notes that find none free (rows 24 to 27).
TEST_F(ChartTool, LintNamesTheNotesTheTouchRegionsCannotHold) {
    std::vector<NoteData> rows;
    for (int i = 0; i < 30; ++i) rows.push_back({NOTE_TYPE_TAP, 30000 + i * 40, 76 + (i % 5) * 153, 0});
    const ToolRun r = run("lint", chartText(rows));
    EXPECT_EQ(r.status, 1);
    std::string expected;
    for (int row = 24; row < 28; ++row) {
        expected += "line " + std::to_string(row + 1) + " (row " + std::to_string(row) +
                    "): the game removes it: more than 24 notes would hold touch regions at " +
                    std::to_string(30000 + row * 40) + " ms\n";
    }
    EXPECT_EQ(r.out, expected);
}

TEST_F(ChartTool, LintAcceptsTheBuiltInChart) {
    const ToolRun r = run("lint", gVazadeEncode(gHelloVazade), true);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
}

// The sample chart of the format reference: clean, canonical, and every kind of row in it.
TEST_F(ChartTool, TheSampleChartIsCleanAndCanonical) {
    EXPECT_EQ(runLine(std::string("lint ") + QUILMORA_SAMPLE_CHART).status, 0) << err();
    const ToolRun formatted = runLine(std::string("fmt ") + QUILMORA_SAMPLE_CHART);
    EXPECT_EQ(formatted.out, readFile(QUILMORA_SAMPLE_CHART));
    const auto j = nlohmann::json::parse(runLine(std::string("decode ") + QUILMORA_SAMPLE_CHART).out);
    EXPECT_EQ(j["notes"], 22);
    std::set<int> types;
    for (const auto& row : j["rows"]) types.insert(row[0].get<int>());
    EXPECT_EQ(types, (std::set<int>{0, 1, 2, 4, 15, 16, 17, 18, 19, 20, 30}));
}

// The canonical form: one row a line, single spaces, line feeds, a terminating row last.
TEST_F(ChartTool, FmtWritesTheCanonicalForm) {
    const ToolRun r = run("fmt", "  1  3847 +384 0  \r\n\r\n2 5000 230 1 4 6000 076 1\r\n30 7000 0 3", true);
    EXPECT_EQ(r.status, 0) << err();
    EXPECT_EQ(r.out, "1 3847 384 0\n2 5000 230 1\n4 6000 76 1\n30 7000 0 3\n0 0 0 0\n");
    // The canonical form is its own canonical form.
    EXPECT_EQ(run("fmt", r.out).out, r.out);
}

// Formatting would lose what the author wrote: nothing is written, the lines are named.
TEST_F(ChartTool, FmtRefusesTextTheGameReadsOtherwise) {
    const struct {
        const char* text;
        const char* line;
    } cases[] = {
        {"1 1000 384 0\n1 2000 4000000000 0\n0 0 0 0\n", "line 2 (row 1): the position is beyond"},
        {"1 1000 384 0\n1\t2000\t384\t0\n0 0 0 0\n", "line 2 (row 1): a tab or full-width space"},
        {"1 1000 384 0\n1 2000 384\n0 0 0 0\n", "line 2: 3 values"},
        {"1 1000 384 0\n1 2000 centre 0\n0 0 0 0\n", "line 2 (row 1): the position is not a whole number"},
        {"1 1000 384 0\n0 0 0 0\n\n1 2000 384 0\n", "line 4: text after the terminating row"},
        // The game writes -1 as 18446744073709551615, which reads back beyond 32 bits.
        {"1 1000 384 0\n4 2000 384 -1\n0 0 0 0\n", "row 1 (line 2) would not read back as written"},
    };
    for (const auto& c : cases) {
        const std::string path = mDir + "/chart.txt";
        std::ofstream(path, std::ios::binary) << c.text;
        const ToolRun r = runLine("fmt --write " + path);
        EXPECT_EQ(r.status, 2) << c.text;
        EXPECT_NE(err().find(c.line), std::string::npos) << err();
        EXPECT_EQ(readFile(path), c.text);
    }
}

TEST_F(ChartTool, FmtWriteRewritesTheFileInPlace) {
    const std::string path = mDir + "/chart.txt";
    std::ofstream(path, std::ios::binary) << "1 3847 384 0\r\n0 0 0 1\r\n";
    std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    ToolRun r = runLine("fmt --write " + path);
    EXPECT_EQ(r.status, 0) << err();
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(readFile(path), "1 3847 384 0\n0 0 0 1\n");
    EXPECT_EQ(std::filesystem::status(path).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(runLine("fmt --write " + path).status, 0);
    EXPECT_EQ(readFile(path), "1 3847 384 0\n0 0 0 1\n");
    EXPECT_EQ(std::system(("ls " + mDir + " | grep -q tmp").c_str()) == 0, false) << "a temporary file stayed";
}

// The chart being edited, as the game stored it in the save of a writable directory.
TEST_F(ChartTool, ExportWritesTheChartBeingEdited) {
    const std::string saves = mDir + "/saves";
    setenv("QUILMORA_WRITABLE_DIR", saves.c_str(), 1);
    UserData::setUid("author");
    const std::string chart = gVazadeEncode(gHelloVazade);
    EditData::setVazade(chart);
    SimpleSave::getInstance()->save();
    const std::string before = readFile(saves + "/data.qm");
    ASSERT_FALSE(before.empty());

    // A relative directory is taken from where the tool runs.
    const ToolRun relative = runLine("export --save-dir saves", mDir);
    EXPECT_EQ(relative.status, 0) << err();
    EXPECT_EQ(relative.out, chart);
    EXPECT_EQ(readFile(saves + "/data.qm"), before) << "export changed the save";

    // A save without a chart being edited, and no save at all.
    EditData::setVazade("");
    SimpleSave::getInstance()->save();
    EXPECT_EQ(runLine("export --save-dir " + saves).status, 2);
    EXPECT_NE(err().find("holds no chart being edited"), std::string::npos) << err();
    EXPECT_EQ(runLine("export --save-dir " + mDir).status, 3);
    EXPECT_NE(err().find("no save file"), std::string::npos) << err();
}

TEST_F(ChartTool, HelpListsCommandsAndExitStatuses) {
    for (const char* arguments : {"--help", "-h", "help", "lint --help"}) {
        const ToolRun r = runLine(arguments);
        EXPECT_EQ(r.status, 0) << arguments;
        for (const char* part : {"decode", "encode", "lint", "fmt [--write]", "export --save-dir DIR", "exit status",
                                 "  3  bad usage"})
            EXPECT_NE(r.out.find(part), std::string::npos) << arguments << ": " << part;
    }
}

// Bad usage and unreadable input: exit 3 with a message, never an abort.
TEST_F(ChartTool, BadUsageAndUnreadableInput) {
    const struct {
        std::string arguments;
        const char* message;
    } cases[] = {
        {"", "no command"},
        {"frobnicate", "unknown command frobnicate"},
        {"decode --fast", "unknown option --fast"},
        {"decode a b", "at most one file"},
        {"decode /nonexistent/chart", "cannot read /nonexistent/chart: No such file or directory"},
        {"lint " + mDir, "is a directory"},
        {"fmt --write", "needs a FILE"},
        {"export", "export takes --save-dir DIR"},
        {"export --save-dir", "needs a directory"},
        {"export --save-dir /nonexistent", "does not exist"},
    };
    for (const auto& c : cases) {
        const ToolRun r = runLine(c.arguments);
        EXPECT_EQ(r.status, 3) << c.arguments;
        EXPECT_NE(err().find(c.message), std::string::npos) << c.arguments << ": " << err();
        EXPECT_EQ(r.out, "") << c.arguments;
    }
}

}  // namespace
