/*
 * Checks the chart text codec: decoding into the global table, encoding back to text, copying a
 * chart in with gSetVazade, and the length and note counts. The table behind gVazadeData() and
 * gVazadeTotalTimeSec are shared state that stays from one test to the next, so a test clears,
 * fills or copies what it relies on. Hand-written cases fix the rules for line ends, blanks, short
 * lines and missing ends; a slow reference decoder then checks the rules on random texts. A row of
 * type 0 ends a chart, and gVazadeLength counts that row in.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Classes/GameBM/bmVazade.h"
#include "chart_test_util.h"
#include "engine/core/Log.h"

namespace {

struct DecodeCase {
    const char* name;
    std::string text;
    int count;
    std::vector<NoteData> rows;  // the first count rows of the table
    float duration;
    NoteData after;  // the table row at index count
};

void PrintTo(const DecodeCase& c, std::ostream* os) {
    *os << c.name;
}

const NoteData kTap{NOTE_TYPE_TAP, 3847, 384, 0};
// The parameter of 1 tells a terminating row that was decoded from a row that was merely cleared,
// which equals kZero.
const NoteData kEnd1{NOTE_TYPE_TERMINATE, 0, 0, 1};
const NoteData kZero{};

// The bytes are the UTF-8 form of the full-width space. They are joined at run time because a hex
// escape takes in every hex digit after it, so \x80 followed by 47 in one literal would be read as
// a single escape.
std::string fullWidth(const char* a, const char* b) {
    return std::string(a) + "\xE3\x80\x80" + b;
}

std::string withNul() {
    // The literal is split behind \0 because \047 would be read as one octal escape. The length is
    // given explicitly, since a string built from the bare pointer would end at the NUL; the 1
    // taken off is the literal's own closing NUL.
    const char text[] =
        "1 38\0"
        "47 384 0\n0 0 0 1\n";
    return std::string(text, sizeof(text) - 1);
}

// Values fill a row four at a time, and a new line starts again at the first field of the
// unfinished row. That is why 1 3847 followed by 2 5000 384 3 leaves one flick, and why a CR
// inside 3847 gives the row 47 384 0 0. A tab only vanishes, so 1, tab, 3847 reads as 13847 and
// leaves its line one value short.
std::vector<DecodeCase> decodeCases() {
    // The expected duration is the time of the last row before the end, in seconds, so 3847 gives
    // 3.847. Reading stops at the end of the line that holds the terminating row, not at the row
    // itself: the 7 8 behind it still lands in the next row, without being counted.
    return {
        {"Plain", "1 3847 384 0\n0 0 0 1\n", 2, {kTap, kEnd1}, 3.847f, kZero},
        {"CrLf", "1 3847 384 0\r\n0 0 0 1\r\n", 2, {kTap, kEnd1}, 3.847f, kZero},
        {"LfCr", "1 3847 384 0\n\r0 0 0 1\n\r", 2, {kTap, kEnd1}, 3.847f, kZero},
        {"LoneCr", "1 3847 384 0\r0 0 0 1\r", 2, {kTap, kEnd1}, 3.847f, kZero},
        {"MixedLineEndsAndBlankLines",
         "\r\n\n1 3847 384 0\r\r\n\n\r0 0 0 1",
         2,
         {kTap, kEnd1},
         3.847f,
         kZero},
        {"TrailingBlankLine", "1 3847 384 0\n0 0 0 1\n\n", 2, {kTap, kEnd1}, 3.847f, kZero},
        {"NoFinalLineFeed", "1 3847 384 0\n0 0 0 1", 2, {kTap, kEnd1}, 3.847f, kZero},
        {"RunsOfSpaces", "  1  3847   384 0   \n 0 0  0 1 \n", 2, {kTap, kEnd1}, 3.847f, kZero},
        // Only the ASCII space separates values; tabs and full-width spaces vanish inside a value.
        {"TabInsideNumber", "1 38\t47 384 0\n0 0 0 1\n", 2, {kTap, kEnd1}, 3.847f, kZero},
        {"FullWidthSpaceInsideNumber",
         fullWidth("1 38", "47 384 0\n0 0 0 1\n"),
         2,
         {kTap, kEnd1},
         3.847f,
         kZero},
        {"TabJoinsTwoValues", "1\t3847 384 0\n0 0 0 1\n", 1, {kEnd1}, 0.0f, kZero},
        {"BlankOnlyPiecesAreSkipped",
         fullWidth("1 \t ", " 3847 384 0\n0 0 0 1\n"),
         2,
         {kTap, kEnd1},
         3.847f,
         kZero},
        {"ShortLineIsOverwritten",
         "1 3847\n2 5000 384 3\n0 0 0 1\n",
         2,
         {{NOTE_TYPE_FLICK, 5000, 384, 3}, kEnd1},
         5.0f,
         kZero},
        {"EightValuesMakeTwoRows",
         "1 3847 384 0 2 5000 230 1\n0 0 0 1\n",
         3,
         {kTap, {NOTE_TYPE_FLICK, 5000, 230, 1}, kEnd1},
         5.0f,
         kZero},
        {"RowsAfterTerminatingRowAreIgnored",
         "1 3847 384 0\n0 0 0 1\n1 9000 384 0\n",
         2,
         {kTap, kEnd1},
         3.847f,
         kZero},
        {"ValuesAfterTerminatorOnItsLineFillTheNextRow",
         "1 3847 384 0\n0 0 0 1 7 8\n",
         2,
         {kTap, kEnd1},
         3.847f,
         {7, 8, 0, 0}},
        {"Signs", "+1 -3847 +384 -1\n0 0 0 1\n", 2, {{NOTE_TYPE_TAP, -3847, 384, -1}, kEnd1}, -3.847f, kZero},
        {"JunkReadsLikeAtoi",
         "1x 3847ms 38z4 q\n0 0 0 1\n",
         2,
         {{NOTE_TYPE_TAP, 3847, 38, 0}, kEnd1},
         3.847f,
         kZero},
        {"SignWithoutDigitsIsZero",
         "1 - 384 +\n0 0 0 1\n",
         2,
         {{NOTE_TYPE_TAP, 0, 384, 0}, kEnd1},
         0.0f,
         kZero},
        {"VerticalTabBeforeDigits", "1 \v3847 384 0\n0 0 0 1\n", 2, {kTap, kEnd1}, 3.847f, kZero},
        {"NulEndsTheNumber", withNul(), 2, {{NOTE_TYPE_TAP, 38, 384, 0}, kEnd1}, 0.038f, kZero},
        {"CrInsideNumberBreaksTheLine",
         "1 38\r47 384 0 0\n0 0 0 1\n",
         2,
         {{47, 384, 0, 0}, kEnd1},
         0.384f,
         kZero},
        {"EmptyText", "", 0, {}, 0.0f, kZero},
        {"OnlyTerminatingRow", "0 0 0 1\n", 1, {kEnd1}, 0.0f, kZero},
        // Without a terminating row the chart still ends after its complete rows.
        {"NoTerminatingRow",
         "1 3847 384 0\n2 5000 384 3\n",
         2,
         {kTap, {NOTE_TYPE_FLICK, 5000, 384, 3}},
         5.0f,
         kZero},
        {"NoTerminatingRowPartialLastLine", "1 3847 384 0\n2 5000", 1, {kTap}, 3.847f, kZero},
    };
}

class DecodeTable : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTable, DecodesRowsCountAndDuration) {
    const DecodeCase& c = GetParam();
    engine::LogCapture quiet;
    clearTableStart();
    ASSERT_EQ(gVazadeDecode(c.text), c.count);
    const NoteData* table = gVazadeData();
    for (int i = 0; i < c.count; ++i) EXPECT_EQ(table[i], c.rows[i]) << "row " << i;
    // The row past the count shows what the decoder left there: zeros where a partial last line
    // had begun a row, or stray values behind a terminator.
    EXPECT_EQ(table[c.count], c.after);
    EXPECT_FLOAT_EQ(gVazadeTotalTimeSec, c.duration);
}

// gtest builds test names from this, so a case name may hold only letters, digits and underscores
// and has to be unique.
INSTANTIATE_TEST_SUITE_P(Texts, DecodeTable, ::testing::ValuesIn(decodeCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Every value reads exactly as the C library's atoi reads it, overflow included.
TEST(VazadeDecode, NumbersReadLikeAtoi) {
    const char* pieces[] = {"0",
                            "-0",
                            "2147483647",
                            "2147483648",
                            "-2147483648",
                            "-2147483649",
                            "4294967297",
                            "9223372036854775807",
                            "9223372036854775808",
                            "-9223372036854775809",
                            "99999999999999999999999",
                            "-99999999999999999999999",
                            "12abc",
                            "+-3",
                            "007"};
    for (const char* piece : pieces) {
        // The type is a fixed 1 because some pieces read as 0, which would make the row a
        // terminating one.
        const std::string text = std::string("1 ") + piece + " 2 " + piece + "\n0 0 0 0\n";
        ASSERT_EQ(gVazadeDecode(text), 2) << piece;
        EXPECT_EQ(gVazadeData()[0].mT, std::atoi(piece)) << piece;
        // mParam is 64 bits wide but takes the int that atoi returns, so 4294967297 does not get
        // through whole.
        EXPECT_EQ(gVazadeData()[0].mParam, static_cast<int64_t>(std::atoi(piece))) << piece;
    }
}

// A new chart must not inherit rows of the one decoded before it.
TEST(VazadeDecode, ShorterChartAfterLongerOneEndsAtItsOwnEnd) {
    engine::LogCapture quiet;
    gVazadeDecode(chartText(taps(200, 1000, 100)));
    ASSERT_EQ(gVazadeLength(gVazadeData()), 201);
    EXPECT_EQ(gVazadeDecode("1 3847 384 0\n1 4000 230 0\n"), 2);
    // Two rows were decoded, yet the length is 3: the decoder adds a terminating row of its own.
    // Without it the length would run on into the 200 taps of the chart before.
    EXPECT_EQ(gVazadeLength(gVazadeData()), 3);
    EXPECT_TRUE(quiet.contains("no terminating row"));
}

TEST(VazadeDecode, ReportsTerminationAndTruncation) {
    VazadeDecodeInfo info;
    gVazadeDecode("1 3847 384 0\n0 0 0 1\n", &info);
    EXPECT_TRUE(info.terminated);
    EXPECT_FALSE(info.truncated);
    engine::LogCapture quiet;
    gVazadeDecode("1 3847 384 0\n", &info);
    EXPECT_FALSE(info.terminated);
}

// The tools' records: the line of every row, whatever the line ends, and each issue at its line.
TEST(VazadeDecode, CollectsRowLinesAndIssues) {
    using K = VazadeTextIssue::Kind;
    const struct {
        const char* name;
        std::string text;
        std::vector<int> rowLines;
        std::vector<std::pair<K, int>> issues;  // kind and line
        int endLine;
    } cases[] = {
        {"LF", "1 1 1 0\n\n1 2 2 0\n0 0 0 0\n9 9 9 9\n", {1, 3, 4}, {}, 5},
        {"CR LF", "1 1 1 0\r\n\r\n1 2 2 0\r\n0 0 0 0\r\n", {1, 3, 4}, {}, 4},  // stops at the LF
        {"lone CR", "1 1 1 0\r1 2 2 0\r0 0 0 0", {1, 2, 3}, {}, 3},
        {"LF CR", "1 1 1 0\n\r1 2 2 0\n\r0 0 0 0\n", {1, 3, 5}, {}, 6},
        {"short and several", "1 1\n1 2 2 0 1 3 3 0\n0 0 0 0\n", {2, 2, 3},
         {{K::kShortLine, 1}, {K::kSeveralRows, 2}}, 4},
        {"overflow, junk, tab", "1 2147483648 1 0\n1 2 x 0\n1 3\t4 3 0\n0 0 0 0\n", {1, 2, 3, 4},
         {{K::kOverflow, 1}, {K::kNotANumber, 2}, {K::kJoined, 3}}, 5},
        {"sign alone", "1 2 - 0\n0 0 0 0\n", {1, 2}, {{K::kNotANumber, 1}}, 3},
    };
    engine::LogCapture quiet;
    for (const auto& c : cases) {
        VazadeDecodeInfo info;
        info.collect = true;
        const int count = gVazadeDecode(c.text, &info);
        EXPECT_EQ(info.rowLines, c.rowLines) << c.name;
        EXPECT_EQ(count, int(c.rowLines.size())) << c.name;
        std::vector<std::pair<K, int>> issues;
        for (const VazadeTextIssue& i : info.issues) issues.push_back({i.kind, i.line});
        EXPECT_EQ(issues, c.issues) << c.name;
        EXPECT_EQ(info.endLine, c.endLine) << c.name;
        // Decoding without the records reads the same rows.
        const std::vector<NoteData> collected(gVazadeData(), gVazadeData() + count);
        EXPECT_EQ(gVazadeDecode(c.text), count) << c.name;
        EXPECT_EQ(std::vector<NoteData>(gVazadeData(), gVazadeData() + count), collected) << c.name;
    }
}

struct OversizeCase {
    const char* name;
    int taps;
    bool terminated;
    bool sameLine;  // every row on one line
    int count;
    bool truncated;
};

void PrintTo(const OversizeCase& c, std::ostream* os) {
    *os << c.name;
}

class DecodeOversize : public ::testing::TestWithParam<OversizeCase> {};

// A chart with its terminating row must fit what gSetVazade accepts; longer texts are cut.
TEST_P(DecodeOversize, NeverExceedsWhatTheGameAccepts) {
    const OversizeCase& c = GetParam();
    std::vector<NoteData> rows = taps(c.taps, 0, 1);
    if (c.terminated) rows.push_back(NoteData{0, 0, 0, 1});
    std::string text = encodeRows(rows);
    if (c.sameLine) {
        for (char& ch : text) ch = ch == '\n' ? ' ' : ch;
    }
    engine::LogCapture log;
    VazadeDecodeInfo info;
    // The count includes a terminating row that was read, or put in by a cut, but not one added
    // behind a chart that fits: kVazadeMaxRows - 1 bare taps count as they are, although the table
    // then holds kVazadeMaxRows rows.
    ASSERT_EQ(gVazadeDecode(text, &info), c.count);
    EXPECT_EQ(info.truncated, c.truncated);
    EXPECT_EQ(log.contains("cut"), c.truncated);
    const NoteData* table = gVazadeData();
    EXPECT_EQ(gVazadeLength(table), std::min(c.taps + 1, kVazadeMaxRows));
    // The last row is kept for the terminator, so this is the last place where a note can stand,
    // in a chart that just fits as in one that was cut.
    EXPECT_EQ(table[kVazadeMaxRows - 2].mType, NOTE_TYPE_TAP);
    gSetVazade(table);  // would abort with "vazade over" if the chart did not fit
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, DecodeOversize,
    ::testing::Values(
        OversizeCase{"JustFits", kVazadeMaxRows - 1, true, false, kVazadeMaxRows, false},
        OversizeCase{"JustFitsUnterminated", kVazadeMaxRows - 1, false, false, kVazadeMaxRows - 1, false},
        OversizeCase{"OneTooMany", kVazadeMaxRows, true, false, kVazadeMaxRows, true},
        OversizeCase{"FarTooManyOnOneLine", kVazadeMaxRows + 5000, false, true, kVazadeMaxRows, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VazadeEncode, WritesOneLinePerRowAndTheTerminatingRowLast) {
    const std::vector<NoteData> rows = {{NOTE_TYPE_TRACE, 1000, 230, 0},
                                        {NOTE_TYPE_TRACE, 1100, 300, 0},
                                        {NOTE_TYPE_TRACE, 1200, 384, 1},
                                        {NOTE_TYPE_TERMINATE, 0, 0, 2},
                                        {NOTE_TYPE_TAP, 9000, 384, 0}};
    EXPECT_EQ(gVazadeEncode(rows.data()), "4 1000 230 0\n4 1100 300 0\n4 1200 384 1\n0 0 0 2\n");
    // Encoding sets the duration too, from the last row before the terminator; the tap at 9000
    // behind it counts for nothing.
    EXPECT_FLOAT_EQ(gVazadeTotalTimeSec, 1.2f);
    EXPECT_EQ(gVazadeNoteCount(rows.data()), 1);
}

TEST(VazadeEncode, ParameterIsUnsignedAndEmptyChartHasNoDuration) {
    const NoteData rows[] = {{NOTE_TYPE_COMMAND, -5, 0, -1}, {NOTE_TYPE_TERMINATE, 0, 0, 0}};
    // Written as unsigned 64 bits, -1 becomes 2^64 - 1, while the time keeps its sign.
    EXPECT_EQ(gVazadeEncode(rows), "30 -5 0 18446744073709551615\n0 0 0 0\n");
    // A value that is plainly wrong goes in first, so the 0 below must come from the encoder. rows
    // + 1 starts at the terminating row and is an empty chart.
    gVazadeTotalTimeSec = 9.0f;
    EXPECT_EQ(gVazadeEncode(rows + 1), "0 0 0 0\n");
    EXPECT_FLOAT_EQ(gVazadeTotalTimeSec, 0.0f);
}

TEST(VazadeEncode, WritesItsDiagnosticLineToTheDebugOutput) {
    std::FILE* capture = std::tmpfile();
    ASSERT_NE(capture, nullptr);
    gVazadeSetDebugOutput(capture);
    gVazadeEncode(std::vector<NoteData>{{}}.data());
    // The output goes back to stdout before the file is closed, or the next encode would write to
    // a closed stream.
    gVazadeSetDebugOutput(stdout);
    std::rewind(capture);
    char line[64] = {};
    ASSERT_NE(std::fgets(line, sizeof(line), capture), nullptr);
    EXPECT_STREQ(line, "gVazadeEncode()\n");
    std::fclose(capture);
}

// Every field of every row survives encoding then decoding when the parameter is 0..2^31-1.
TEST(VazadeCodec, RoundTripKeepsEveryField) {
    std::vector<NoteData> rows;
    unsigned seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    for (int i = 0; i < 5000; ++i) {
        // Type 0 is left out, as it would end the chart at that row.
        const int types[] = {1, 2, 4, 15, 16, 17, 18, 19, 20, 30};
        rows.push_back({types[next() % 10], static_cast<int32_t>(next()), static_cast<int32_t>(next()),
                        static_cast<int64_t>(next() & 0x7FFFFFFF)});
    }
    rows.push_back({NOTE_TYPE_TERMINATE, 0, 0, 2147483647});
    const std::string text = gVazadeEncode(rows.data());
    // Kept aside because the decode below overwrites the global.
    const float encodedDuration = gVazadeTotalTimeSec;
    ASSERT_EQ(gVazadeDecode(text), static_cast<int>(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) ASSERT_EQ(gVazadeData()[i], rows[i]) << "row " << i;
    EXPECT_FLOAT_EQ(gVazadeTotalTimeSec, encodedDuration);
}

TEST(SetVazade, CopiesUpToTheTerminatingRowAndRefreshesTheDuration) {
    const NoteData rows[] = {kTap, {NOTE_TYPE_FLICK, 5000, 230, 2}, {NOTE_TYPE_TERMINATE, 0, 0, 3}, kTap};
    // A marker at the place behind the terminating row: a copy that went too far would replace it
    // with the tap in rows[3].
    gVazadeData()[3] = {NOTE_TYPE_CURVE, 1, 2, 3};
    gSetVazade(rows);
    const NoteData* table = gVazadeData();
    EXPECT_EQ(table[0], rows[0]);
    EXPECT_EQ(table[1], rows[1]);
    EXPECT_EQ(table[2], rows[2]);
    EXPECT_EQ(table[3], (NoteData{NOTE_TYPE_CURVE, 1, 2, 3}));
    EXPECT_FLOAT_EQ(gVazadeTotalTimeSec, 5.0f);
}

TEST(SetVazade, NullLeavesAnEmptyChart) {
    gSetVazade(gHelloVazade);
    gSetVazade(nullptr);
    EXPECT_EQ(gVazadeData()[0], kZero);
    EXPECT_EQ(gVazadeLength(gVazadeData()), 1);
    EXPECT_EQ(gVazadeNoteCount(gVazadeData()), 0);
    EXPECT_FLOAT_EQ(gVazadeTotalTimeSec, 0.0f);
}

TEST(VazadeNoteCount, CountsNotesOnceAndTracesAtTheirEnd) {
    const NoteData rows[] = {{1, 0, 0, 0},  {2, 0, 0, 0},  {3, 0, 0, 0},  {4, 0, 0, 0},  {4, 0, 0, 1},
                             {4, 0, 0, 7},  {15, 0, 0, 0}, {16, 0, 0, 0}, {17, 0, 0, 0}, {18, 0, 0, 0},
                             {19, 0, 0, 0}, {20, 0, 0, 0}, {21, 0, 0, 0}, {29, 0, 0, 0}, {30, 0, 0, 3},
                             {41, 0, 0, 0}, {0, 0, 0, 0},  {1, 0, 0, 0}};
    EXPECT_EQ(gVazadeNoteCount(rows), 11);
    EXPECT_EQ(gVazadeLength(rows), 17);
}

using VazadeDeathTest = ::testing::Test;

// EXPECT_DEATH runs its block in a child process and matches the text against what that writes to
// stderr, so the abort leaves this process and its table as they were. The taps alone fill
// kVazadeMaxRows rows, and the terminator makes one too many.
TEST_F(VazadeDeathTest, SetVazadeRefusesMoreRowsThanTheGameHolds) {
    EXPECT_DEATH(
        {
            std::vector<NoteData> rows = taps(kVazadeMaxRows, 0, 1);
            rows.push_back(NoteData{});
            gSetVazade(rows.data());
        },
        "abort_message = vazade over");
}

TEST_F(VazadeDeathTest, NoteCountRefusesTypesFromFortyTwo) {
    const NoteData rows[] = {kTap, {42, 5000, 384, 0}, {}};
    EXPECT_DEATH(gVazadeNoteCount(rows), "abort_message = note type 42");
}

}  // namespace

namespace {

// The decoding steps spelled out with whole-string operations (normalise the line ends, split,
// remove blanks, atoi), against which the single-pass decoder is checked on random texts.
std::string replaceAll(std::string text, const std::string& a, const std::string& b) {
    // The search goes on behind the replacement, so the LF put in is not paired with a CR that
    // follows: LF CR CR becomes LF CR.
    for (size_t at = text.find(a); at != std::string::npos; at = text.find(a, at + b.size())) {
        text.replace(at, a.size(), b);
    }
    return text;
}

std::vector<std::string> splitAt(const std::string& s, char sep) {
    std::vector<std::string> pieces(1);
    for (char c : s) {
        if (c == sep) {
            pieces.emplace_back();
        } else {
            pieces.back() += c;
        }
    }
    return pieces;
}

void removeBlanks(std::string& s) {
    for (const std::string blank : {" ", "\t", "\xE3\x80\x80"}) {
        for (size_t at = s.find(blank); at != std::string::npos; at = s.find(blank))
            s.erase(at, blank.size());
    }
}

// 64 rows are enough for the random texts: they have at most 199 pieces, and each row needs four
// values with a separator between any two, so 25 rows at most.
struct Reference {
    int count = 0;
    std::vector<NoteData> rows = std::vector<NoteData>(64);
};

Reference referenceDecode(const std::string& text) {
    Reference r;
    // CR LF comes out as two line ends; the empty line between them holds no values and changes no
    // row.
    const std::string normal = replaceAll(replaceAll(text, "\n\r", "\n"), "\r", "\n");
    for (const std::string& line : splitAt(normal, '\n')) {
        // Restarting the field but not the row is what lets a line overwrite the short one before
        // it.
        int field = 0;
        for (std::string piece : splitAt(line, ' ')) {
            removeBlanks(piece);
            if (piece.empty()) continue;
            const int v = std::atoi(piece.c_str());
            NoteData& row = r.rows[r.count];
            if (field == 0) row.mType = v;
            if (field == 1) row.mT = v;
            if (field == 2) row.mP = v;
            if (field == 3) row.mParam = v;
            if (++field == 4) {
                field = 0;
                ++r.count;
            }
        }
        // Checked after the whole line and only for the last finished row. A type 0 row with
        // another full row behind it on the same line does not stop the reading, and the decoder
        // has to agree.
        if (r.count > 0 && r.rows[r.count - 1].mType == 0) break;
    }
    return r;
}

TEST(VazadeDecode, AgreesWithTheStepByStepReadingOnRandomTexts) {
    // Repeats act as weights: a space comes up in 5 of 23 picks, which makes lines of four values
    // likely enough.
    const std::vector<std::string> alphabet = {"1",
                                               "2",
                                               "4",
                                               "15",
                                               "384",
                                               "3847",
                                               "-7",
                                               "0",
                                               " ",
                                               " ",
                                               " ",
                                               " ",
                                               " ",
                                               "\t",
                                               "\n",
                                               "\n",
                                               "\r",
                                               "-",
                                               "+",
                                               "x",
                                               "\xE3\x80\x80",
                                               std::string(1, '\0'),
                                               "\v"};
    unsigned seed = 99;
    // The low bits of such a generator repeat after a few steps, so the lowest eight are dropped
    // before the modulo.
    auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 8; };
    engine::LogCapture quiet;
    int withRows = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        const int length = static_cast<int>(next() % 200);
        for (int i = 0; i < length; ++i) text += alphabet[next() % alphabet.size()];
        const Reference expected = referenceDecode(text);
        const int count = gVazadeDecode(text);
        ASSERT_EQ(count, expected.count) << testing::PrintToString(text);
        for (int i = 0; i < count; ++i)
            ASSERT_EQ(gVazadeData()[i], expected.rows[i]) << testing::PrintToString(text);
        // Whatever the text, the table holds a chart that ends within the decoded rows.
        ASSERT_LE(gVazadeLength(gVazadeData()), count + 1) << testing::PrintToString(text);
        if (count >= 2) ++withRows;
    }
    EXPECT_GT(withRows, 300);  // the texts do exercise multi-row charts
}

}  // namespace
