/*
 * Fills and empties the one texture table that play objects read through ddTex. ddResourceInitial
 * registers the table in sThis, nulls the slots and loads the pictures by bare file name, the
 * folders being supplied by ddResourceAddSearchPaths. After that a slot changes only through
 * rcTexAppend and rcTexRemove, which swap the pointer first and release the previous texture
 * afterwards. Both ddResourceDispose and the destructor release the slots, but only
 * ddResourceDispose also empties the engine's cache.
 */
#include "Classes/DDSystem/ddResourceCommon.h"

#include "Classes/DDSystem/ddSystem.h"
#include "Classes/platform/SystemInfo.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/render/Texture2D.h"

DDResourceCommon* DDResourceCommon::sThis = nullptr;

namespace {
struct SlotFile {
    DDRC_TEX slot;
    const char* file;
};

// Slots without a row here, such as 0 and 4 to 6, stay null after ddResourceInitial until other
// code appends to them. The line position icons take seven slots in a row, so position 6 is 64 + 6
// = 70, just below DDRC_TEX_SCALE at 71.
const SlotFile kCommonPictures[] = {
    {DDRC_TEX_DIFFUSE, "diffuse.png"},
    {DDRC_TEX_PARTICLE, "particle.png"},
    {DDRC_TEX_BOX, "box.png"},
    {DDRC_TEX_GAUGE_FRAME, "gauge_base_bg.png"},
    {DDRC_TEX_GAUGE_FILL, "gauge_color.png"},
    {DDRC_TEX_GAUGE_TIP, "gage_light.png"},
    {DDRC_TEX_CLOCK_OFF, "time_gauge_off.png"},
    {DDRC_TEX_CLOCK_ON, "time_gauge_on.png"},
    {DDRC_TEX_EVAL_MISS, "play_miss.png"},
    {DDRC_TEX_EVAL_GOOD, "play_good.png"},
    {DDRC_TEX_EVAL_GREAT, "play_great.png"},
    {DDRC_TEX_EVAL_PERFECT, "play_perfect.png"},
    {DDRC_TEX_COMBO, "combo.png"},
    {DDRC_TEX_COMBO_FEVER1, "combo_fever01.png"},
    {DDRC_TEX_COMBO_FEVER2, "combo_fever02.png"},
    {DDRC_TEX_COMBO_FEVER3, "combo_fever03.png"},
    {DDRC_TEX_FEVER1_EFFECT, "game_fever_01_effect.png"},
    {DDRC_TEX_FEVER2_EFFECT, "game_fever_02_effect.png"},
    {DDRC_TEX_FEVER_LINE_EFFECT, "game_fever_line_effect.png"},
    {DDRC_TEX_EDIT_NOTES_BG, "edit_notes_set_bg.png"},
    {DDRC_TEX_EDIT_NOTES_ARROW, "edit_notes_set_arrow.png"},
    {DDRC_TEX_EDIT_NOTE_BUTTON1, "edit_notes_select_btn_01_off.png"},
    {DDRC_TEX_EDIT_NOTE_BUTTON2, "edit_notes_select_btn_02_off.png"},
    {DDRC_TEX_EDIT_NOTE_BUTTON3, "edit_notes_select_btn_03_off.png"},
    {DDRC_TEX_CURVE, "curve.png"},
    {DDRC_TEX_BURST, "burst.png"},
    {DDRC_TEX_EDIT_NOTE_BUTTON6, "edit_notes_select_btn_06_off.png"},
    {DDRC_TEX_EDIT_NOTE_BUTTON7, "edit_notes_select_btn_07_off.png"},
    {DDRC_TEX_EDIT_NOTE_BUTTON8, "edit_notes_select_btn_08_off.png"},
    {DDRC_TEX_EDIT_NOTE_BUTTON9, "edit_notes_select_btn_09_off.png"},
    {DDRC_TEX_REFLECT, "reflect.png"},
    {DDRC_TEX_FADE_IN, "fadein.png"},
    {DDRC_TEX_EDIT_NOTE_BUTTON10, "edit_notes_select_btn_10_off.png"},
    {DDRC_TEX_LINE_POSITION_ICON, "edit_line_position_icon_01.png"},
    {DDRC_TEX_LINE_POSITION_ICON + 1, "edit_line_position_icon_02.png"},
    {DDRC_TEX_LINE_POSITION_ICON + 2, "edit_line_position_icon_03.png"},
    {DDRC_TEX_LINE_POSITION_ICON + 3, "edit_line_position_icon_04.png"},
    {DDRC_TEX_LINE_POSITION_ICON + 4, "edit_line_position_icon_05.png"},
    {DDRC_TEX_LINE_POSITION_ICON + 5, "edit_line_position_icon_06.png"},
    {DDRC_TEX_LINE_POSITION_ICON + 6, "edit_line_position_icon_07.png"},
    {DDRC_TEX_SCALE, "scale.png"},
    {DDRC_TEX_RANDOM, "random.png"},
    {DDRC_TEX_SCORE_DIGITS, "score_num.png"},
    {DDRC_TEX_COMBO_DIGITS, "combo_number.png"},
    {DDRC_TEX_COMBO_DIGITS_FEVER1, "combo_number_fever01.png"},
    {DDRC_TEX_COMBO_DIGITS_FEVER2, "combo_number_fever02.png"},
    {DDRC_TEX_COMBO_DIGITS_FEVER3, "combo_number_fever03.png"},
    {DDRC_TEX_TIME_TEXT, "time_text.png"},
};
}  // namespace

// Slots already emptied by ddResourceDispose are null here, so running both does not release a
// texture twice.
DDResourceCommon::~DDResourceCommon() {
    for (DDRC_TEX slot = 0; slot < DDRC_TEX_MAX; ++slot) rcTexRemove(slot);
    // Only the registered table clears sThis; destroying an instance that never became the table
    // leaves the live one in place.
    if (sThis == this) sThis = nullptr;
}

void DDResourceCommon::ddResourceInitial() {
    engine::log("DDResourceCommon::ddResourceInitial");
    // Also fires for a second call on the same object, unless ddResourceDispose ran in between.
    DD_ABORT_IF(sThis != nullptr, "duplicate");
    sThis = this;
    // Nulls the slots without releasing them, so textures may be appended only after this call.
    for (DVTexture*& t : mTex) t = nullptr;
    for (const SlotFile& entry : kCommonPictures)
        rcTexAppend(entry.slot, DVTexture::newImageFile(entry.file));
    rcTexAppend(DDRC_TEX_DIGIT_STRING, DVTexture::newStringAutoSize("0123456789", 1, "fonts/font.ttf", 32));
}

void DDResourceCommon::ddResourceDispose() {
    engine::log("DDResourceCommon::ddResourceDispose");
    // The table gives up its own references before the cache is emptied, and each slot is null
    // from then on.
    for (DDRC_TEX slot = 0; slot < DDRC_TEX_MAX; ++slot) rcTexRemove(slot);
    engine::TextureCache::getInstance().removeAllTextures();
    if (sThis == this) sThis = nullptr;
}

// Takes the caller's signature so that the fatal message names the accessor that got the bad slot.
// Slots 0 to 84 pass; -1 and 85 abort.
void DDResourceCommon::checkSlot(DDRC_TEX slot, const char* function) {
    ddAborter(slot < 0 || slot >= DDRC_TEX_MAX, function, __FILE__, __LINE__, "DDRC_TEX %d", slot);
}

void DDResourceCommon::rcTexAppend(DDRC_TEX slot, DVTexture* texture) {
    checkSlot(slot, __PRETTY_FUNCTION__);
    DVTexture* previous = mTex[slot];
    // The slot is switched before the old texture is released, so the table never points at a
    // texture that its own release may have destroyed. A null texture simply empties the slot.
    mTex[slot] = texture;
    // Appending the slot's own texture again passes a second reference, so the old one still goes.
    if (previous) previous->release();
}

// Removing from an empty slot does nothing, which lets the clean-up loops run over the whole
// range.
void DDResourceCommon::rcTexRemove(DDRC_TEX slot) {
    checkSlot(slot, __PRETTY_FUNCTION__);
    DVTexture* previous = mTex[slot];
    mTex[slot] = nullptr;
    if (previous) previous->release();
}

// Adds no reference: a caller that keeps the pointer past a change of the slot needs a reference
// of its own.
DVTexture* DDResourceCommon::rcTex(DDRC_TEX slot) const {
    checkSlot(slot, __PRETTY_FUNCTION__);
    return mTex[slot];
}

// Ends in a slash because the folder names are appended directly: "game/menu" becomes
// "drawable_xxhdpi/game/game/menu", with "game" twice.
std::string ddResourceRoot() {
    return SystemInfo::IsLowReso() ? "drawable_hdpi/game/" : "drawable_xxhdpi/game/";
}

void ddResourceAddSearchPaths() {
    static const char* const kFolders[] = {"Tex",         "game/effect",   "game/menu",
                                           "game/object", "game/score",    "calibration/img",
                                           "edit/img",    "notification/", "preview/img"};
    const std::string root = ddResourceRoot();
    for (const char* folder : kFolders) engine::FileUtils::getInstance().addSearchPath(root + folder);
}

// Can be called before ddResourceInitial and after ddResourceDispose. The slot's range is checked
// only while a table exists.
DVTexture* ddTex(DDRC_TEX slot) {
    return DDResourceCommon::sThis ? DDResourceCommon::sThis->rcTex(slot) : nullptr;
}
