#pragma once
// The calibration stage (7): the calibration video with a fixed chart of 24 evenly spaced taps in
// the middle lane that repeats until the player leaves; the calibration panel measures and keeps
// the timing offset.
#include <vector>

#include "Classes/GameBM/Stage/S90GamePlay.h"
#include "Classes/GameBM/bmVazade.h"

class S96Calibration : public S90GamePlay {
  public:
    static constexpr int kNoteCount = 24;

    void dsCreateObject() override;
    void dsDeleteObject() override;

    // The calibration chart: 24 taps at int((i * 3.6923077 + 3.956 - 0.16666667) * 1000) ms,
    // position 384, then the terminating row with parameter 1.
    static std::vector<NoteData> calibrationChart();

  private:
    std::vector<NoteData> mChart;
};
