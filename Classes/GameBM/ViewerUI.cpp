/*
 * Turns finger drags into a scroll speed and moves the music clock by it every frame, which is how
 * the chart is scrubbed. The constructor also sets up the background, the how-to picture and a
 * footer whose buttons leave the viewer or start a paid play. Only one instance may exist, and the
 * static pointer tells the deferred footer code whether it is still there.
 */
#include "Classes/GameBM/ViewerUI.h"

#include <algorithm>

#include "Classes/DDSystem/ddAudio.h"
#include "Classes/DDSystem/ddPlayLinks.h"
#include "Classes/DDSystem/ddScreen.h"
#include "Classes/DDSystem/ddSystem.h"
#include "Classes/DDSystem/ddView.h"
#include "Classes/DDSystem/diTouch.h"
#include "Classes/DDSystem/dvTexture.h"
#include "Classes/GameBM/BGImage.h"
#include "Classes/GameBM/PopUpTutorial.h"
#include "Classes/GameBM/Stage/S90GamePlay.h"
#include "Classes/GameBM/VazadeData.h"
#include "Classes/GameBM/bmVazade.h"
#include "Classes/data/UserData.h"

ViewerUI* ViewerUI::sThis = nullptr;

namespace {
constexpr float kHowToX = 160, kHowToY = 144;
constexpr unsigned kOpaqueWhite = 0xFFFFFFFFu;
constexpr float kHowToDepth = 0;
}  // namespace

ViewerUI::ViewerUI() : DSAction(DA_SYSTEM) {
    DD_ABORT_IF(sThis != nullptr, "duplicate");
    sThis = this;
    mRegion = new DTRegionRect(0, gScrTopY, 320, 480);
    // If the picture cannot be loaded, mHowTo stays null and the viewer works without it.
    if (DVTexture* howTo = DVTexture::newImageFile("preview_howto_img.png")) {
        mHowTo = new DVDTexRectPop(howTo, kHowToX, kHowToY, kOpaqueWhite, kHowToDepth, 0);
        howTo->release();
    }
    new BGImage("preview_main_bg.png");
    // The footer is a menu widget over the play screen, made once this frame is done.
    VazadeData* record = S90GamePlay::gpRecord();
    const int price = record ? record->vazade_coin_value : 0;
    // The value is added, so a cost counts as a negative number: 5 coins and -3 leave 2, and play
    // is allowed. The footer receives it negated, as 3.
    const bool canPlay = UserData::getCoin() + price >= 0;
    // The values are captured by copy because the constructor has returned by the time this runs;
    // the viewer may be gone by then too, hence the check.
    ddRunOnMainThread([canPlay, price] {
        if (!sThis) return;
        ddPlayLinks().showViewerFooter(canPlay, -price, [] { ddPlayLinks().endScreen(4); },
                                       [] { ddPlayLinks().beginPaidPlay([] { ddPlayLinks().endScreen(5); }); });
    });
}

ViewerUI::~ViewerUI() {
    DD_ABORT_IF(sThis != this, "disappear");
    sThis = nullptr;
    delete mRegion;
}

int ViewerUI::daAction() {
    const int finger = DITouch::ditRegionToFinger(*mRegion);
    if (finger < DIFingers::kCount) {
        if (mHowTo) {
            // Shrinks away and removes itself.
            mHowTo->mRate = -0.25f;
            mHowTo = nullptr;
        }
        const float y = gInputFinger(u32(finger)).current.y;
        // The first frame of a touch gives no speed, since mLastY still belongs to an earlier drag
        // and would make the chart leap. After that, 10 units of travel give about 0.057 seconds.
        mSpeed = mHeld ? (y - mLastY) * kFingerToSeconds : 0;
        mHeld = true;
        mLastY = y;
    } else {
        mHeld = false;
    }
    // A held finger sets the speed anew each frame, so the friction matters after release: about
    // 90 % is left after 100 frames.
    mSpeed *= kFriction;
    if (DDMusicPlayer* clock = DDMusicPlayer::sMU) {
        // A clock still before zero counts as zero, so scrolling starts from the chart's
        // beginning.
        const float now = std::max(clock->mTime, 0.0f);
        clock->muSeek(std::clamp(now + mSpeed, 0.0f, gVazadeTotalTimeSec + kEndMargin));
    }
    return 1;
}
