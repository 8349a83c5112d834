#pragma once
// The pieces every play is built from, shared by the play stages, the headless play harness and
// the field still: the note pictures in the texture table, the hit-effect launchers of a skin and
// the number fonts of the score displays.
#include "Classes/DDSystem/ddResourceCommon.h"

// The texture slots of the note pictures.
enum NoteTextureSlot : DDRC_TEX {
    TEX_NOTE_TAP = 23,
    TEX_NOTE_FLICK = 24,
    TEX_NOTE_TRACE = 25,
    TEX_NOTE_TRACE_HEAD = 26,
    TEX_NOTE_FAST = 27,
    TEX_NOTE_FREEZE = 28,
    TEX_NOTE_CALIBRATION = 29,
    TEX_BASE_LINE = 32,
};

// The skin setting's value of the "simple" effects; every other value is "bubble".
constexpr int kSkinSimple = 1;

// Loads the note pictures into the texture table (nothing without a table).
void gpAppendNotePictures();
// Removes the play's pictures again (slots 5 and 23 to 30; the base line stays).
void gpRemoveNotePictures();
// A fresh launcher list with the hit, miss and trace-hold effects of the skin.
void gpLaunchEffects(int skin);
// The number fonts of the score displays.
void gpCreateScoreFonts();
