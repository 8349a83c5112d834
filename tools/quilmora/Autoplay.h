#pragma once
// The desktop play's autoplay: the player bot plays every note through the host's scripted input
// (or, with clicks, plays taps with real mouse clicks through the display server), and the
// loading view's start button is pressed once it is offered, the game over's end button once it
// has opened. On the calibration the bot presses as a device's delay makes a player late (on the
// music clock), and the panel's OK is pressed once every note of a round was measured.
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "support/PlayerBot.h"

namespace engine {
namespace desktop {
class DesktopHost;
}
}  // namespace engine

class DesktopAutoplay {
  public:
    DesktopAutoplay(engine::desktop::DesktopHost& host, bool clicks);

    // Before every frame.
    void beforeFrame();
    // Lifts the fingers and forgets the notes (the play was paused).
    void release();
    // A tap of the tool's own finger at a field point, over the coming frames (menus).
    void tapField(float x, float y);

  private:
    void pressStartButton();
    void pressCalibrationOK();

    engine::desktop::DesktopHost& mHost;
    bool mClicks;
    PlayerBot mBot;
    std::vector<BotTouch> mTouches;
    engine::Vec2 mLastPress;
    int64_t mOfferedAt = -1;
    bool mGameOverPressed = false;
    bool mCalibrationOKPressed = false;
};
