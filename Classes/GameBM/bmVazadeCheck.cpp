// The playability check for charts from outside the game (service downloads, the save file,
// pages, files): the play stages treat every row they cannot play as a broken invariant, so such
// rows are found and removed before a chart reaches them.
#include <algorithm>
#include <climits>
#include <cstdarg>
#include <functional>
#include <queue>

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
    return gVazadeIsSingleNote(type) || type == NOTE_TYPE_TRACE || type == NOTE_TYPE_COMMAND;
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

// Why the play cannot compute with the row's values, or an empty text when it can.
std::string outOfBoundsReason(const NoteData& row) {
    if (row.mT < 0 || row.mT > kVazadeTimeLimitMs)
        return format("time %d ms is outside 0 to %d ms", row.mT, kVazadeTimeLimitMs);
    if (row.mType == NOTE_TYPE_COMMAND) return {};
    if (row.mP < 0 || row.mP > NOTE_W) return format("position %d is outside 0 to %d", row.mP, NOTE_W);
    if (row.mType == NOTE_TYPE_FLICK && (row.mParam < 0 || row.mParam > 3))
        return format("flick direction %lld is not 0 to 3", static_cast<long long>(row.mParam));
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

// Rows first..last of the chart and why they go. The rows of a cut trace go from the first point
// past what a trace note holds (traceFirst is where the trace starts); the last kept point ends it.
struct RowRange {
    int first, last;
    std::string reason;
    int traceFirst = -1;
    // The row just before is the open end of a trace, which would read on into what follows.
    bool closesTraceBefore = false;
};

std::string overlongReason(int points) {
    return format("trace of %d points is longer than %d points", points, kVazadeTracePointMax);
}

// The traces with more points than a trace note holds, as row ranges of rows[0..length).
std::vector<RowRange> overlongTraces(const NoteData* rows, int length) {
    std::vector<RowRange> found;
    for (int i = 0; i < length; ++i) {
        if (rows[i].mType != NOTE_TYPE_TRACE) continue;
        const int last = traceLastRow(rows, i);
        if (last - i + 1 > kVazadeTracePointMax) found.push_back({i, last, overlongReason(last - i + 1)});
        i = last;
    }
    return found;
}

// The rows of each overlong trace past the points a trace note holds.
std::vector<RowRange> overlongTails(const NoteData* rows, int length) {
    std::vector<RowRange> tails = overlongTraces(rows, length);
    for (RowRange& r : tails) {
        r.traceFirst = r.first;
        r.first += kVazadeTracePointMax;
    }
    return tails;
}

// One note as the scheduler creates it (rows first..last: a trace's points) and when its touch
// region may be live.
struct NoteSpan {
    int first, last;
    int64_t from, to;
};

// Every note of rows[0..length) in row order; commands hold no region.
std::vector<NoteSpan> noteSpans(const NoteData* rows, int length) {
    std::vector<NoteSpan> spans;
    for (int i = 0; i < length; ++i) {
        if (rows[i].mType == NOTE_TYPE_COMMAND) continue;
        const int last = rows[i].mType == NOTE_TYPE_TRACE ? traceLastRow(rows, i) : i;
        const int64_t end = std::max(rows[i].mT, rows[last].mT);
        spans.push_back({i, last, int64_t(rows[i].mT) - kVazadeRegionBeforeMs, end + kVazadeRegionAfterMs});
        i = last;
    }
    return spans;
}

// The notes that would find every region taken, in row order: walked in the order their regions
// come up, a note goes when kVazadeLiveNoteMax kept ones are still live.
std::vector<RowRange> crowdedNotes(const NoteData* rows, int length) {
    const std::vector<NoteSpan> spans = noteSpans(rows, length);
    std::vector<size_t> order(spans.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return spans[a].from < spans[b].from; });
    std::priority_queue<int64_t, std::vector<int64_t>, std::greater<int64_t>> liveUntil;
    std::vector<bool> crowded(spans.size(), false);
    for (size_t k : order) {
        const NoteSpan& s = spans[k];
        while (!liveUntil.empty() && liveUntil.top() < s.from) liveUntil.pop();
        if (static_cast<int>(liveUntil.size()) >= kVazadeLiveNoteMax) {
            crowded[k] = true;
        } else {
            liveUntil.push(s.to);
        }
    }
    // In row order. A kept trace that ran into a removed note (it ended there only because that
    // note's row went back in time) is closed, so that it reads as it did.
    std::vector<RowRange> found;
    for (size_t k = 0; k < spans.size(); ++k) {
        if (!crowded[k]) continue;
        const NoteSpan& s = spans[k];
        RowRange r{s.first, s.last,
                   format("more than %d notes would hold touch regions at %d ms", kVazadeLiveNoteMax, rows[s.first].mT)};
        if (k > 0 && !crowded[k - 1]) {
            const NoteSpan& before = spans[k - 1];
            r.closesTraceBefore = before.last + 1 == s.first && rows[before.first].mType == NOTE_TYPE_TRACE &&
                                  rows[before.last].mParam == 0;
        }
        found.push_back(std::move(r));
    }
    return found;
}

void logRemoval(const NoteData* rows, const std::vector<int>& origin, const RowRange& r) {
    if (r.traceFirst >= 0) {
        engine::log("gVazadeValidate: trace of %d points at rows %d to %d cut to %d points: removed rows %d to %d",
                    r.last - r.traceFirst + 1, origin[size_t(r.traceFirst)], origin[size_t(r.last)],
                    kVazadeTracePointMax, origin[size_t(r.first)], origin[size_t(r.last)]);
    } else if (r.first == r.last) {
        const NoteData& row = rows[r.first];
        engine::log("gVazadeValidate: removed row %d (%d %d %d %lld): %s", origin[size_t(r.first)], row.mType,
                    row.mT, row.mP, static_cast<long long>(row.mParam), r.reason.c_str());
    } else {
        engine::log("gVazadeValidate: removed rows %d to %d: %s", origin[size_t(r.first)], origin[size_t(r.last)],
                    r.reason.c_str());
    }
}

// Removes the ranges (in row order, disjoint) from rows[0..length], the terminating row at
// length, keeping origin in step. A cut trace ends at its last kept point, and a trace left open
// just before a removed note is closed, so that neither reads on into the next note. Returns the
// rows removed.
int removeRanges(NoteData* rows, int length, std::vector<int>& origin, const std::vector<RowRange>& ranges) {
    int write = 0, read = 0, removed = 0;
    for (const RowRange& r : ranges) {
        while (read < r.first) {
            origin[size_t(write)] = origin[size_t(read)];
            rows[write++] = rows[read++];
        }
        logRemoval(rows, origin, r);
        if (r.traceFirst >= 0 || r.closesTraceBefore) rows[write - 1].mParam = 1;
        removed += r.last - r.first + 1;
        read = r.last + 1;
    }
    while (read <= length) {
        origin[size_t(write)] = origin[size_t(read)];
        rows[write++] = rows[read++];
    }
    origin.resize(size_t(write));
    return removed;
}

}  // namespace

int gVazadeDifference(int32_t a, int32_t b) {
    const int64_t d = int64_t(b) - int64_t(a);
    return static_cast<int>(std::clamp<int64_t>(d, INT_MIN, INT_MAX));
}

std::vector<VazadeProblem> gVazadeFindUnplayable(const NoteData* rows) {
    std::vector<VazadeProblem> problems;
    for (int i = 0; rows[i].mType != NOTE_TYPE_TERMINATE; ++i) {
        std::string reason = unplayableReason(rows[i]);
        if (!reason.empty()) problems.push_back({i, std::move(reason)});
    }
    return problems;
}

std::vector<VazadeProblem> gVazadeFindOutOfBounds(const NoteData* rows) {
    std::vector<VazadeProblem> problems;
    for (int i = 0; rows[i].mType != NOTE_TYPE_TERMINATE; ++i) {
        if (!unplayableReason(rows[i]).empty()) continue;
        std::string reason = outOfBoundsReason(rows[i]);
        if (!reason.empty()) problems.push_back({i, std::move(reason)});
    }
    return problems;
}

std::vector<VazadeProblem> gVazadeFindOverlongTraces(const NoteData* rows) {
    std::vector<VazadeProblem> problems;
    for (RowRange& r : overlongTraces(rows, gVazadeLength(rows) - 1)) problems.push_back({r.first, std::move(r.reason)});
    return problems;
}

std::vector<VazadeProblem> gVazadeFindCrowded(const NoteData* rows) {
    std::vector<VazadeProblem> problems;
    for (RowRange& r : crowdedNotes(rows, gVazadeLength(rows) - 1)) problems.push_back({r.first, std::move(r.reason)});
    return problems;
}

int gVazadeValidate(NoteData* rows) {
    // First the rows unplayable on their own or out of bounds; the traces are then measured on what is left, which
    // is what the play reads, and cut to what a trace note holds; the crowding last. origin[k] is the chart row kept row k came from.
    std::vector<int> origin;
    int out = 0;
    int removed = 0;
    for (int i = 0;; ++i) {
        const NoteData row = rows[i];
        if (row.mType != NOTE_TYPE_TERMINATE) {
            std::string reason = unplayableReason(row);
            if (reason.empty()) reason = outOfBoundsReason(row);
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
    int length = out - 1;
    removed += removeRanges(rows, length, origin, overlongTails(rows, length));
    length = static_cast<int>(origin.size()) - 1;
    removed += removeRanges(rows, length, origin, crowdedNotes(rows, length));
    // The chart table's duration follows what is left (the decoder took it from the rows read).
    if (removed > 0 && rows == gVazadeData()) {
        const int terminator = static_cast<int>(origin.size()) - 1;
        gVazadeTotalTimeSec = terminator > 0 ? static_cast<float>(rows[terminator - 1].mT * 0.001) : 0.0f;
    }
    return removed;
}
