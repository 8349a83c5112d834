#pragma once
// The calibration stage's note: a tap whose hits feed the timing measurement instead of the
// chart's learned hit times, and which simply passes when it was not pressed (no miss).
#include "Classes/GameBM/Note/bmNoteTap.h"

class BMNoteCalib : public BMNoteTap {
  public:
    BMNoteCalib(int index, NoteData& row);

  protected:
    // No miss: the calibration only measures the presses it gets.
    void ntPassUnpressed() override;
    void ntReportHit(float dt) override;
};
