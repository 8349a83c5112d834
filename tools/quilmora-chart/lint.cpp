#include "lint.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace {

// The editor refuses to save charts with fewer rows than this or that end earlier.
constexpr int kMinRows = 10;
constexpr int kMinEndMs = 27000;

std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* fmt, ...) {
    char buffer[200];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(buffer, sizeof(buffer), fmt, args);
    va_end(args);
    return buffer;
}

const char* fieldName(int field) {
    static const char* const kNames[4] = {"type", "time", "position", "parameter"};
    return field >= 0 && field < 4 ? kNames[field] : "value";
}

// Collects a chart's problems, each placed at the line its row came from.
class Collector {
  public:
    Collector(const VazadeDecodeInfo& info, std::vector<LintProblem>& out) : mInfo(info), mOut(out) {}

    void add(int row, std::string message) {
        const bool inText = row >= 0 && size_t(row) < mInfo.rowLines.size();
        mOut.push_back({inText ? mInfo.rowLines[size_t(row)] : mInfo.endLine, row, std::move(message)});
    }

  private:
    const VazadeDecodeInfo& mInfo;
    std::vector<LintProblem>& mOut;
};

void lintOrder(const NoteData* rows, int terminator, Collector& out) {
    for (int i = 1; i < terminator; ++i) {
        if (rows[i].mT < rows[i - 1].mT)
            out.add(i, format("at %d ms, earlier than row %d at %d ms", rows[i].mT, i - 1, rows[i - 1].mT));
    }
}

// A trace is a run of trace rows up to its end row (non-zero parameter). Without one, the play
// would read the rows after the run as more of its points.
void lintTraces(const NoteData* rows, int terminator, Collector& out) {
    for (int i = 0; i < terminator; ++i) {
        if (rows[i].mType != NOTE_TYPE_TRACE) continue;
        const int first = i;
        while (rows[i].mParam == 0 && i + 1 < terminator && rows[i + 1].mType == NOTE_TYPE_TRACE) ++i;
        if (rows[i].mParam == 0) out.add(first, format("trace of %d points has no end row", i - first + 1));
    }
}

// Runs the editor's near-duplicate rule as saving would: trace points are kept as they are, any
// other row is dropped when it is too close to a row already kept.
void lintNearDuplicates(const NoteData* rows, int terminator, Collector& out) {
    std::vector<NoteData> kept;
    std::vector<int> keptIndex;
    for (int i = 0; i < terminator; ++i) {
        if (rows[i].mType != NOTE_TYPE_TRACE) {
            const int j = gVazadeFindNearDuplicate(kept.data(), static_cast<int>(kept.size()), rows[i]);
            if (j >= 0) {
                const NoteData& other = rows[keptIndex[j]];
                out.add(i, format("within 99 ms and 76 positions of row %d (%d ms, %d); the editor drops it",
                                  keptIndex[j], other.mT, other.mP));
                continue;
            }
        }
        kept.push_back(rows[i]);
        keptIndex.push_back(i);
    }
}

// The editor's save rules: at least ten rows besides the terminating row, and the last row that is
// not a command at 27 s or later.
void lintSize(const NoteData* rows, int terminator, Collector& out) {
    if (terminator < kMinRows)
        out.add(terminator, format("only %d rows; a chart needs at least %d", terminator, kMinRows));
    int last = terminator - 1;
    while (last >= 0 && rows[last].mType >= NOTE_TYPE_COMMAND) --last;
    if (last < 0) {
        out.add(terminator, "no note; a chart must reach 27 s");
    } else if (rows[last].mT < kMinEndMs) {
        out.add(last, format("the chart ends at %d ms, before 27 s", rows[last].mT));
    }
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The line of the first text after the decoder stopped, or 0 when only blanks follow.
int textAfterEnd(const VazadeDecodeInfo& info, const std::string& text) {
    int line = info.endLine;
    for (size_t i = info.endOffset; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n' || (c == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) {
            ++line;
        } else if (!isBlank(c)) {
            return line;
        }
    }
    return 0;
}

// Problems of one line keep the order they were found in: the text's first, then the rows'.
void sortByLine(std::vector<LintProblem>& problems) {
    std::stable_sort(problems.begin(), problems.end(),
                     [](const LintProblem& a, const LintProblem& b) { return a.line < b.line; });
}

// All the text's issues, several rows on one line included.
std::vector<LintProblem> textProblems(const VazadeDecodeInfo& info, const std::string& text, bool severalRows) {
    std::vector<LintProblem> out;
    // A tab-separated line is one joined number and so also too short; the join says why.
    std::vector<int> joinedLines;
    for (const VazadeTextIssue& issue : info.issues)
        if (issue.kind == VazadeTextIssue::kJoined) joinedLines.push_back(issue.line);
    for (const VazadeTextIssue& issue : info.issues) {
        if (issue.kind == VazadeTextIssue::kSeveralRows && !severalRows) continue;
        if (issue.kind == VazadeTextIssue::kShortLine &&
            std::find(joinedLines.begin(), joinedLines.end(), issue.line) != joinedLines.end())
            continue;
        const bool lineOnly = issue.kind == VazadeTextIssue::kShortLine;
        out.push_back({issue.line, lineOnly ? -1 : issue.row, lintTextIssue(issue)});
    }
    if (info.truncated) {
        const int cut = kVazadeMaxRows - 1;
        out.push_back({info.rowLines[size_t(cut)], cut,
                       format("more rows than a chart can hold (%d); the game cuts the chart here", cut)});
    } else if (const int line = textAfterEnd(info, text)) {
        out.push_back({line, -1, "text after the terminating row; the game does not read it"});
    }
    return out;
}

}  // namespace

std::string lintLine(const LintProblem& p) {
    return p.row >= 0 ? format("line %d (row %d): ", p.line, p.row) + p.message
                      : format("line %d: ", p.line) + p.message;
}

std::string lintTextIssue(const VazadeTextIssue& issue) {
    switch (issue.kind) {
        case VazadeTextIssue::kOverflow:
            return format("the %s is beyond the 32-bit range (-2147483648 to 2147483647); the game would read "
                          "another number",
                          fieldName(issue.field));
        case VazadeTextIssue::kNotANumber:
            return format("the %s is not a whole number; the game reads only its leading digits, or 0",
                          fieldName(issue.field));
        case VazadeTextIssue::kJoined:
            return format("a tab or full-width space inside the %s; the game reads the pieces as one number "
                          "(separate the values with single spaces)",
                          fieldName(issue.field));
        case VazadeTextIssue::kShortLine:
            return issue.field < 4 ? format("%d value%s, a row needs 4; the game drops the line", issue.field,
                                            issue.field == 1 ? "" : "s")
                                   : format("%d values; the last %d make no row and the game drops them",
                                            issue.field, issue.field % 4);
        case VazadeTextIssue::kSeveralRows:
            return format("%d values: %d rows on one line (one row a line is the usual form)", issue.field,
                          issue.field / 4);
    }
    return "unknown issue";
}

std::vector<LintProblem> lintTextProblems(const VazadeDecodeInfo& info, const std::string& text) {
    return textProblems(info, text, false);
}

std::vector<LintProblem> lintChart(const NoteData* rows, const VazadeDecodeInfo& info, const std::string& text) {
    const int terminator = gVazadeLength(rows) - 1;
    std::vector<LintProblem> out = textProblems(info, text, true);
    Collector add(info, out);
    // What the game's check does to a chart from outside: rows it cannot play or compute with
    // go, overlong traces are cut, notes beyond what the touch regions hold at once go.
    for (VazadeProblem& p : gVazadeFindUnplayable(rows)) add.add(p.row, "cannot be played: " + p.message);
    for (VazadeProblem& p : gVazadeFindOutOfBounds(rows)) add.add(p.row, "the game removes it: " + p.message);
    for (VazadeProblem& p : gVazadeFindOverlongTraces(rows)) {
        add.add(p.row, p.message + format("; the game keeps the first %d", kVazadeTracePointMax));
    }
    for (VazadeProblem& p : gVazadeFindCrowded(rows)) add.add(p.row, "the game removes it: " + p.message);
    if (!info.terminated && !info.truncated) add.add(terminator, "the text has no terminating row");
    lintOrder(rows, terminator, add);
    lintTraces(rows, terminator, add);
    lintNearDuplicates(rows, terminator, add);
    lintSize(rows, terminator, add);
    sortByLine(out);
    return out;
}
