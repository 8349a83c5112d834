/*
 * Pauses the music and the stroke handler on construction, then lets a frame counter feed the menu
 * view its background and later its button, whose press starts the view's transition and leaves
 * the request for the end screen to the view's close callback.
 */
#include "Classes/GameBM/GameOver.h"

#include "Classes/DDSystem/RuraZizoredor.h"
#include "Classes/DDSystem/ddAudio.h"
#include "Classes/DDSystem/ddPlayLinks.h"
#include "Classes/DDSystem/ddSystem.h"
#include "Classes/Game/Menu/menuView.h"
#include "Classes/Game/btnReturn.h"

GameOver* GameOver::sThis = nullptr;

namespace {
MNdata sGameOverBackground[] = {{MN_PANEL, 160, 220, 0, 0, 0, DDColor(0xFFFFFFFFu), "game_over_pop_bg.png", nullptr}, {}};
MNdata sGameOverEnd[] = {
    {MN_BUTTON, 160, 300, 0, 0, 1, DDColor(0xFFFFFFFFu), "paused_pop_end_btn.png", game_over_callback}, {}};
}  // namespace

void game_over_callback(MNView* view) {
    view->onClose = [] {
        ddPlayLinks().endScreen(2);
    };
    view->mnvTransit();
}

GameOver::GameOver() : DSAction(DA_OVERLAY), DVDraw(DV_CARD_OVERLAY) {
    DD_ABORT_IF(sThis != nullptr, "duplicate");
    sThis = this;
    if (DDMusicPlayer::sMU) DDMusicPlayer::sMU->muPause();
    // The localized file names must be in the tables before daAction hands these to the view.
    sGameOverEnd[0].text = BGGetLocalTexFileName("paused_pop_end_btn.png");
    sGameOverBackground[0].text = BGGetLocalTexFileName("game_over_pop_bg.png");
    new MNView(nullptr);
    if (DDStroke::dsmThis) DDStroke::dsmThis->mPause = true;
}

GameOver::~GameOver() {
    DD_ABORT_IF(sThis != this, "disappear");
    sThis = nullptr;
}

int GameOver::daAction() {
    ++mCounter;
    // The counter meets each value once, so a table is appended at most once, and only if the view
    // exists on that frame.
    if (MNView::sThis && mCounter == 30) MNView::mnsAppendItemData(*MNView::sThis, sGameOverBackground);
    if (MNView::sThis && mCounter == 60) MNView::mnsAppendItemData(*MNView::sThis, sGameOverEnd);
    return 1;
}
