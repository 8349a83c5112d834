#include "engine/backends/desktop/EventClock.h"

namespace engine {
namespace desktop {

double EventClock::toEngine(uint32_t stampMs, double arrivalSeconds) {
    if (!mKnown) {
        mKnown = true;
        mLastStamp = stampMs;
        mUnwrappedMs = stampMs;
        mOffset = arrivalSeconds - double(stampMs) / 1000.0;
        return arrivalSeconds;
    }
    // Stamps move on by the signed 32-bit difference, which carries them across the wrap.
    mUnwrappedMs += int32_t(stampMs - mLastStamp);
    mLastStamp = stampMs;
    const double stamp = double(mUnwrappedMs) / 1000.0;
    const double lateness = arrivalSeconds - stamp;
    if (lateness < mOffset || lateness - mOffset > kRestartAfter) mOffset = lateness;
    return stamp + mOffset;
}

}  // namespace desktop
}  // namespace engine
