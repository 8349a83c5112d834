#pragma once
// Flick, curve and trace notes.
#include "Classes/GameBM/Note/bmNoteBase.h"

// Touched, then swiped in one of four directions (the row's parameter: 0 up, 1 right, 2 down,
// 3 left); its window is half as wide again as a tap's.
class BMNoteFlick : public BMNoteBase {
  public:
    BMNoteFlick(int index, NoteData& row);
    bool ntStateMove(float dt) override;
};

// Judged like a tap, but swings in from the side on a curve and out again.
class BMNoteCurve : public BMNoteBase {
  public:
    BMNoteCurve(int index, NoteData& row);
    void ntMove(float dt) override;

    // The side offset shared by successive curve notes that come close together.
    static float mRandomOffsetX;
    // The four side offsets: -W/2, -W/4, W/4, W/2 of the visible field width W.
    static const float* offsetTable();

    float mTimeScale = -1.0f / 3.0f;
    DCvec mP0, mP1, mP2;
    DCvec mT0, mT1, mT2;
};
