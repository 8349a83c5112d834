#pragma once
// Figures of a play's press timing for the play tool's result: how early or late the judging
// presses came on average and how much they scattered.
#include <vector>

#include "Classes/GameBM/Score/Score.h"

struct HitTimingStats {
    int count = 0;
    double meanMs = 0;
    // Population standard deviation of the errors.
    double sdMs = 0;
    // Ten times the standard deviation, the usual "unstable rate".
    double unstableRate = 0;
    // Presses before / after the note's time (a press exactly on it is neither).
    int early = 0, late = 0;
};

HitTimingStats gHitTimingStats(const std::vector<HitTiming>& hits);
