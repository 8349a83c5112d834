#include "tools/quilmora-sim/SimDriver.h"

#include <algorithm>

#include "Classes/DDSystem/RuraZizoredor.h"
#include "Classes/DDSystem/ddAudio.h"
#include "Classes/Game/ddGame.h"
#include "Classes/GameBM/CalibUI.h"
#include "Classes/GameBM/GameOver.h"
#include "Classes/GameBM/Stage/S96Calibration.h"
#include "Classes/GameBM/ViewerUI.h"
#include "Classes/GameBM/bmVazade.h"
#include "Classes/ui/ContextLayer.h"
#include "Classes/ui/ViewerFooterNode.h"
#include "movie/Movie.h"
#include "support/PlayButtons.h"

using engine::headless::InputEvent;

namespace {
// The tool's own finger; the bot plays with 0-3.
constexpr int kToolFinger = 4;
constexpr int kBotFingers = 4;
// The viewer: frames for the footer to slide in, and a fling of kFlingFrames frames of kFlingStep
// field units each from kFlingTop down, made again once the drift has slowed below kReflingSpeed
// (chart seconds a frame).
constexpr int64_t kViewerSettleFrames = 60;
constexpr int64_t kFlingFrames = 20;
constexpr float kFlingTop = 120, kFlingStep = 6, kReflingSpeed = 0.01f;
// The footer's buttons in its movie (1080 wide, 200 high, y down): back alone, back beside play.
constexpr float kFooterWidth = 1080, kFooterButtonUp = 200 - 104, kBackAloneX = 540, kBackBesidePlayX = 290;

ViewerFooterNode* viewerFooter() {
    ContextLayer* layer = ContextLayer::sContextLayer;
    if (!layer) return nullptr;
    for (engine::Node* child : layer->getChildren())
        if (auto* footer = dynamic_cast<ViewerFooterNode*>(child)) return footer;
    return nullptr;
}
}  // namespace

SimDriver::SimDriver(const SimOptions& o, engine::headless::HeadlessHost& host)
    : mO(o), mHost(host), mOwnPresses(o.input.empty() || o.stage == DS_STAGE_RECORD) {
    if (o.autoplay == "none") return;
    float late = o.autoplay == "great" ? 0.05f : o.autoplay == "good" ? 0.15f : 0.0f;
    late += float(o.autoplayOffsetMs) * 0.001f;
    mBot.emplace(kBotFingers, late);
    // Calibration measures how late the player is on the music clock: the bot's lateness stays
    // there however the measured offset moves the play time.
    mBot->setLateOnMusicClock(o.stage == DS_STAGE_CALIBRATION);
}

void SimDriver::tapPixel(const engine::Vec2& at) {
    const int64_t next = mHost.getFrameCount() + 1;
    mHost.queueInput(InputEvent::touch(InputEvent::Kind::TOUCH_DOWN, next, kToolFinger, at));
    mHost.queueInput(InputEvent::touch(InputEvent::Kind::TOUCH_UP, next + 2, kToolFinger, at));
}

void SimDriver::touchField(InputEvent::Kind kind, float x, float y) {
    const engine::Vec2 at((x - gTouchWofs) * float(mO.width) / gScrW, (y - gTouchHofs) * float(mO.height) / gScrH);
    mHost.queueInput(InputEvent::touch(kind, mHost.getFrameCount() + 1, kToolFinger, at));
}

void SimDriver::tapField(float x, float y) {
    tapPixel(engine::Vec2((x - gTouchWofs) * float(mO.width) / gScrW, (y - gTouchHofs) * float(mO.height) / gScrH));
}

void SimDriver::tapFrame(float shareX, float shareY) {
    tapPixel(engine::Vec2(shareX * float(mO.width), shareY * float(mO.height)));
}

void SimDriver::beforeFrame() {
    if (!RuraZizoredor::ddmThis || !DDMusicPlayer::sMU) return;
    const float next = gNextPlayTime();
    if (mOwnPresses) {
        startButton();
        calibrationOK();
        viewerTour();
        menus(next);
    }
    if (mBot && !(DDStroke::dsmThis && DDStroke::dsmThis->mPause)) {
        mBotTouches.clear();
        mBot->plan(next, mBotTouches);
        for (const BotTouch& t : mBotTouches)
            mHost.queueInput(fieldInputEvent(t, mHost.getFrameCount() + 1, next, mO.width, mO.height));
    }
}

void SimDriver::calibrationOK() {
    // One round of the calibration chart measured, the panel's OK keeps the offset and ends the run.
    if (mOKPressed || !CalibUI::sThis || CalibUI::sThis->hitCount() < S96Calibration::kNoteCount) return;
    mOKPressed = true;
    tapField(160, gScrTopY + gScrH - 40);
}

void SimDriver::viewerTour() {
    ViewerUI* viewer = ViewerUI::sThis;
    if (!viewer || mBackPressed) return;
    const int64_t frame = mHost.getFrameCount();
    if (mViewerSeen < 0) mViewerSeen = frame;
    if (frame - mViewerSeen < kViewerSettleFrames) return;
    if (mFlingAt >= 0) {
        const int64_t step = frame - mFlingAt;
        const float y = kFlingTop + float(std::min(step, kFlingFrames)) * kFlingStep;
        touchField(step < kFlingFrames ? InputEvent::Kind::TOUCH_MOVE : InputEvent::Kind::TOUCH_UP, 160, y);
        if (step >= kFlingFrames) mFlingAt = -1;
        return;
    }
    const float end = gVazadeTotalTimeSec + ViewerUI::kEndMargin;
    if (DDMusicPlayer::sMU->mTime < end - 0.001f) {
        if (viewer->scrollSpeed() < kReflingSpeed) {
            mFlingAt = frame;
            touchField(InputEvent::Kind::TOUCH_DOWN, 160, kFlingTop);
        }
        return;
    }
    // The end shows: back, beside the play button when the footer offers one.
    ViewerFooterNode* footer = viewerFooter();
    if (!footer) return;
    mBackPressed = true;
    const bool alone = footer->getRootMovie()->getCurrentLabel() == "back";
    const float scale = float(mO.width) / kFooterWidth;
    tapPixel(engine::Vec2((alone ? kBackAloneX : kBackBesidePlayX) * scale, float(mO.height) - kFooterButtonUp * scale));
}

void SimDriver::startButton() {
    if (!gLoadingStartOffered()) return;
    const int64_t frame = mHost.getFrameCount();
    if (mOfferedAt < 0) mOfferedAt = frame;
    // Pressed once the pop-up has slid in; pressed again should the first press not have reached it.
    const int64_t waited = frame - mOfferedAt;
    if (waited >= kLoadingSlideFrames && (!mStarted || waited % kLoadingSlideFrames == 0)) {
        mStarted = true;
        tapFrame(kLoadingButtonX, kLoadingButtonY);
    }
}

void SimDriver::menus(float next) {
    const int ms = int(next * 1000);
    const FieldPoint pause = gPauseButtonPoint();
    if (mO.pauseAtMs >= 0 && !mPaused && ms >= mO.pauseAtMs) {
        mPaused = true;
        mMenuFrame = mHost.getFrameCount() + kMenuOpenFrames;
        mMenuChoiceY = kMenuContinueY;
        tapField(pause.x, pause.y);
    }
    if (mO.quitAtMs >= 0 && !mQuit && ms >= mO.quitAtMs) {
        mQuit = true;
        mMenuFrame = mHost.getFrameCount() + kMenuOpenFrames;
        mMenuChoiceY = kMenuEndY;
        tapField(pause.x, pause.y);
    }
    if (mMenuFrame > 0 && mHost.getFrameCount() >= mMenuFrame) {
        mMenuFrame = 0;
        tapField(kMenuX, mMenuChoiceY);
    }
    if (GameOver::sThis && GameOver::sThis->mCounter >= kGameOverOpen && !mGameOverPressed) {
        mGameOverPressed = true;
        tapField(kGameOverEndX, kGameOverEndY);
    }
}
