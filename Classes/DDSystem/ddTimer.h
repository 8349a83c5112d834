#pragma once
// The program clock and the stage clock. Both read the engine's clock, so tests run on virtual time.

// Wall-clock seconds at millisecond resolution.
double getSec();
// The engine clock's reading (Clock::now) of the instant getSec() stands for now: the start of
// the current millisecond. Times read from the clocks this frame belong to that instant.
double ddClockReadingAt();

// Sets the program clock base once; later calls keep the first base.
void ddTimerInitial();
// Seconds since the program clock base.
float ddTimerPassage();

// Starts the stage clock at 0 now, or so that it reads s now.
void ddStageTimerInitial();
void ddStageTimerInitial(float s);
// Seconds on the stage clock.
float ddStageTimerPassage();
