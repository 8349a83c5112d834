#pragma once
// The chart viewer's controls: a drag over the field scrubs the chart (the notes follow the finger,
// and a released fling keeps going, slowing by 0.1 % a frame), a how-to picture until the first
// touch, the background picture, and the footer with its back and play buttons.
#include "Classes/DDSystem/dsAction.h"

class DTRegionRect;
class DVDTexRectPop;

class ViewerUI : public DSAction {
  public:
    // Chart seconds per frame for one field unit per frame of finger travel: the note speed at
    // hi-speed 0, so the notes stay under the finger.
    static constexpr float kFingerToSeconds = 1.0f / 174.54546f;
    static constexpr float kFriction = 0.999f;
    // How far past the chart's end the viewer may scroll.
    static constexpr float kEndMargin = 0.2f;

    ViewerUI();
    ~ViewerUI() override;
    // Follows the finger, then moves the clock by the scroll speed, kept within the chart.
    int daAction() override;

    float scrollSpeed() const { return mSpeed; }
    bool showsHowTo() const { return mHowTo != nullptr; }

    static ViewerUI* sThis;

  private:
    DTRegionRect* mRegion = nullptr;
    float mSpeed = 0;
    DVDTexRectPop* mHowTo = nullptr;
    // The finger's field height in the previous frame, while one is held on the field.
    bool mHeld = false;
    float mLastY = 0;
};
