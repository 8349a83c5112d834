#pragma once
// The calibration stage's note: a tap whose hits feed the timing measurement instead of the
// chart's learned hit times, and which simply passes when it was not pressed (no miss).
#include "Classes/GameBM/Note/bmNoteTap.h"

class BMNoteCalib : public BMNoteTap {
  public:
    BMNoteCalib(int index, NoteData& row);

  protected:
    void ntReportHit(float dt) override;
    // Passing unpressed is no miss.
    void ntPassed() override {}
};
