#pragma once
// The life of every note on the field: it travels in the base line's frame, owns a touch region
// for the 0.95 s around its time, judges the player's press, hands the judgement to the score
// keeper, launches its effects and removes itself.
#include <unordered_map>

#include "Classes/DDSystem/dcMath.h"
#include "Classes/DDSystem/diTouch.h"
#include "Classes/DDSystem/dsAction.h"
#include "Classes/GameBM/Score/Score.h"
#include "Classes/GameBM/bmVazade.h"

class DVDNote;

class BMNoteBase : public DSAction {
  public:
    enum : int { kStateMove = 0, kStateOver = 1, kStateDrop = 2 };
    static constexpr float kPerfectWindow = 0.033333335f;

    // Registers the note under its row, places it and counts it as created.
    BMNoteBase(int index, NoteData& row);
    // Deletes the drawable and the region; a note never judged counts as a miss.
    ~BMNoteBase() override;

    int daAction() override;
    virtual bool ntStateMove(float dt);
    virtual bool ntStateOver(float dt);
    virtual bool ntStateDrop(float dt);
    virtual void ntMove(float dt);

    // Hands one judgement to the score keeper; a second one is fatal.
    void ntSetScore(EVAL e);
    // The judgement a press at dt would get (0 for a miss).
    int ntEvaluate(float dt) const;
    void ntSetStateDrop();
    void ntRegion(float dt);
    void ntJustDraw(float dt);
    bool ntIsExit(float dt, float margin) const;
    void ntRegionCreate();
    void ntRegionDelete();

    // The play time in seconds: music time plus the timing offset (0 without a music clock).
    static float ntPlayTime();
    // A local point carried into the field by the base line.
    static DCvec ntToField(const DCvec& local);
    // The live note of a row, or none.
    static BMNoteBase* ntFind(int index);

    int mIndex;
    NoteData mNote;
    int mState = kStateMove;
    DCvec mBase;
    DCvec mVel;
    DCvec mLocal;
    float mAngle = 0;
    DTRegionSphere* mRegion = nullptr;
    u32 mFingerMask = 0;
    DCvec mField;
    float mRadius = 64.0f;
    float mLead = 0.75f;
    float mUnit = 0.1f;
    bool mScored = false;
    DVDNote* mDraw = nullptr;
    bool mJust = false;
    // Flick notes: the swipe vector and their direction; the pressed flag.
    float mDirX = 0, mDirY = 0;
    int mDirection = 0;
    bool mPressed = false;

    // Row index -> live note (none once it is gone; the key stays).
    static std::unordered_map<int, BMNoteBase*> sNoteMap;

  protected:
    // The tap's judgement of a press at dt: score, effects, hit report; false removes the note.
    bool ntJudgePress(float dt);
    // Field position from the local one, copied to the drawable.
    void ntPlace();
    // Moves, keeps the region and flashes at the line: the frame of an untouched note.
    void ntFollow(float dt);
    // Whether the stage is the chart viewer (no regions, no scoring).
    static bool ntViewer();
    // A judged hit dt seconds off its time: the scheduler learns the hit time of the row.
    virtual void ntReportHit(float dt);
    // The note went past its window unpressed (its region is gone): a miss, greyed, except in
    // the viewer.
    virtual void ntPassed();
};
