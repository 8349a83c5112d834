#pragma once
// What quilmora-sim does before each frame of a run: the player bot's touches, and the presses a
// player makes besides the notes (the loading screen's start button, the pause menu at chosen
// times, the game over's end button). Everything goes to the host as engine input events, so the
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
    void startButton();
    void calibrationOK();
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
    bool mPaused = false, mQuit = false, mGameOverPressed = false;
    int64_t mMenuFrame = 0;
    float mMenuChoiceY = 0;
};
