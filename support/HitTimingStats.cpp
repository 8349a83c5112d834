/*
 * Reduces signed press errors to summary figures in two passes, since the spread needs the
 * finished mean.
 */
#include "support/HitTimingStats.h"

#include <cmath>

HitTimingStats gHitTimingStats(const std::vector<HitTiming>& hits) {
    HitTimingStats s;
    s.count = int(hits.size());
    // With no hits every figure stays 0, and the divisions below never see a zero count.
    if (hits.empty()) return s;
    double sum = 0;
    for (const HitTiming& h : hits) {
        sum += h.errorMs;
        if (h.errorMs < 0) ++s.early;
        if (h.errorMs > 0) ++s.late;
    }
    s.meanMs = sum / double(hits.size());
    double squares = 0;
    for (const HitTiming& h : hits) squares += (h.errorMs - s.meanMs) * (h.errorMs - s.meanMs);
    // Errors of -10 and 10 give 10 here.
    s.sdMs = std::sqrt(squares / double(hits.size()));
    s.unstableRate = 10 * s.sdMs;
    return s;
}
