/*
 * Pauses and resumes the running stage together with its music clock, and drives the pause menu. A
 * touch on the button's region sets the stage's pause flag and builds a menu view from static
 * records. The menu actions are static functions that reach the button through sThis; they either
 * start the resume countdown, shift the clock's offset or end the screen. The offset text is a
 * separate item tracked by sAdjustItem, which is cleared before a view closes.
 */
#include "Classes/Game/btnReturn.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Classes/DDSystem/RuraZizoredor.h"
#include "Classes/DDSystem/ddAudio.h"
#include "Classes/DDSystem/ddPlayLinks.h"
#include "Classes/DDSystem/ddSystem.h"
#include "Classes/DDSystem/ddUtility.h"
#include "Classes/DDSystem/diTouch.h"
#include "Classes/Game/Menu/menuView.h"
#include "Classes/Game/ddGame.h"
#include "Classes/data/GameSetting.h"
#include "engine/core/FileUtils.h"

BTNReturn* BTNReturn::sThis = nullptr;

std::string BGGetLocalTexFileName(const std::string& name) {
    const std::string locale = ddGetLocal();
    static const char* const kLocales[] = {"ja", "de", "fr", "it", "es"};
    if (std::find(std::begin(kLocales), std::end(kLocales), locale) == std::end(kLocales)) return name;
    const std::size_t dot = name.rfind('.');
    // The locale goes before the last dot: with "ja", "paused_pop_bg.png" becomes
    // "paused_pop_bg_ja.png". Without a dot it is appended.
    const std::string local = dot == std::string::npos ? name + "_" + locale
                                                       : name.substr(0, dot) + "_" + locale + name.substr(dot);
    return engine::FileUtils::getInstance().isFileExist(local) ? local : name;
}

namespace {
constexpr DDColor kWhite(0xFFFFFFFFu);
// Menu items in field coordinates round the centre of the field.
enum { kItemBackground, kItemContinue, kItemEnd, kItemMinus, kItemPlus, kItemMinusText, kItemPlusText, kItemEnd0 };
// The order must match the enum above, whose values index this array. The records are static
// because menu items keep references to them.
MNdata sPauseMenu[] = {
    {MN_PANEL, 160, 240, 0, 0, 0, kWhite, "paused_pop_bg.png", nullptr},
    {MN_BUTTON, 160, 236, 0, 0, 1, kWhite, "paused_pop_continue_btn.png", BTNReturn::mnResume},
    {MN_BUTTON, 160, 300, 0, 0, 1, kWhite, "paused_pop_end_btn.png", BTNReturn::mnReturn},
    {MN_REPEAT_BUTTON, 96, 176, 36, 36, 1, DDColor(0xFFFFFF40u), "paused_pop_minus_btn.png", BTNReturn::mnMinus},
    {MN_REPEAT_BUTTON, 224, 176, 36, 36, 1, DDColor(0xFFFFFF40u), "paused_pop_plus_btn.png", BTNReturn::mnPlus},
    {MN_TEXT, 96, 176, 36, 36, 28, kWhite, "-", nullptr},
    {MN_TEXT, 224, 176, 36, 36, 28, kWhite, "+", nullptr},
    {},
};
// The adjustment text, rebuilt whenever the offset changes.
MNdata sAdjustText[] = {{MN_TEXT, 160, 176, 80, 36, 24, kWhite, "+0", nullptr}, {}};
// Must not outlive the item it points to, because bpSetupMenuAdjust deletes through it.
MNItem* sAdjustItem = nullptr;

bool stagePaused() {
    return DDStroke::dsmThis && DDStroke::dsmThis->mPause;
}
}  // namespace

BTNReturn::BTNReturn(DS_STAGE stage, float x, float y, float w, float h) : DSAction(DA_OVERLAY), mStage(stage) {
    DD_ABORT_IF(sThis != nullptr, "duplicate");
    sThis = this;
    mRegion = (new DTRegionRect(x, y + gScrTopY, w, h))->dtrSlot();
    // Rewrites the shared records, so it has to happen before openMenu builds items from them.
    for (int i : {int(kItemBackground), int(kItemContinue), int(kItemEnd)}) {
        sPauseMenu[i].text = BGGetLocalTexFileName(sPauseMenu[i].text);
    }
    // The setting is in milliseconds and the clock takes seconds: 250 becomes 0.25.
    if (DDMusicPlayer::sMU) DDMusicPlayer::sMU->mCalibration = float(gCalibrate()) * 0.001f;
    sAdjustItem = nullptr;
}

BTNReturn::~BTNReturn() {
    DTRegion::dtrsRemove(mRegion);
    DD_ABORT_IF(sThis != this, "disappear");
    sThis = nullptr;
}

int BTNReturn::daAction() {
    if (!stagePaused()) {
        // The region's slot number is its bit in the input mask, so slot 3 tests bit value 8.
        if (gInputOffUp() & (u32(1) << mRegion)) bpSetPause();
        return 1;
    }
    // Zero means no resume is pending, so the stage stays paused until continue is tapped.
    if (mCountdown > 0) {
        --mCountdown;
        if (mCountdown == 0 && !MNView::sThis) {
            DDStroke::dsmThis->mPause = false;
            if (DDMusicPlayer::sMU) DDMusicPlayer::sMU->muPlay();
        } else if (mCountdown == 0) {
            mCountdown = 1;  // the menu is still closing: resume once it is gone
        }
    }
    return 1;
}

void BTNReturn::bpSetPause() {
    if (stagePaused() || !DDStroke::dsmThis) return;
    DDStroke::dsmThis->mPause = true;
    mCountdown = 0;
    if (DDMusicPlayer::sMU) DDMusicPlayer::sMU->muPause();
    if (mHaveAdjust) openMenu();
    // The notes draw their paused positions once more.
    DSAction::daActionProcess(DA_NOTE);
}

void BTNReturn::openMenu() {
    new MNView(sPauseMenu);
    // An item of an earlier menu is no longer ours to delete. The new view must already exist
    // here, since the adjustment text is attached to MNView::sThis.
    sAdjustItem = nullptr;
    bpSetupMenuAdjust(DDMusicPlayer::sMU ? DDMusicPlayer::sMU->mCalibration : 0.0f);
}

void BTNReturn::bpSetResume() {
    mCountdown = kResumeFrames;
}

void BTNReturn::bpSetupMenuAdjust(float offset) {
    if (!MNView::sThis) return;
    char text[16];
    // Shows the offset in whole frames with its sign: 0.05 s times 60 gives "+3".
    std::snprintf(text, sizeof(text), "%+2.0f", double(offset * 60.0f));
    // The old item goes first because it reads the record whose text changes next. The new one
    // opens at once, so repeated steps don't replay the animation.
    delete sAdjustItem;
    sAdjustText[0].text = text;
    sAdjustItem = new MNItem(*MNView::sThis, sAdjustText[0]);
    sAdjustItem->mniFull();
}

void BTNReturn::stepOffset(float delta) {
    DDMusicPlayer* clock = DDMusicPlayer::sMU;
    if (!clock) return;
    // The limit of 0.75 s equals 45 frames either way.
    clock->mCalibration = std::clamp(clock->mCalibration + delta, -kOffsetLimit, kOffsetLimit);
    bpSetupMenuAdjust(clock->mCalibration);
}

void BTNReturn::mnResume(MNView* view) {
    sAdjustItem = nullptr;
    // The countdown starts with the tap and overlaps the closing animation; daAction holds it at 1
    // if the view is still there.
    view->mnvTransit();
    if (sThis) sThis->bpSetResume();
}

void BTNReturn::mnMinus(MNView*) {
    if (sThis) sThis->stepOffset(-kOffsetStep);
}

void BTNReturn::mnPlus(MNView*) {
    if (sThis) sThis->stepOffset(kOffsetStep);
}

void BTNReturn::mnReturn(MNView* view) {
    if (sThis && sThis->mHaveAdjust && DDMusicPlayer::sMU) {
        // Rounds to whole milliseconds: one frame, 0.01667 s, is stored as 17 and shows as "+1"
        // when loaded again. An unchanged value is neither saved nor sent.
        const int milliseconds = int(std::lround(DDMusicPlayer::sMU->mCalibration * 1000.0f));
        if (milliseconds != GameSetting::getCalibrate()) {
            GameSetting::setCalibrate(milliseconds);
            // The service keeps the player's timing too.
            ddPlayLinks().sendCalibration(milliseconds);
        }
    }
    sAdjustItem = nullptr;
    // Ending the screen waits until the view has closed. No countdown is started, so the stage
    // stays paused meanwhile.
    view->onClose = [] {
        ddPlayLinks().endScreen(3);
    };
    view->mnvTransit();
}
