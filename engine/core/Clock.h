#pragma once
// Every time reading of the engine and the game goes through the current Clock, so a headless
// run can step virtual time exactly and replay a session bit for bit.
#include <cstdint>

namespace engine {

class Clock {
public:
    virtual ~Clock() = default;
    // Monotonic seconds since an arbitrary start.
    virtual double now() const = 0;
    // Wall-clock seconds since the Unix epoch (tokens, server time comparisons, time zone texts).
    virtual double epochSeconds() const = 0;

    // The clock in use; a SystemClock until one is installed.
    static Clock& current();
    // Installs a clock (not owned); nullptr restores the system clock.
    static void install(Clock* clock);
};

// Real time from the operating system.
class SystemClock : public Clock {
public:
    double now() const override;
    double epochSeconds() const override;
};

// Virtual time that moves only when told to: tests and the headless backend.
class ManualClock : public Clock {
public:
    explicit ManualClock(double start = 0.0, double epochStart = 1767225600.0)
        : mNow(start), mEpochOffset(epochStart - start) {}
    double now() const override { return mNow; }
    double epochSeconds() const override { return mNow + mEpochOffset; }
    void advance(double seconds) { mNow += seconds; }
    void setNow(double seconds) { mNow = seconds; }
    void setEpoch(double epochSeconds) { mEpochOffset = epochSeconds - mNow; }

private:
    double mNow;
    double mEpochOffset;
};

// Installs a clock for the lifetime of a scope (tests).
class ScopedClock {
public:
    explicit ScopedClock(Clock& clock) { Clock::install(&clock); }
    ~ScopedClock() { Clock::install(nullptr); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;
};

}  // namespace engine
