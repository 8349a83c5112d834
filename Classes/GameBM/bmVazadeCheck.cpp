// The playability check for charts from outside the game (service downloads, the save file,
// pages, files): the play stages treat every row they cannot play as a broken invariant, so such
// rows are found and removed before a chart reaches them.
#include <cstdarg>

#include "Classes/GameBM/bmVazade.h"
#include "engine/core/Log.h"

namespace {

std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* fmt, ...) {
    char buffer[128];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(buffer, sizeof(buffer), fmt, args);
    va_end(args);
    return buffer;
}

bool isPlayableType(int type) {
    switch (type) {
        case NOTE_TYPE_TAP:
        case NOTE_TYPE_FLICK:
        case NOTE_TYPE_TRACE:
        case NOTE_TYPE_CURVE:
        case NOTE_TYPE_TAP_SPEED:
        case NOTE_TYPE_TAP_FREEZE:
        case NOTE_TYPE_TAP_RADIATE:
        case NOTE_TYPE_TAP_SHARP:
        case NOTE_TYPE_TAP_SPAWN:
        case NOTE_TYPE_COMMAND:
            return true;
        default:
            return false;
    }
}

// Base line positions a play can move to (6 and 7 exist but stop the play).
bool isPlayableBaseLinePosition(int pos) {
    return (pos >= 0 && pos <= 5) || pos == 8 || pos == 9;
}

// Why the row cannot be played, or an empty text when it can.
std::string unplayableReason(const NoteData& row) {
    if (row.mType >= 42) return format("note type %d is out of range", row.mType);
    if (row.mType == NOTE_TYPE_TRACE_REF) return "type 29 is the editor's trace reference";
    if (!isPlayableType(row.mType)) return format("type %d is not a note type", row.mType);
    if (row.mType == NOTE_TYPE_COMMAND) {
        if (row.mP != kVazadeCommandBaseLine) return format("command %d does not exist", row.mP);
        if (!isPlayableBaseLinePosition(row.paramLow())) {
            return format("base line position %d cannot be used in play", row.paramLow());
        }
    }
    return {};
}

// The last row of the trace starting at index as the play reads it: up to the first row with a
// parameter or the row before the terminating row, and from the third point on a row going back
// in time ends it before that row. Unlike the play, no point limit.
int traceLastRow(const NoteData* rows, int index) {
    int i = index;
    while (rows[i].mParam == 0 && rows[i + 1].mType != NOTE_TYPE_TERMINATE) {
        if (i + 1 - index >= 2 && rows[i + 1].mT < rows[i].mT) break;
        ++i;
    }
    return i;
}

struct RowRange {
    int first, last;
};

// The traces with more points than a trace note holds, as row ranges of rows[0..length).
std::vector<RowRange> overlongTraces(const NoteData* rows, int length) {
    std::vector<RowRange> found;
    for (int i = 0; i < length; ++i) {
        if (rows[i].mType != NOTE_TYPE_TRACE) continue;
        const int last = traceLastRow(rows, i);
        if (last - i + 1 > kVazadeTracePointMax) found.push_back({i, last});
        i = last;
    }
    return found;
}

std::string overlongReason(int points) {
    return format("trace of %d points is longer than %d points", points, kVazadeTracePointMax);
}

}  // namespace

std::vector<VazadeProblem> gVazadeFindUnplayable(const NoteData* rows) {
    std::vector<VazadeProblem> problems;
    for (int i = 0; rows[i].mType != NOTE_TYPE_TERMINATE; ++i) {
        std::string reason = unplayableReason(rows[i]);
        if (!reason.empty()) problems.push_back({i, std::move(reason)});
    }
    return problems;
}

std::vector<VazadeProblem> gVazadeFindOverlongTraces(const NoteData* rows) {
    std::vector<VazadeProblem> problems;
    for (const RowRange& r : overlongTraces(rows, gVazadeLength(rows) - 1))
        problems.push_back({r.first, overlongReason(r.last - r.first + 1)});
    return problems;
}

int gVazadeValidate(NoteData* rows) {
    // First the rows unplayable on their own; the traces are then measured on what is left, which
    // is what the play reads. origin[k] is the chart row that kept row k came from.
    std::vector<int> origin;
    int out = 0;
    int removed = 0;
    for (int i = 0;; ++i) {
        const NoteData row = rows[i];
        if (row.mType != NOTE_TYPE_TERMINATE) {
            const std::string reason = unplayableReason(row);
            if (!reason.empty()) {
                engine::log("gVazadeValidate: removed row %d (%d %d %d %lld): %s", i, row.mType, row.mT,
                            row.mP, static_cast<long long>(row.mParam), reason.c_str());
                ++removed;
                continue;
            }
        }
        origin.push_back(i);
        rows[out++] = row;
        if (row.mType == NOTE_TYPE_TERMINATE) break;
    }
    const int length = out - 1;
    const std::vector<RowRange> overlong = overlongTraces(rows, length);
    if (overlong.empty()) return removed;
    // An overlong trace keeps the points a trace note holds, the last of them becoming its end.
    int write = 0, read = 0;
    for (const RowRange& r : overlong) {
        const int keptEnd = r.first + kVazadeTracePointMax;
        while (read < keptEnd) rows[write++] = rows[read++];
        rows[write - 1].mParam = 1;
        const int points = r.last - r.first + 1;
        engine::log("gVazadeValidate: trace of %d points at rows %d to %d cut to %d points: removed rows %d to %d",
                    points, origin[size_t(r.first)], origin[size_t(r.last)], kVazadeTracePointMax,
                    origin[size_t(keptEnd)], origin[size_t(r.last)]);
        removed += points - kVazadeTracePointMax;
        read = r.last + 1;
    }
    while (read <= length) rows[write++] = rows[read++];
    return removed;
}
