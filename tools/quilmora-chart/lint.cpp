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
    char buffer[160];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(buffer, sizeof(buffer), fmt, args);
    va_end(args);
    return buffer;
}

void lintOrder(const NoteData* rows, int terminator, std::vector<LintProblem>& out) {
    for (int i = 1; i < terminator; ++i) {
        if (rows[i].mT < rows[i - 1].mT) {
            out.push_back(
                {i, format("at %d ms, earlier than row %d at %d ms", rows[i].mT, i - 1, rows[i - 1].mT)});
        }
    }
}

// A trace is a run of trace rows up to its end row (non-zero parameter). Without one, the play
// would read the rows after the run as more of its points.
void lintTraces(const NoteData* rows, int terminator, std::vector<LintProblem>& out) {
    for (int i = 0; i < terminator; ++i) {
        if (rows[i].mType != NOTE_TYPE_TRACE) continue;
        const int first = i;
        while (rows[i].mParam == 0 && i + 1 < terminator && rows[i + 1].mType == NOTE_TYPE_TRACE) ++i;
        const int points = i - first + 1;
        if (rows[i].mParam == 0) out.push_back({first, format("trace of %d points has no end row", points)});
        if (points > kVazadeTracePointMax) {
            out.push_back(
                {first, format("trace of %d points is longer than %d points", points, kVazadeTracePointMax)});
        }
    }
}

// Runs the editor's near-duplicate rule as saving would: trace points are kept as they are, any
// other row is dropped when it is too close to a row already kept.
void lintNearDuplicates(const NoteData* rows, int terminator, std::vector<LintProblem>& out) {
    std::vector<NoteData> kept;
    std::vector<int> keptIndex;
    for (int i = 0; i < terminator; ++i) {
        if (rows[i].mType != NOTE_TYPE_TRACE) {
            const int j = gVazadeFindNearDuplicate(kept.data(), static_cast<int>(kept.size()), rows[i]);
            if (j >= 0) {
                const NoteData& other = rows[keptIndex[j]];
                out.push_back(
                    {i, format("within 99 ms and 76 positions of row %d (%d ms, %d); the editor drops it",
                               keptIndex[j], other.mT, other.mP)});
                continue;
            }
        }
        kept.push_back(rows[i]);
        keptIndex.push_back(i);
    }
}

// The editor's save rules: at least ten rows besides the terminating row, and the last row that is
// not a command at 27 s or later.
void lintSize(const NoteData* rows, int terminator, std::vector<LintProblem>& out) {
    if (terminator < kMinRows) {
        out.push_back({terminator, format("only %d rows; a chart needs at least %d", terminator, kMinRows)});
    }
    int last = terminator - 1;
    while (last >= 0 && rows[last].mType >= NOTE_TYPE_COMMAND) --last;
    if (last < 0) {
        out.push_back({terminator, "no note; a chart must reach 27 s"});
    } else if (rows[last].mT < kMinEndMs) {
        out.push_back({last, format("the chart ends at %d ms, before 27 s", rows[last].mT)});
    }
}

}  // namespace

std::vector<LintProblem> lintChart(const NoteData* rows, const VazadeDecodeInfo& info) {
    const int terminator = gVazadeLength(rows) - 1;
    std::vector<LintProblem> out;
    for (VazadeProblem& p : gVazadeFindUnplayable(rows))
        out.push_back({p.row, "cannot be played: " + p.message});
    if (info.truncated)
        out.push_back({terminator, format("more rows than a chart can hold; cut at %d", terminator)});
    if (!info.terminated && !info.truncated) out.push_back({terminator, "the text has no terminating row"});
    lintOrder(rows, terminator, out);
    lintTraces(rows, terminator, out);
    lintNearDuplicates(rows, terminator, out);
    lintSize(rows, terminator, out);
    std::stable_sort(out.begin(), out.end(),
                     [](const LintProblem& a, const LintProblem& b) { return a.row < b.row; });
    return out;
}
