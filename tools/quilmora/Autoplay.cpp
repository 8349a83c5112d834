/*
 * Plays the game on the desktop by feeding it input ahead of each frame. A frame's work first taps
 * whatever button is waiting, then asks the bot for the touches due by the next play time and
 * hands them to the host, either as touch events or as mouse clicks. Taps on buttons use a finger
 * number of their own, so they cannot lift or move a finger the bot is holding.
 */
#include "tools/quilmora/Autoplay.h"

#include <algorithm>

#include "Classes/DDSystem/RuraZizoredor.h"
#include "Classes/DDSystem/ddAudio.h"
#include "Classes/Game/ddGame.h"
#include "Classes/GameBM/CalibUI.h"
#include "Classes/GameBM/GameOver.h"
#include "Classes/GameBM/Stage/S96Calibration.h"
#include "engine/backends/desktop/DesktopHost.h"
#include "engine/core/Clock.h"
#include "engine/scene/Director.h"
#include "support/PlayButtons.h"

using engine::headless::InputEvent;

namespace {
// The tool's own finger, beside the bot's 0 to 3.
constexpr int kToolFinger = 4;
constexpr int kBotFingers = 4;
}  // namespace

// Clicks come from a single pointer, so the bot is then limited to one finger.
DesktopAutoplay::DesktopAutoplay(engine::desktop::DesktopHost& host, bool clicks)
    : mHost(host), mClicks(clicks), mBot(clicks ? 1 : kBotFingers) {}

void DesktopAutoplay::beforeFrame() {
    // Until both the stage and the music player exist there is nothing to play.
    if (!RuraZizoredor::ddmThis || !DDMusicPlayer::sMU) return;
    pressStartButton();
    pressCalibrationOK();
    // The flag lets one tap through, although the condition stays true on the frames that follow.
    if (GameOver::sThis && GameOver::sThis->mCounter >= kGameOverOpen && !mGameOverPressed) {
        mGameOverPressed = true;
        tapField(kGameOverEndX, kGameOverEndY);
    }
    // Planning stops during a pause, but the button checks above still run.
    if (DDStroke::dsmThis && DDStroke::dsmThis->mPause) return;
    const float next = gNextPlayTime();
    mTouches.clear();
    // Set anew on each planned frame, so it follows a change of stage.
    mBot.setLateOnMusicClock(RuraZizoredor::ddmThis->ddStage() == DS_STAGE_CALIBRATION);
    mBot.plan(next, mTouches);
    const engine::Size frame = engine::Director::getInstance()->getFrameSize();
    for (const BotTouch& t : mTouches) {
        InputEvent event = fieldInputEvent(t, mHost.getFrameCount() + 1, next, int(frame.width), int(frame.height));
        // The desktop delivers input by frame: the touch goes to the coming one, stamped with the
        // instant it is meant for (the coming frame's start, now, moved back by its offset).
        event.unit = InputEvent::TimeUnit::FRAME;
        event.time = mHost.getFrameCount() + 1;
        // Zero or negative: a touch planned after the next play time is stamped with the present
        // instant, not a future one.
        const double offset = std::min(0.0, double(t.playTime) - double(next));
        event.instantMs = std::max<int64_t>(0, mHost.millisecondOfRun(engine::Clock::current().now() + offset));
        if (!mClicks) {
            mHost.queueInput(event);
        } else if (t.kind != InputEvent::Kind::TOUCH_MOVE) {
            // Clicks can only press and lift: flicks and traces go unplayed.
            const bool press = t.kind == InputEvent::Kind::TOUCH_DOWN;
            if (press) mLastPress = event.point;
            // The lift reuses the point of the press, so a click ends where it began.
            const engine::Vec2 at = press ? event.point : mLastPress;
            mHost.simulateClick(int(at.x), int(at.y), press);
        }
    }
}

// Lifts all the bot's finger numbers, whether held or not, at a point far outside the frame, then
// clears the bot's own record to match.
void DesktopAutoplay::release() {
    const int64_t frame = mHost.getFrameCount() + 1;
    for (int f = 0; f < kBotFingers; ++f)
        mHost.queueInput(InputEvent::touch(InputEvent::Kind::TOUCH_UP, frame, f, engine::Vec2(-1000, -1000)));
    mBot.forget();
}

void DesktopAutoplay::tapField(float x, float y) {
    const engine::Size frame = engine::Director::getInstance()->getFrameSize();
    // From field units to frame pixels: an x of gTouchWofs + gScrW / 2 lands at half the frame's
    // width.
    const engine::Vec2 at((x - gTouchWofs) * frame.width / gScrW, (y - gTouchHofs) * frame.height / gScrH);
    const int64_t next = mHost.getFrameCount() + 1;
    mHost.queueInput(InputEvent::touch(InputEvent::Kind::TOUCH_DOWN, next, kToolFinger, at));
    // The lift comes two frames after the press, so the finger is seen held down in between.
    mHost.queueInput(InputEvent::touch(InputEvent::Kind::TOUCH_UP, next + 2, kToolFinger, at));
}

void DesktopAutoplay::pressCalibrationOK() {
    // Waits until at least kNoteCount hits are in, and the flag keeps it to one tap.
    if (mCalibrationOKPressed || !CalibUI::sThis || CalibUI::sThis->hitCount() < S96Calibration::kNoteCount) return;
    mCalibrationOKPressed = true;
    tapField(160, gScrTopY + gScrH - 40);
}

void DesktopAutoplay::pressStartButton() {
    if (!gLoadingStartOffered()) return;
    const int64_t frame = mHost.getFrameCount();
    // A negative value means the button has not been offered before. Were the slide 30 frames and
    // the offer first seen at frame 100, the presses would go out at frames 129, 159 and so on.
    if (mOfferedAt < 0) mOfferedAt = frame;
    // Pressed once the pop-up has slid in, and again at that interval should a press not reach it.
    if ((frame - mOfferedAt) % kLoadingSlideFrames != kLoadingSlideFrames - 1) return;
    const engine::Size size = engine::Director::getInstance()->getFrameSize();
    // This button's place is given as a share of the frame, not in field units, so tapField does
    // not fit here.
    const engine::Vec2 at(kLoadingButtonX * size.width, kLoadingButtonY * size.height);
    mHost.queueInput(InputEvent::touch(InputEvent::Kind::TOUCH_DOWN, frame + 1, kToolFinger, at));
    mHost.queueInput(InputEvent::touch(InputEvent::Kind::TOUCH_UP, frame + 3, kToolFinger, at));
}
