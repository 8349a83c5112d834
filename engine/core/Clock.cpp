/*
 * Holds the process-wide current clock: a static SystemClock serves until install() sets another,
 * which is kept by pointer and must outlive its time as the current one.
 */
#include "engine/core/Clock.h"

#include <chrono>

namespace engine {

namespace {
SystemClock gSystemClock;
Clock* gCurrent = nullptr;
}  // namespace

Clock& Clock::current() { return gCurrent ? *gCurrent : gSystemClock; }

void Clock::install(Clock* clock) { gCurrent = clock; }

double SystemClock::now() const {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

double SystemClock::epochSeconds() const {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

}  // namespace engine
