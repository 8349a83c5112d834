/*
 * Tallies one play as judgements arrive and turns the result into a rank. The constructor counts
 * the chart and builds the displays of the current stage; each judgement then updates counters,
 * combo, fever level and gauge before the displays are told, because they read the new state
 * through a reference to the score. One instance at a time is reachable through sThis. A record
 * copied out before the end-of-play bonuses are added holds the points without them.
 */
#include "Classes/GameBM/Score/Score.h"

#include <algorithm>

#include "Classes/DDSystem/RuraZizoredor.h"
#include "Classes/DDSystem/ddAudio.h"
#include "Classes/DDSystem/ddPlayLinks.h"
#include "Classes/DDSystem/ddSystem.h"
#include "Classes/Game/ddGame.h"
#include "Classes/GameBM/Score/ScoreDraw.h"
#include "Classes/GameBM/bmVazade.h"

Score* Score::sThis = nullptr;

const int Score::sComboStep[kLevels] = {0, 3, 6, 12, 25, 50};
const float Score::sComboMult[kLevels] = {1.0f, 1.2f, 1.4f, 1.6f, 1.8f, 2.0f};
const int Score::sEvalPoint[4] = {0, 5, 10, 15};

namespace {
DS_STAGE currentStage() {
    return RuraZizoredor::ddmThis ? RuraZizoredor::ddmThis->ddStage() : 0;
}
}  // namespace

Score::Score() : DSAction(DA_SCORE) {
    DD_ABORT_IF(sThis != nullptr, "duplicate");
    sThis = this;
    mTotal = gVazadeNoteCount(gVazadeData());
    mHits.reserve(size_t(std::max(mTotal, 0)));
    switch (currentStage()) {
        case DS_STAGE_VIEWER:
            mDrawPlay = new ScoreDrawViewer(*this);
            break;
        case DS_STAGE_RECORD:
            break;
        case DS_STAGE_CALIBRATION:
            mDrawPlay = new ScoreDrawCalib(*this);
            break;
        default:
            mDrawCombo = new ScoreDrawCombo(*this);
            mDrawPlay = new ScoreDrawPlay(*this, true);
            ddPlayLinks().makePauseButton(0, 0, gScrW, 56);
            break;
    }
}

Score::~Score() {
    // The displays hold a reference to this score, so they go first; after scSetResult both
    // pointers are already null and this does nothing.
    deleteDisplays();
    DD_ABORT_IF(sThis != this, "disappear");
    sThis = nullptr;
}

void Score::deleteDisplays() {
    delete mDrawCombo;
    mDrawCombo = nullptr;
    delete mDrawPlay;
    mDrawPlay = nullptr;
}

int Score::daAction() {
    // The exact comparison works because scAddScore caps the gauge at exactly 1.0f. The first full
    // frame counts 0, and a frame below full goes back to -1.
    mFullFrames = (mGauge == 1.0f) ? mFullFrames + 1 : -1;
    if (DDMusicPlayer::sMU) mPlayTime = DDMusicPlayer::sMU->mTime + DDMusicPlayer::sMU->mCalibration;
    return 1;
}

int Score::scFeverLevel(int combo) {
    int level = 0;
    // The steps rise, so the last one reached wins: combo 13 passes 0, 3, 6 and 12 and gives level
    // 3.
    for (int i = 0; i < kLevels; ++i)
        if (sComboStep[i] <= combo) level = i;
    return level;
}

float Score::scGaugeGain(EVAL e) {
    // A perfect adds about 0.0141 and a good about 0.0047, so it takes three perfects to win back
    // one miss of about 0.0347.
    return float(e) * 0.5f * 0.010416667f * 0.9f;
}

void Score::scAddScore(EVAL e) {
    const DS_STAGE stage = currentStage();
    ++mJudged;
    ++mCount[e];
    const int p = sEvalPoint[e];
    if (e < EVAL_GOOD) {
        mCombo = 0;
        mFever = 0;
        mPoints += p;
        // Only the play stage can fail: elsewhere the gauge never empties.
        const float floor = (stage == DS_STAGE_PLAY) ? 0.0f : 0.001f;
        mGauge = std::max(mGauge - kGaugeMiss, floor);
    } else {
        ++mCombo;
        const int level = scFeverLevel(mCombo);
        const bool changed = level != mFever;
        mFever = level;
        if (mDrawCombo) {
            mDrawCombo->addScore();
            if (changed && mDrawCombo->hasLabel(level)) mDrawCombo->mLevelUpFlash = 60;
        }
        mMaxCombo = std::max(mMaxCombo, mCombo);
        mPoints += int(float(p) * sComboMult[level]);
        // The gauge only becomes full with a combo of five or more.
        const float cap = (mCombo > 4) ? 1.0f : 0.999f;
        mGauge = std::min(mGauge + scGaugeGain(e), cap);
    }
    if (mDrawPlay && !(e == EVAL_MISS && stage == DS_STAGE_CALIBRATION)) mDrawPlay->setLastEval(e);
    ddPlayLinks().backgroundTap(e);
}

void Score::scAddScorePoint(int n) {
    mPoints += n;
}

void Score::scSetResult() {
    if (mCount[EVAL_MISS] == 0) {
        mBonus = 4 * mCreated;
        mPoints += 4 * mCreated;
    }
    // The fifth is taken after the bonus and includes it: 1000 points and 100 created notes
    // without a miss give 1400, then 1680, while mBonus stays 400. A second call would add it all
    // again.
    if (!gFixedBar()) mPoints += int(float(mPoints) * 0.2f);
    deleteDisplays();
}

void Score::scAddHitTiming(int row, float dtSec, EVAL e) {
    mHits.push_back({row, dtSec * 1000, e});
}

void Score::scResetCounters() {
    mTotal = mCreated = mJudged = 0;
    for (int& c : mCount) c = 0;
    mPoints = mCombo = mMaxCombo = mBonus = 0;
    mFlags = 0;
    mPlayTime = 0;
    mHits.clear();
}

Scores Score::scGetScores(int endStatus) const {
    Scores s;
    s.total = mTotal;
    s.created = mCreated;
    s.judged = mJudged;
    s.miss = mCount[EVAL_MISS];
    s.good = mCount[EVAL_GOOD];
    s.great = mCount[EVAL_GREAT];
    s.perfect = mCount[EVAL_PERFECT];
    s.score = mPoints;
    s.combo = mCombo;
    s.maxCombo = mMaxCombo;
    s.bonus = mBonus;
    s.cleared = endStatus == 1;
    s.failed = endStatus == 2;
    s.playTime = mPlayTime;
    return s;
}

namespace {
const float rankRate[8] = {0, 0, 0.5f, 0.7f, 0.8f, 0.87f, 0.935f, 1.0f};
const char* const rankString[8] = {"N", "E", "D", "C", "B", "A", "S", "L"};
}  // namespace

RANK Scores::getRank() const {
    const float ratio = float(great + perfect) / float(std::max(total, 1));
    // Starts at E and climbs while the next rate is met: 90 greats and perfects of 100 notes pass
    // 0.87 but not 0.935, giving A. Goods count for nothing here.
    int r = 1;
    while (r <= 6 && rankRate[r + 1] <= ratio) ++r;
    // A miss costs one rank, however many there are, but never goes below E, so that A becomes B.
    if (miss > 0) r = std::max(r - 1, 1);
    if (r == 7) return perfect >= great ? RANK_L : RANK_S;
    return RANK(r);
}

std::string Scores::getRankString() const {
    return getRankString(getRank());
}

std::string Scores::getRankString(RANK rank) {
    return (rank >= RANK_NONE && rank <= RANK_L) ? rankString[rank] : rankString[RANK_NONE];
}
