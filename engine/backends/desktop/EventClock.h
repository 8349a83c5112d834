#pragma once
// Maps the timestamps of a device's input events (milliseconds on a clock of the display
// server's own, 32 bits that wrap) onto the engine clock. Delivery only ever delays an event, so
// the least "engine reading at arrival minus stamp" seen so far is the best estimate of the
// difference between the clocks; an event that looks far later than that (a server restarted,
// its clock set back, a main loop held up for long) starts the estimate afresh.
#include <cstdint>

namespace engine {
namespace desktop {

class EventClock {
  public:
    // The engine clock seconds at which an event stamped stampMs happened, given that it reached
    // the program at arrivalSeconds (engine clock): never after its arrival.
    double toEngine(uint32_t stampMs, double arrivalSeconds);

    // How much later than the estimate an event may arrive before the estimate starts afresh.
    static constexpr double kRestartAfter = 1.0;

  private:
    bool mKnown = false;
    uint32_t mLastStamp = 0;
    int64_t mUnwrappedMs = 0;
    double mOffset = 0;  // engine seconds minus the unwrapped stamp's seconds
};

}  // namespace desktop
}  // namespace engine
