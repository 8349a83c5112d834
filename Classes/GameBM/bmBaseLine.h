#pragma once
// The base line (the judgement line) and its drawable. The line sits at one of ten places and
// glides between them over five seconds; every note is placed in the line's frame through the
// field transform, so moving the line carries the whole note field.
#include "Classes/DDSystem/dcMath.h"
#include "Classes/DDSystem/ddColor.h"
#include "Classes/DDSystem/dsAction.h"
#include "Classes/DDSystem/dvVision.h"

// Base line place 0-9 (a plain int): 0 standard (bottom), 1/2 low and tilted, 3 centre,
// 4/5 centre and nearly upright, 6/7 like 0 (not used in play), 8 top, 9 above centre.
using BLPOS = int;
constexpr BLPOS BLPOS_MAX = 10;

class DVDBaseLine : public DVDraw {
  public:
    DVDBaseLine();
    // Draws the base line picture (texture slot 32) in the field transform, then relaxes the pulse.
    int dvdDraw() override;

    float mPulse = 1.0f;
    DDColor mColor{0xFFFFFFFFu};
};

class BMBaseLine : public DSAction {
  public:
    struct Place {
        float x, y, angle;
    };
    // In the line's parent frame: origin at the field centre, y up, x mirrored; angles in radians.
    static const Place sPositionList[BLPOS_MAX];

    BMBaseLine();
    ~BMBaseLine() override;

    // Glides on and rebuilds both transforms.
    int daAction() override;
    // The current point and angle for the present play time.
    void calcTransform();
    // Starts a five-second glide to pos from wherever the line is, or jumps there.
    void blSetPosition(BLPOS pos, bool immediate);
    // An explicit glide between two places over a time span (the chart viewer's seek).
    void blSetPosition(BLPOS from, float start, BLPOS to, float end);
    // The editor centres the line vertically, keeping its x and angle.
    void blSetEditPos();
    // Pulses the drawable (a note was hit or reached the line).
    void blSetJust();
    bool blIsSide() const;
    bool blIsCenter() const;
    bool blIsBottom() const;

    // The timing offset times the note speed, added to the line's y (field units).
    void blSetOffsetShift(float shift) { mOffsetShift = shift; }
    float blOffsetShift() const { return mOffsetShift; }

    // Rotation by the angle, then the translation (x, y + offset shift, z).
    const DCmtx& blLineTransform() const { return mLine; }
    // The line transform followed by the half turn and the shift to (160, 240): where notes go.
    const DCmtx& blFieldTransform() const { return mField; }
    const DCvec& blPoint() const { return mPos; }
    float blAngle() const { return mAngle; }
    BLPOS blCurrent() const { return mCurrent; }
    BLPOS blPrevious() const { return mPrevious; }
    float blProgress() const { return mProgress; }
    float blStartTime() const { return mStartTime; }
    float blEndTime() const { return mEndTime; }
    DVDBaseLine* blDrawable() const { return mDraw; }

    static BMBaseLine* sThis;

  private:
    // The music clock's time plus its calibration offset; 0 without a clock.
    static float playTime();
    void rebuildTransforms();

    DCmtx mLine;
    DCmtx mField;
    DCvec mPos;
    float mAngle = 0;
    DCvec mStartPos;
    float mStartAngle = 0;
    DCvec mTargetPos;
    float mTargetAngle = 0;
    BLPOS mCurrent = 0;
    BLPOS mPrevious = 0;
    float mStartTime = 0;
    float mEndTime = 15;
    float mRate = 1.0f;
    float mProgress = 0;
    float mOffsetShift = 0;
    unsigned mRandom = 0;
    DVDBaseLine* mDraw = nullptr;
};
