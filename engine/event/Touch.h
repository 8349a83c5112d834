#pragma once
// One finger on the screen. The dispatcher hands out the same Touch object from the finger's
// down to its up, so handlers may keep and compare touch pointers.
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {

class Touch : public Ref {
  public:
    static Touch* create(int id, const Vec2& locationInView, const Vec2& location);

    int getId() const { return mId; }
    // Design coordinates (origin bottom-left, y up).
    const Vec2& getLocation() const { return mLocation; }
    const Vec2& getPreviousLocation() const { return mPreviousLocation; }
    const Vec2& getStartLocation() const { return mStartLocation; }
    Vec2 getDelta() const { return mLocation - mPreviousLocation; }
    // Engine clock seconds (Clock::now) of the latest event of this finger.
    double getTime() const { return mTime; }
    void setTime(double time) { mTime = time; }
    // Frame pixels as the platform reported them (origin top-left, y down).
    const Vec2& getLocationInView() const { return mLocationInView; }
    const Vec2& getPreviousLocationInView() const { return mPreviousLocationInView; }
    const Vec2& getStartLocationInView() const { return mStartLocationInView; }

    // Moves the finger: the current location becomes the previous one.
    void moveTo(const Vec2& locationInView, const Vec2& location);

    bool init(int id, const Vec2& locationInView, const Vec2& location);

  private:
    int mId = 0;
    double mTime = 0;
    Vec2 mLocation, mPreviousLocation, mStartLocation;
    Vec2 mLocationInView, mPreviousLocationInView, mStartLocationInView;
};

}  // namespace engine
