#pragma once
// The chart editor's model in the recording stage: the chart in time order in the chart table,
// each trace folded into one reference row, catchers showing the rows near the play time, the
// recorder's capture of new touches, and the editing operations of the editor screen.
#include <vector>

#include "Classes/DDSystem/diTouch.h"
#include "Classes/GameBM/GameBm.h"

class BMNoteCatcher;
class VazadeData;

class GameBmEdit : public GameBm {
  public:
    // Rows that can have catchers; the recorder refuses more.
    static constexpr int kCatcherSlots = 32768;
    // At most this many notes in any kDenseMs of recording.
    static constexpr int kDenseNotes = 48;
    static constexpr int kDenseMs = 3000;
    // Nothing is recorded before this play time, nor after the video's end less kEndMarginSec.
    static constexpr float kRecordFromSec = 0.5f;
    static constexpr float kEndMarginSec = 2.0f;
    // A chart needs this many rows besides the terminating row, reaching past kSaveMinMs, to be saved.
    static constexpr int kSaveMinRows = 10;
    static constexpr int kSaveMinMs = 26999;

    // The record gives the video's length, id and title (none: the play host's record length).
    explicit GameBmEdit(VazadeData* record = nullptr);
    ~GameBmEdit() override;
    // The recorder's frame: catchers near the play time, the end-of-video pause, new touches.
    int daAction() override;

    // Keeps catchers for the rows within 3 s of t and drops those 3.5 s or more away; returns the
    // index a row recorded at t would be inserted at.
    int produceCatcherInTime(float t);
    // Inserts a row at an index keeping the time order; with a finger the row is being recorded.
    int appendNote(int index, NoteData row, DIFinger* finger);
    // Inserts a row by its time (clamped to 0.5 s ... the video's end less 2 s); -1 when the
    // editor's table is full.
    int appendNote(NoteData row);
    void removeNote(int index);
    // Replaces a row without moving it in time; rebuild remakes its picture.
    void changeNote(int index, const NoteData& row, bool rebuild);
    void changeNote(int index, NOTE_TYPE type, bool rebuild);

    bool saveQualify() const;
    bool saveQualifyNote(int rows) const;
    bool saveQualifyTime(int rows) const;
    // Stores the chart in the edit record when it qualifies by length; false when too short.
    bool saveNotes();

    // Whether a touch may be recorded now (time, density and the table's size).
    bool recordAllowed(float t, int next) const;
    float videoLengthSec() const;
    // The latest time a row may have, in ms.
    int latestMs() const;
    BMNoteCatcher* catcherAt(int index) const;

    // The recorder's refusal of a touch at a field point: the red mark above it and the select sound.
    static void refuseTouch(float x, float y);
    // Pauses the stage and the music (the editor's pause without its menu).
    static void pauseRecording();
    // The scheduler singleton as the editor, or none outside the recording stage.
    static GameBmEdit* current();

    bool mEmpty = false;
    std::vector<BMNoteCatcher*> mCatchers;

  private:
    // Folds every trace of the table into a reference row.
    void foldTraces();
    void deleteCatchers();
    void recordTouches(int next);
    VazadeData* mRecord;
};
