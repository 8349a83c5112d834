#pragma once
// The head-up display of a play: header with score, title, remaining time and clock, the life
// gauge, the last judgement, the fever multiplier, and the combo number in the middle of the field.
#include "Classes/DDSystem/ddColor.h"
#include "Classes/DDSystem/dsAction.h"
#include "Classes/DDSystem/dvVision.h"
#include "Classes/GameBM/Score/Score.h"

class DVTexture;

class ScoreDrawPlay : public DSAction, public DVDraw {
  public:
    // fullLayout: the play layout with the score header; otherwise the compact score.
    ScoreDrawPlay(Score& score, bool fullLayout);
    ~ScoreDrawPlay() override;

    // Shows a judgement for 60 frames, starting at scale 1.5.
    void setLastEval(EVAL e);
    int daAction() override;
    int dvdDraw() override;

    void drawBase(bool blink, float top);
    void drawGauge(bool blink, float top);
    void drawTimer(bool blink, float top);
    void drawEvaluate();
    void drawCombo(bool blink);

    // Bit 0 of int(stage time x 6): alternates every sixth of a second.
    static bool isBlinkFrame();
    // The remaining time as printed: ";mm:ss", never negative.
    static void formatRemaining(float totalSec, float playSec, char* out, int size);
    // Share of a full turn the timer pie covers.
    static float timerFraction(float totalSec, float playSec);

    Score& mScore;
    EVAL mLastEval = EVAL_MISS;
    int mEvalTimer = 0;
    float mEvalScale = 1.0f;
    int mLastFever = 0;
    int mFeverFlash = 0;
    float mGaugeShown = Score::kGaugeStart;
    float mSparkle[3] = {0, 0, 0};
    float mMultX = 262.4f, mMultY = 72.0f, mMultScale = 1.0f;
    bool mFullLayout;

  protected:
    // For the displays built on this one: the play display's state without its pictures.
    ScoreDrawPlay(Score& score, bool fullLayout, bool loadPictures);
    void easeEvaluate();

  private:
    void loadPictures();
    void printTexts(float top);

    DVTexture* mHeader = nullptr;
    DVTexture* mWhite = nullptr;
    DVTexture* mTitle = nullptr;
    DVTexture* mBestCaption = nullptr;
    DVTexture* mMult[5] = {};
    DVTexture* mStop = nullptr;
    DVTexture* mStart = nullptr;
};

class ScoreDrawCombo : public DSAction, public DVDraw {
  public:
    static const float sLevelScale[Score::kLevels];
    static const int sLabelSlot[Score::kLevels];

    explicit ScoreDrawCombo(Score& score);
    // One hit: the number pops.
    void addScore();
    int daAction() override;
    int dvdDraw() override;
    // Whether a fever level has a label picture.
    bool hasLabel(int level) const;
    // The digit font of a combo count.
    static int fontOf(int combo);

    Score& mScore;
    float mPop = 1.0f;
    float mLabelScale = 0.9f;
    int mLevelUpFlash = 0;
    int mFrame = 0;
};

// The chart viewer's display: the remaining time, the clock and a caption.
class ScoreDrawViewer : public ScoreDrawPlay {
  public:
    explicit ScoreDrawViewer(Score& score);
    ~ScoreDrawViewer() override;
    int daAction() override;
    int dvdDraw() override;

  private:
    DVTexture* mCaption = nullptr;
};

// Calibration shows only the judgements.
class ScoreDrawCalib : public ScoreDrawPlay {
  public:
    explicit ScoreDrawCalib(Score& score);
    int daAction() override;
    int dvdDraw() override;
};
