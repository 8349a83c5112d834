/*
 * Keeps two base times in wall-clock seconds and reports each clock as the time passed since its
 * base.
 */
#include "Classes/DDSystem/ddTimer.h"

#include <cmath>
#include <cstdint>

#include "engine/core/Clock.h"

namespace {
double sProgramBase = 0.0;
double sStageBase = 0.0;
}  // namespace

double getSec() {
    const int64_t micro = int64_t(std::floor(engine::Clock::current().epochSeconds() * 1e6));
    // The integer division drops the rest of the millisecond: 12.3456 s becomes 12.345.
    return double(micro / 1000) / 1000.0;
}

double ddClockReadingAt() {
    const engine::Clock& clock = engine::Clock::current();
    // The bracket is the fraction of a millisecond that getSec() dropped; the engine's reading is
    // moved back by it.
    return clock.now() - (clock.epochSeconds() - getSec());
}

void ddTimerInitial() {
    if (sProgramBase == 0.0) sProgramBase = getSec();
}

float ddTimerPassage() {
    return float(getSec() - sProgramBase);
}

void ddStageTimerInitial() {
    sStageBase = getSec();
}

void ddStageTimerInitial(float s) {
    sStageBase = getSec() - s;
}

float ddStageTimerPassage() {
    return float(getSec() - sStageBase);
}
