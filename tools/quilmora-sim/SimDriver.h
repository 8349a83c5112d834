#pragma once
// What quilmora-sim does before each frame of a run: the player bot's touches, and the presses a
// player makes besides the notes (the loading screen's start button, the pause menu at chosen
// times, the game over's end button, the chart viewer's flings and back button). Everything goes to the host as engine input events, so the
// host's journal records a run that --input replays exactly; a replay makes no presses of its own.
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/backends/headless/HeadlessHost.h"
#include "support/PlayerBot.h"
#include "tools/quilmora-sim/SimOptions.h"

class SimDriver {
  public:
    SimDriver(const SimOptions& options, engine::headless::HeadlessHost& host);
    void beforeFrame();

  private:
    // A tap of the tool's own finger at a field point / at a share of the frame.
    void tapField(float x, float y);
    void tapFrame(float shareX, float shareY);
    void tapPixel(const engine::Vec2& at);
    void touchField(engine::headless::InputEvent::Kind kind, float x, float y);
    void startButton();
    void calibrationOK();
    // The chart viewer: flings down the field until the chart's end shows, then presses back.
    void viewerTour();
    void menus(float next);

    const SimOptions& mO;
    engine::headless::HeadlessHost& mHost;
    std::optional<PlayerBot> mBot;
    std::vector<BotTouch> mBotTouches;
    bool mOwnPresses;
    // The frame the loading screen's start button was first offered in, and whether it was pressed.
    int64_t mOfferedAt = -1;
    bool mStarted = false;
    bool mOKPressed = false;
    // The frame the viewer was first seen in, the frame of the current fling's touch-down (-1:
    // none) and whether back was pressed.
    int64_t mViewerSeen = -1, mFlingAt = -1;
    bool mBackPressed = false;
    bool mPaused = false, mQuit = false, mGameOverPressed = false;
    int64_t mMenuFrame = 0;
    float mMenuChoiceY = 0;
};
