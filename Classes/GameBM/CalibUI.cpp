/*
 * Turns judged presses, button steps or the saved setting into one timing offset and applies it.
 * The three paths meet in adjust, which clamps the value, hands it to the music player and the
 * base line, and rebuilds the number on the panel. Measuring and stepping exclude each other: step
 * clears mMeasuring, after which measure returns at once. The value reaches the settings when OK
 * is pressed; until then it lives in mOffset and the running stage.
 */
#include "Classes/GameBM/CalibUI.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

#include "Classes/DDSystem/ddAudio.h"
#include "Classes/DDSystem/ddPlayLinks.h"
#include "Classes/DDSystem/ddScreen.h"
#include "Classes/DDSystem/ddSystem.h"
#include "Classes/Game/Menu/menuView.h"
#include "Classes/Game/btnReturn.h"
#include "Classes/Game/ddGame.h"
#include "Classes/GameBM/GameBm.h"
#include "Classes/GameBM/bmBaseLine.h"
#include "Classes/data/GameConfig.h"
#include "Classes/data/GameSetting.h"

CalibUI* CalibUI::sThis = nullptr;

namespace {
constexpr DDColor kWhite(0xFFFFFFFFu);
constexpr DDColor kStepBoard(0xFFFFFF40u);
// The panel's rows, measured up from the bottom of the screen.
constexpr float kBackgroundUp = 56, kOffsetUp = 136, kOKUp = 40;
constexpr float kStepX = 70;

MNdata item(int kind, float x, float width, float height, float size, DDColor color, const char* text,
            std::function<void(MNView*)> action = {}) {
    MNdata d;
    d.kind = kind;
    d.x = x;
    d.width = width;
    d.height = height;
    d.size = size;
    d.color = color;
    d.text = text;
    d.action = std::move(action);
    return d;
}

// The records outlive their items (items read them every frame); heights are set when the panel
// is built, for the screen of the moment.
MNdata sCalibMenu[] = {
    item(8, 160, 0, 0, 0, kWhite, "calibration_bg.png"),
    item(6, 160 - kStepX, 36, 36, 1, kStepBoard, "paused_pop_minus_btn.png", CalibUI::mnMinus),
    item(6, 160 + kStepX, 36, 36, 1, kStepBoard, "paused_pop_plus_btn.png", CalibUI::mnPlus),
    item(4, 160 - kStepX, 36, 36, 28, kWhite, "-"),
    item(4, 160 + kStepX, 36, 36, 28, kWhite, "+"),
    item(5, 160, 0, 0, 1, kWhite, "calibration_ok_btn.png", CalibUI::mnOK),
    MNdata(),
};
// Indices into sCalibMenu, which layOut uses to set heights and file names, so their order has to
// follow the table's.
enum { kItemBackground, kItemMinus, kItemPlus, kItemMinusText, kItemPlusText, kItemOK };
MNdata sOffsetText[] = {item(4, 160, 80, 36, 24, kWhite, "+0"), MNdata()};
MNItem* sOffsetItem = nullptr;

void layOut() {
    // With gScrTopY 0 and gScrH 480 the background lands at y 424, the offset row at 344 and OK at
    // 440.
    const float bottom = gScrTopY + gScrH;
    sCalibMenu[kItemBackground].y = bottom - kBackgroundUp;
    for (int i : {int(kItemMinus), int(kItemPlus), int(kItemMinusText), int(kItemPlusText)}) sCalibMenu[i].y = bottom - kOffsetUp;
    sCalibMenu[kItemOK].y = bottom - kOKUp;
    sOffsetText[0].y = bottom - kOffsetUp;
    for (int i : {int(kItemBackground), int(kItemOK)}) sCalibMenu[i].text = BGGetLocalTexFileName(sCalibMenu[i].text);
}
}  // namespace

std::string gCalibVID() {
    return GameConfig::getString("calibration_video_id", "QUILMORA_CALIBRATION_VIDEO", "quilmora-calibration");
}

std::string CalibUI::offsetText(float offset) {
    char text[16];
    // An offset of 0.05 s gives +3, and the limit of 0.75 s gives +45.
    std::snprintf(text, sizeof(text), "%+2.0f", double(offset * 60.0f));
    return text;
}

CalibUI::CalibUI() : DSAction(DA_OVERLAY) {
    DD_ABORT_IF(sThis != nullptr, "duplicate");
    sThis = this;
    layOut();
    // The view has to be made before adjust runs, since adjust returns without making the number
    // when MNView::sThis is null. The item pointer is cleared in between because adjust deletes
    // what it points at.
    new MNView(sCalibMenu);
    sOffsetItem = nullptr;
    adjust(float(GameSetting::getCalibrate()) * 0.001f);
}

CalibUI::~CalibUI() {
    DD_ABORT_IF(sThis != this, "disappear");
    sThis = nullptr;
    sOffsetItem = nullptr;
}

int CalibUI::daAction() {
    return 1;
}

void CalibUI::adjust(float offset) {
    mOffset = std::clamp(offset, -kOffsetLimit, kOffsetLimit);
    if (DDMusicPlayer::sMU) DDMusicPlayer::sMU->mCalibration = mOffset;
    // The shift is the distance covered at the stage's speed in mOffset seconds, or 0 without a
    // stage.
    if (BMBaseLine::sThis) BMBaseLine::sThis->blSetOffsetShift(mOffset * (GameBm::sThis ? GameBm::sThis->mSpeed : 0));
    if (!MNView::sThis) return;
    delete sOffsetItem;
    sOffsetText[0].text = offsetText(mOffset);
    sOffsetItem = new MNItem(*MNView::sThis, sOffsetText[0]);
    sOffsetItem->mniFull();
}

void CalibUI::measure(float dt) {
    if (!mMeasuring) return;
    // On the music clock the press was dt minus the offset it was judged with off its note.
    mErrors.push_back(dt - mOffset);
    // With the offset at 0, a press with dt 0.05 stores 0.05 and sets the offset to -0.05. If the
    // next press has dt 0, it stores 0 + 0.05 again, so the mean and the offset hold still.
    const float mean = std::accumulate(mErrors.begin(), mErrors.end(), 0.0f) / float(mErrors.size());
    adjust(-mean);
}

void CalibUI::step(float delta) {
    mMeasuring = false;
    adjust(mOffset + delta);
}

void CalibUI::mnMinus(MNView*) {
    if (sThis) sThis->step(-kOffsetStep);
}

void CalibUI::mnPlus(MNView*) {
    if (sThis) sThis->step(kOffsetStep);
}

void CalibUI::mnOK(MNView* view) {
    if (sThis) {
        // Compared in the setting's whole milliseconds, so an offset that still rounds to the
        // saved value is neither stored nor sent.
        const int milliseconds = int(std::lround(sThis->mOffset * 1000.0f));
        if (milliseconds != GameSetting::getCalibrate()) {
            GameSetting::setCalibrate(milliseconds);
            // The service keeps the player's timing too; nothing waits for its answer.
            ddPlayLinks().sendCalibration(milliseconds);
        }
    }
    sOffsetItem = nullptr;
    // Set before mnvTransit, so that the handler is in place when the view closes.
    view->onClose = [] {
        GameBm::bmFadeOutMusic();
        ddPlayLinks().endScreen(5);
    };
    view->mnvTransit();
}
