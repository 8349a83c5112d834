// Difficulty of a chart: its note density and the level 6..80 derived from it.
#include "Classes/GameBM/bmVazade.h"

float gVazadeLevelRatio(const NoteData* rows) {
    // Wide sums: a chart from outside may hold any 32-bit times.
    int64_t sum = 0;
    int i = 0;
    for (; rows[i].mType != NOTE_TYPE_TERMINATE; ++i) {
        if (rows[i].mType != NOTE_TYPE_TRACE) {
            ++sum;
            continue;
        }
        // A trace scores one per started half second plus one; its last row is its end row, or
        // the last trace row before another kind of row.
        const int64_t start = rows[i].mT;
        while (rows[i].mParam == 0 && rows[i + 1].mType == NOTE_TYPE_TRACE) ++i;
        sum += (rows[i].mT - start) / 500 + 1;
    }
    if (i == 0) return 0.0f;
    return static_cast<float>(sum) / (static_cast<float>(rows[i - 1].mT) * 0.001f);
}

int gVazadeLevel(const NoteData* rows) {
    constexpr int kLowest = 6;
    constexpr int kHighest = 80;
    const float over = gVazadeLevelRatio(rows) - 0.6f;
    if (over < 0.0f) return kLowest;
    const float level = over * 0.125f * 74.0f + 6.0f;
    // An infinite density (every row at time 0) must not reach the integer conversion.
    if (!(level < static_cast<float>(kHighest))) return kHighest;
    return static_cast<int>(level);
}
