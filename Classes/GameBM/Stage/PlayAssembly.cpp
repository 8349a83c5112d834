/*
 * Sets up and takes down what a play needs around its score: note pictures in the shared table,
 * effect launchers and number fonts. The four functions do not call each other, and the two that
 * handle pictures do nothing while no table exists.
 */
#include "Classes/GameBM/Stage/PlayAssembly.h"

#include "Classes/DDSystem/ddFont.h"
#include "Classes/DDSystem/dvTexture.h"
#include "Classes/Game/Effect/effOXLauncher.h"

namespace {
struct NotePicture {
    DDRC_TEX slot;
    const char* file;
};
const NotePicture kNotePictures[] = {
    {TEX_BASE_LINE, "new_bar_img1010.png"}, {TEX_NOTE_TAP, "tap.png"},
    {TEX_NOTE_FLICK, "flick.png"},          {TEX_NOTE_TRACE, "trace.png"},
    {TEX_NOTE_TRACE_HEAD, "trace_h.png"},   {TEX_NOTE_FAST, "fast.png"},
    {TEX_NOTE_FREEZE, "freeze.png"},        {TEX_NOTE_CALIBRATION, "calibration_note.png"},
};
// A slot the play frees besides the note pictures, and the last one it frees.
constexpr DDRC_TEX kPlayFreedSlot = 5, kLastPlaySlot = 30;
}  // namespace

void gpAppendNotePictures() {
    DDResourceCommon* table = DDResourceCommon::sThis;
    if (!table) return;
    for (const NotePicture& p : kNotePictures) table->rcTexAppend(p.slot, DVTexture::newImageFile(p.file));
}

void gpRemoveNotePictures() {
    DDResourceCommon* table = DDResourceCommon::sThis;
    if (!table) return;
    table->rcTexRemove(kPlayFreedSlot);
    // Runs one slot past the last note picture at 29, so the play's last slot, 30, is freed too.
    for (DDRC_TEX slot = TEX_NOTE_TAP; slot <= kLastPlaySlot; ++slot) table->rcTexRemove(slot);
}

void gpLaunchEffects(int skin) {
    // Comes first so that the launchers made below go into the fresh list.
    EOXLauncher::gInitial();
    if (skin == kSkinSimple) {
        new EOXLaunchSimple();
        new EOXLaunchMiss();
        return;
    }
    new EOXLaunchBubble(3);
    new EOXLaunchNeonO();
    new EOXLaunchTone(0.6f);
    new EOXLaunchMiss();
    new EOXLaunchSpark();
}

void gpCreateScoreFonts() {
    for (FONTS f = 0; f < FONTS_MAX; ++f) new DDFont(f);
}
