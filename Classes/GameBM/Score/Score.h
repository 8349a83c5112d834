#pragma once
// The tally of one play: note counts, judgements, points, combo, fever level and the life gauge,
// and the record of a finished play with its rank.
#include <cstdint>
#include <string>
#include <vector>

#include "Classes/DDSystem/dsAction.h"

// A note's judgement.
enum EVAL : int { EVAL_MISS = 0, EVAL_GOOD = 1, EVAL_GREAT = 2, EVAL_PERFECT = 3 };

// The rank of a finished play; L is the highest.
enum RANK : int { RANK_NONE = 0, RANK_E, RANK_D, RANK_C, RANK_B, RANK_A, RANK_S, RANK_L };

class ScoreDrawPlay;
class ScoreDrawCombo;

// A finished play's numbers, passed by value to the result screen.
struct Scores {
    int total = 0;
    int created = 0;
    int judged = 0;
    int miss = 0;
    int good = 0;
    int great = 0;
    int perfect = 0;
    int score = 0;
    int combo = 0;
    int maxCombo = 0;
    int bonus = 0;
    bool cleared = false;  // ended with end status 1
    bool failed = false;   // ended with end status 2
    uint8_t reserved[2] = {0, 0};
    float playTime = 0;

    RANK getRank() const;
    // "N", "E", "D", "C", "B", "A", "S" or "L".
    std::string getRankString() const;
    static std::string getRankString(RANK rank);
};

// The timing of a press that judged a note (or started a trace): the note's row, how far from the
// note's time it came in milliseconds (late positive) and the judgement it earned.
struct HitTiming {
    int row;
    float errorMs;
    EVAL eval;
};

class Score : public DSAction {
  public:
    static constexpr int kLevels = 6;
    // Combo at which each fever level starts, and the point multiplier of each level.
    static const int sComboStep[kLevels];
    static const float sComboMult[kLevels];
    // Points of each judgement before the multiplier.
    static const int sEvalPoint[4];
    static constexpr float kGaugeStart = 0.75f;
    static constexpr float kGaugeMiss = 0.034722224f;

    // Counts the chart in the table, builds the displays of the current stage.
    Score();
    ~Score() override;
    int daAction() override;

    // One judgement of one note.
    void scAddScore(EVAL e);
    // Points outside any judgement (trace hold ticks).
    void scAddScorePoint(int n);
    // Records a judging press; dtSec is the press's play time minus the note's time.
    void scAddHitTiming(int row, float dtSec, EVAL e);
    // End-of-play bonuses; removes the displays.
    void scSetResult();
    // Zeroes the counters from total through play time (the calibration loop).
    void scResetCounters();
    // The record of the play as it stands, for an end status (1 cleared, 2 game over).
    Scores scGetScores(int endStatus) const;

    // The fever level of a combo.
    static int scFeverLevel(int combo);
    // The gauge change of a hit.
    static float scGaugeGain(EVAL e);

    int mTotal = 0;
    int mCreated = 0;
    int mJudged = 0;
    int mCount[4] = {0, 0, 0, 0};
    int mPoints = 0;
    int mCombo = 0;
    int mMaxCombo = 0;
    int mBonus = 0;
    uint32_t mFlags = 0;
    float mPlayTime = 0;
    float mGauge = kGaugeStart;
    int mFullFrames = -1;
    int mFever = 0;
    // Every judging press of the play, in order (room for one per note is made at the start).
    std::vector<HitTiming> mHits;
    ScoreDrawCombo* mDrawCombo = nullptr;
    ScoreDrawPlay* mDrawPlay = nullptr;

    static Score* sThis;

  private:
    void deleteDisplays();
};
