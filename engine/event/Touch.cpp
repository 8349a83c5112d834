/*
 * Records where a finger is, was and started, in design and view coordinates side by side.
 */
#include "engine/event/Touch.h"

namespace engine {

Touch* Touch::create(int id, const Vec2& locationInView, const Vec2& location) {
    return createAutoreleased<Touch>(id, locationInView, location);
}

bool Touch::init(int id, const Vec2& locationInView, const Vec2& location) {
    mId = id;
    // With all three points equal, getDelta() is zero until the first moveTo().
    mLocation = mPreviousLocation = mStartLocation = location;
    mLocationInView = mPreviousLocationInView = mStartLocationInView = locationInView;
    return true;
}

void Touch::moveTo(const Vec2& locationInView, const Vec2& location) {
    // Saved before the overwrite below, which getDelta() depends on.
    mPreviousLocation = mLocation;
    mPreviousLocationInView = mLocationInView;
    mLocation = location;
    mLocationInView = locationInView;
}

}  // namespace engine
