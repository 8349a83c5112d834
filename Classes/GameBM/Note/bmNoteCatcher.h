#pragma once
// The note catcher of the recording stage: turns one touch into a chart row (a tap snapped to
// its lane, a quick swipe into a flick, a held and moved touch into a trace whose path is
// smoothed and thinned), and shows an existing row of the chart being edited.
#include "Classes/DDSystem/dcMath.h"
#include "Classes/DDSystem/ddResourceCommon.h"
#include "Classes/DDSystem/dvVision.h"
#include "Classes/DDSystem/diTouch.h"
#include "Classes/DDSystem/dsAction.h"
#include "Classes/GameBM/bmVazade.h"

class DVDNote;
class DVDNoteTrace;

class BMNoteCatcher : public DSAction {
  public:
    static constexpr int kPointMax = kVazadeTracePointMax;
    // A trace stops growing once it holds this many points (a batch adds eight).
    static constexpr int kTraceGrowMax = 120;
    static constexpr int kBatch = 8;
    static constexpr int kBatchMs = 250;
    enum : int { kStateDetect = 0, kStateTap = 1, kStateFlick = 2, kStateTrace = 3, kStateShown = 4 };
    // The texture of a base line command's picture by BLPOS.
    static const int sBLPosToTex[10];

    // Records a new note for a finger that has just touched down; row is its tap row.
    BMNoteCatcher(int index, const NoteData& row, DIFinger& finger);
    // Shows an existing row of the chart.
    BMNoteCatcher(int index, NoteData& row);
    ~BMNoteCatcher() override;

    int daAction() override;
    // The row moved to index; a shown note follows its row.
    void ncChangeIndex(int index, NoteData& row);

    void ncStateDetect(float dt);
    void ncStateTap(float dt);
    void ncStateTrace();
    void ncStateRevive(float dt);
    void ncTraceRecord();
    void ncTraceCorrectAngle(int i);
    void ncTraceCorrectReduction();
    float ncTraceCalculateCos(int i) const;

    // The note position of a field x snapped to its lane centre: 76, 230, 384, 537 or 691.
    static int ncSnappedPosition(float fieldX);
    // The flick direction of a swipe in screen coordinates (y down): 0 up, 1 right, 2 down, 3 left.
    static int ncFlickDirection(float dx, float dy);
    // The local point of a row: x from the position, y from the time at the note speed.
    static DCvec ncLocalPoint(const NoteData& row, float speed);

    int mIndex;
    // The finger followed and the touch it followed at the press (none once released).
    DIFinger* mFinger = nullptr;
    const void* mTouch = nullptr;
    engine::Vec2 mPress, mLast;
    // Row 0 is the note; a trace's points follow. Owned while recording unless it became a trace
    // (the chart's reference row owns it then).
    NoteData* mRows = nullptr;
    bool mOwnsRows = false;
    int mCount = 0;
    DCvec mPoints[kPointMax];
    int mState = kStateShown;
    // Whether the refusal of a trace grown to its most points has been shown.
    bool mFullShown = false;
    DVDNote* mDraw = nullptr;
    // The kind's mark drawn over a tap body (radiate, sharp, spawn).
    DVDNote* mMark = nullptr;
    DVDNoteTrace* mTrace = nullptr;
    DCvec mBase, mVel, mLocal, mField;

  private:
    void ncPlace(const NoteData& row);
    void ncMakePicture(const NoteData& row);
    void ncDeletePicture();
    void ncMarkedTap(DV_CARD card, DDRC_TEX mark);
    float ncSpeed() const;
    // The position and time of a row from its local point.
    void ncRowFromPoint(int i);
    void ncPrintRow(const char* type, const NoteData& row) const;
};
