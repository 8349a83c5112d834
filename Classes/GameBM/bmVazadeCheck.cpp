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

}  // namespace

std::vector<VazadeProblem> gVazadeFindUnplayable(const NoteData* rows) {
    std::vector<VazadeProblem> problems;
    for (int i = 0; rows[i].mType != NOTE_TYPE_TERMINATE; ++i) {
        std::string reason = unplayableReason(rows[i]);
        if (!reason.empty()) problems.push_back({i, std::move(reason)});
    }
    return problems;
}

int gVazadeValidate(NoteData* rows) {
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
        rows[out++] = row;
        if (row.mType == NOTE_TYPE_TERMINATE) break;
    }
    return removed;
}
