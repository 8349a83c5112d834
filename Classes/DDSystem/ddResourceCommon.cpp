#include "Classes/DDSystem/ddResourceCommon.h"

#include "Classes/DDSystem/ddSystem.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/render/Texture2D.h"

DDResourceCommon* DDResourceCommon::sThis = nullptr;

namespace {
struct SlotFile {
    DDRC_TEX slot;
    const char* file;
};

const SlotFile kCommonPictures[] = {
    {1, "diffuse.png"},
    {2, "particle.png"},
    {3, "box.png"},
    {7, "gauge_base_bg.png"},
    {8, "gauge_color.png"},
    {9, "gage_light.png"},
    {10, "time_gauge_off.png"},
    {11, "time_gauge_on.png"},
    {12, "play_miss.png"},
    {13, "play_good.png"},
    {14, "play_great.png"},
    {15, "play_perfect.png"},
    {16, "combo.png"},
    {17, "combo_fever01.png"},
    {18, "combo_fever02.png"},
    {19, "combo_fever03.png"},
    {20, "game_fever_01_effect.png"},
    {21, "game_fever_02_effect.png"},
    {22, "game_fever_line_effect.png"},
    {42, "edit_notes_set_bg.png"},
    {43, "edit_notes_set_arrow.png"},
    {44, "edit_notes_select_btn_01_off.png"},
    {45, "edit_notes_select_btn_02_off.png"},
    {46, "edit_notes_select_btn_03_off.png"},
    {47, "curve.png"},
    {48, "burst.png"},
    {49, "edit_notes_select_btn_06_off.png"},
    {50, "edit_notes_select_btn_07_off.png"},
    {51, "edit_notes_select_btn_08_off.png"},
    {52, "edit_notes_select_btn_09_off.png"},
    {53, "reflect.png"},
    {54, "fadein.png"},
    {55, "edit_notes_select_btn_10_off.png"},
    {64, "edit_line_position_icon_01.png"},
    {65, "edit_line_position_icon_02.png"},
    {66, "edit_line_position_icon_03.png"},
    {67, "edit_line_position_icon_04.png"},
    {68, "edit_line_position_icon_05.png"},
    {69, "edit_line_position_icon_06.png"},
    {70, "edit_line_position_icon_07.png"},
    {71, "scale.png"},
    {72, "random.png"},
    {77, "score_num.png"},
    {78, "combo_number.png"},
    {79, "combo_number_fever01.png"},
    {80, "combo_number_fever02.png"},
    {81, "combo_number_fever03.png"},
    {82, "time_text.png"},
};
}  // namespace

DDResourceCommon::~DDResourceCommon() {
    for (DDRC_TEX slot = 0; slot < DDRC_TEX_MAX; ++slot) rcTexRemove(slot);
    if (sThis == this) sThis = nullptr;
}

void DDResourceCommon::ddResourceInitial() {
    engine::log("DDResourceCommon::ddResourceInitial");
    DD_ABORT_IF(sThis != nullptr, "duplicate");
    sThis = this;
    for (DVTexture*& t : mTex) t = nullptr;
    for (const SlotFile& entry : kCommonPictures)
        rcTexAppend(entry.slot, DVTexture::newImageFile(entry.file));
    rcTexAppend(84, DVTexture::newStringAutoSize("0123456789", 1, "fonts/font.ttf", 32));
}

void DDResourceCommon::ddResourceDispose() {
    engine::log("DDResourceCommon::ddResourceDispose");
    for (DDRC_TEX slot = 0; slot < DDRC_TEX_MAX; ++slot) rcTexRemove(slot);
    engine::TextureCache::getInstance().removeAllTextures();
    if (sThis == this) sThis = nullptr;
}

void DDResourceCommon::checkSlot(DDRC_TEX slot, const char* function) {
    ddAborter(slot < 0 || slot >= DDRC_TEX_MAX, function, __FILE__, __LINE__, "DDRC_TEX %d", slot);
}

void DDResourceCommon::rcTexAppend(DDRC_TEX slot, DVTexture* texture) {
    checkSlot(slot, __PRETTY_FUNCTION__);
    DVTexture* previous = mTex[slot];
    mTex[slot] = texture;
    // Appending the slot's own texture again passes a second reference, so the old one still goes.
    if (previous) previous->release();
}

void DDResourceCommon::rcTexRemove(DDRC_TEX slot) {
    checkSlot(slot, __PRETTY_FUNCTION__);
    DVTexture* previous = mTex[slot];
    mTex[slot] = nullptr;
    if (previous) previous->release();
}

DVTexture* DDResourceCommon::rcTex(DDRC_TEX slot) const {
    checkSlot(slot, __PRETTY_FUNCTION__);
    return mTex[slot];
}

std::string ddResourceRoot() {
    return dvTextureImageScale() < 3.375f ? "drawable_hdpi/game/" : "drawable_xxhdpi/game/";
}

void ddResourceAddSearchPaths() {
    static const char* const kFolders[] = {"Tex",         "game/effect",   "game/menu",
                                           "game/object", "game/score",    "calibration/img",
                                           "edit/img",    "notification/", "preview/img"};
    const std::string root = ddResourceRoot();
    for (const char* folder : kFolders) engine::FileUtils::getInstance().addSearchPath(root + folder);
}

DVTexture* ddTex(DDRC_TEX slot) {
    return DDResourceCommon::sThis ? DDResourceCommon::sThis->rcTex(slot) : nullptr;
}
