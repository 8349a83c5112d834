#pragma once
// Lanes of the play field: a note position P of 0 ... NOTE_W (768) lies at field x
// P x 0.328125 + 34, and the 252 units from x 34 to 286 are cut into five lanes of 50.4 units.
#include <algorithm>
#include <cstdint>

#include "Classes/DDSystem/ddSystem.h"

using s32 = int32_t;

// The lane count, 5; the lane arithmetic uses constants for five lanes and only checks it is set.
extern int gBMLanes;

// The lane of a note position; positions past the last lane stay in lane 4.
inline s32 gBMNotePtoLaneN(s32 p) {
    DD_ABORT_IF(gBMLanes == 0, "gBMNotePtoLane FREE!");
    const float d = std::min(float(p) * 0.328125f, 252.0f);
    return d >= 0 ? s32((d - 1.0f) / 50.4f) : 0;
}

// The centre position of a lane: 76, 230, 384, 537, 691.
inline s32 gBMLaneNtoNoteP(s32 n) {
    DD_ABORT_IF(gBMLanes == 0, "gBMNotePtoLane FREE!");
    return s32(float(n) * 153.6f + 76.8f);
}

// The field x of a note position.
inline float gBMNotePtoFieldX(s32 p) {
    return float(p) * 0.328125f + 34.0f;
}

// The field x of a lane centre: 59.2, 109.6, 160, 210.4, 260.8.
inline float gBMLaneNtoFieldX(s32 n) {
    return 34.0f + float(n) * 50.4f + 25.2f;
}
