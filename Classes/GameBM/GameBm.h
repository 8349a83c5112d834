#pragma once
// The note scheduler: walks the chart in the table in time order and creates each live note
// three seconds before it is due, applies the base line commands, ends the stage at the end of
// the chart, starts the game over when the gauge empties, and learns hit times in test play.
// In the chart viewer it keeps alive exactly the notes near the freely seekable time.
#include <vector>

#include "Classes/DDSystem/dsAction.h"
#include "Classes/GameBM/bmVazade.h"

class BMNoteBase;

class GameBm : public DSAction {
  public:
    // Field units per second at hi-speed coefficient 1.
    static constexpr float kSpeedBase = 174.54546f;
    // How far ahead of the play time notes are created.
    static constexpr int kLookAheadMs = 3000;
    // Frames spent at the end of the chart before the stage ends.
    static constexpr int kEndFrames = 180;
    // The video's sound fades out over this long when the chart has ended.
    static constexpr float kFadeOutSec = 0.3f;

    // Starts the music clock, builds the scheduler for the chart in the table, then the base
    // line and the score keeper.
    GameBm();
    ~GameBm() override;
    int daAction() override;

    // Creates the live note of a row; returns the last row it consumed.
    int bmCreateNote(int index);
    void bmUpdateNoteDelta();
    // The chart viewer's window: notes within 3 s of t live, those 3.5 s or more away go.
    void bmProduceNotesInTime(float t, NoteData* notes);
    // Every created note judged and only the terminating row left.
    bool didGameFinish() const;
    // Blends a hit time (ms of play time) into the adjusted copy of row index.
    void adjustNote(int index, int hitMs);
    // Writes the adjusted copy into the chart, counts the adjustment and stores the chart as the
    // one being edited.
    void adjustSave();

    // The weight of a new hit time for a chart adjusted n times before: 1/3, 1/3, 1/4, 1/5, 1/6...
    static float bmAdjustWeight(int adjustments);
    // The game random seed of a chart: length + row 0's type + row 0's position + 3735146552.
    static unsigned bmRandomSeed(const NoteData* notes, int length);

    // Fades the video's sound to 0 over kFadeOutSec, then stops this play's music clock (at once
    // without a video).
    static void bmFadeOutMusic();

    float mSpeed;
    NoteData* mNotes;
    int mNext = 0;
    int mLength;
    float mAdjustWeight;
    std::vector<NoteData> mAdjusted;
    int mDeltaT = 0;
    int mDeltaP = 0;
    bool mFlip = false;
    bool mFinished = false;
    int mEndCounter = 0;

    static GameBm* sThis;

  private:
    void bmEndOfChart(int stage);
    void bmCommand(const NoteData& row, int stage);
};
