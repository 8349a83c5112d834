#pragma once
// The texture table shared by every play object: 85 slots, each holding one counted reference
// to a DVTexture or nothing.
#include <string>

#include "Classes/DDSystem/dvTexture.h"

using DDRC_TEX = int;
constexpr DDRC_TEX DDRC_TEX_MAX = 85;
// The slots the game system fills from its own pictures (the play stages and effects fill others).
constexpr DDRC_TEX DDRC_TEX_DIFFUSE = 1;
constexpr DDRC_TEX DDRC_TEX_PARTICLE = 2;
constexpr DDRC_TEX DDRC_TEX_BOX = 3;
constexpr DDRC_TEX DDRC_TEX_GAUGE_FRAME = 7;
constexpr DDRC_TEX DDRC_TEX_GAUGE_FILL = 8;
constexpr DDRC_TEX DDRC_TEX_GAUGE_TIP = 9;
constexpr DDRC_TEX DDRC_TEX_CLOCK_OFF = 10;
constexpr DDRC_TEX DDRC_TEX_CLOCK_ON = 11;
constexpr DDRC_TEX DDRC_TEX_EVAL_MISS = 12;
constexpr DDRC_TEX DDRC_TEX_EVAL_GOOD = 13;
constexpr DDRC_TEX DDRC_TEX_EVAL_GREAT = 14;
constexpr DDRC_TEX DDRC_TEX_EVAL_PERFECT = 15;
constexpr DDRC_TEX DDRC_TEX_COMBO = 16;
constexpr DDRC_TEX DDRC_TEX_COMBO_FEVER1 = 17;
constexpr DDRC_TEX DDRC_TEX_COMBO_FEVER2 = 18;
constexpr DDRC_TEX DDRC_TEX_COMBO_FEVER3 = 19;
constexpr DDRC_TEX DDRC_TEX_FEVER1_EFFECT = 20;
constexpr DDRC_TEX DDRC_TEX_FEVER2_EFFECT = 21;
constexpr DDRC_TEX DDRC_TEX_FEVER_LINE_EFFECT = 22;
constexpr DDRC_TEX DDRC_TEX_EDIT_NOTES_BG = 42;
constexpr DDRC_TEX DDRC_TEX_EDIT_NOTES_ARROW = 43;
constexpr DDRC_TEX DDRC_TEX_EDIT_NOTE_BUTTON1 = 44;
constexpr DDRC_TEX DDRC_TEX_EDIT_NOTE_BUTTON2 = 45;
constexpr DDRC_TEX DDRC_TEX_EDIT_NOTE_BUTTON3 = 46;
constexpr DDRC_TEX DDRC_TEX_CURVE = 47;
constexpr DDRC_TEX DDRC_TEX_BURST = 48;
constexpr DDRC_TEX DDRC_TEX_EDIT_NOTE_BUTTON6 = 49;
constexpr DDRC_TEX DDRC_TEX_EDIT_NOTE_BUTTON7 = 50;
constexpr DDRC_TEX DDRC_TEX_EDIT_NOTE_BUTTON8 = 51;
constexpr DDRC_TEX DDRC_TEX_EDIT_NOTE_BUTTON9 = 52;
constexpr DDRC_TEX DDRC_TEX_REFLECT = 53;
constexpr DDRC_TEX DDRC_TEX_FADE_IN = 54;
constexpr DDRC_TEX DDRC_TEX_EDIT_NOTE_BUTTON10 = 55;
constexpr DDRC_TEX DDRC_TEX_LINE_POSITION_ICON = 64;  // + base line position 0 to 6
constexpr DDRC_TEX DDRC_TEX_SCALE = 71;
constexpr DDRC_TEX DDRC_TEX_RANDOM = 72;
constexpr DDRC_TEX DDRC_TEX_SCORE_DIGITS = 77;
constexpr DDRC_TEX DDRC_TEX_COMBO_DIGITS = 78;
constexpr DDRC_TEX DDRC_TEX_COMBO_DIGITS_FEVER1 = 79;
constexpr DDRC_TEX DDRC_TEX_COMBO_DIGITS_FEVER2 = 80;
constexpr DDRC_TEX DDRC_TEX_COMBO_DIGITS_FEVER3 = 81;
constexpr DDRC_TEX DDRC_TEX_TIME_TEXT = 82;
constexpr DDRC_TEX DDRC_TEX_DIGIT_STRING = 84;  // "0123456789" drawn with the game font

class DDResourceCommon {
  public:
    DDResourceCommon() = default;
    ~DDResourceCommon();
    DDResourceCommon(const DDResourceCommon&) = delete;
    DDResourceCommon& operator=(const DDResourceCommon&) = delete;

    // Becomes the table (a second one is fatal), clears every slot and loads the common pictures.
    void ddResourceInitial();
    // Releases every slot and empties the engine's texture cache.
    void ddResourceDispose();

    // Releases the slot's texture and stores the new one, whose reference passes to the table.
    void rcTexAppend(DDRC_TEX slot, DVTexture* texture);
    void rcTexRemove(DDRC_TEX slot);
    DVTexture* rcTex(DDRC_TEX slot) const;

    static DDResourceCommon* sThis;

  private:
    static void checkSlot(DDRC_TEX slot, const char* function);
    DVTexture* mTex[DDRC_TEX_MAX] = {};
};

// The picture root: "drawable_hdpi/game/" on low-resolution devices (SystemInfo::IsLowReso, a
// frame narrower than 1080 pixels) and "drawable_xxhdpi/game/" otherwise; the start-up appends
// the search paths below it, in their order, with ddResourceAddSearchPaths.
std::string ddResourceRoot();
void ddResourceAddSearchPaths();

// The table's texture in a slot; none when the slot is empty or there is no table.
DVTexture* ddTex(DDRC_TEX slot);
