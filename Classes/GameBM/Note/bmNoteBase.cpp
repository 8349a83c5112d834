/*
 * Each frame daAction turns the play time into dt, the seconds since the note was due (negative
 * while it approaches), and passes it to the handler of the current state. In move a press is
 * judged or the window runs out: passing leads to over, a bad press to drop, and a hit ends the
 * note at once. Move and over recompute the place from dt in the base line's frame and then carry
 * it into the field, while drop adds up a velocity of its own. A handler's false becomes
 * daAction's 0.
 */
#include "Classes/GameBM/Note/bmNoteBase.h"

#include <algorithm>
#include <cmath>

#include "Classes/DDSystem/RuraZizoredor.h"
#include "Classes/DDSystem/ddAudio.h"
#include "Classes/DDSystem/ddSystem.h"
#include "Classes/Game/Effect/effOXLauncher.h"
#include "Classes/Game/ddGame.h"
#include "Classes/GameBM/GameBm.h"
#include "Classes/GameBM/Note/bmNoteDraw.h"
#include "Classes/GameBM/bmBaseLine.h"
#include "Classes/GameBM/bmLane.h"

std::unordered_map<int, BMNoteBase*> BMNoteBase::sNoteMap;

namespace {
constexpr float kPi = 3.1415927f;
constexpr DDColor kGrey{0xA0A0A0FFu};
constexpr DDColor kJustColor{0xFFD0A0FFu};

void launch(OX_TYPE type, const DCvec& at, float scale) {
    EOXLauncher::gLaunch(type, at, scale);
}
}  // namespace

float BMNoteBase::ntPlayTime() {
    const DDMusicPlayer* mu = DDMusicPlayer::sMU;
    return mu ? mu->mTime + mu->mCalibration : 0.0f;
}

DCvec BMNoteBase::ntToField(const DCvec& local) {
    if (BMBaseLine::sThis) return BMBaseLine::sThis->blFieldTransform().dcTransform(local);
    // Without a base line the local frame is the field turned half round about (160, 240).
    return DCvec(160 - local.x, 240 - local.y, local.z);
}

BMNoteBase* BMNoteBase::ntFind(int index) {
    auto it = sNoteMap.find(index);
    return it == sNoteMap.end() ? nullptr : it->second;
}

bool BMNoteBase::ntViewer() {
    return gViewerMode();
}

BMNoteBase::BMNoteBase(int index, NoteData& row) : DSAction(DA_NOTE), mIndex(index), mNote(row) {
    BMNoteBase*& slot = sNoteMap[index];
    DD_ABORT_IF(slot != nullptr, "sNoteMap duplicate %d", index);
    slot = this;
    const int lane = gBMNotePtoLaneN(row.mP);
    // Lanes are 50.4 wide from field x 34, and local x runs against field x around 160: lane 0 has
    // its centre at 59.2 and gets 100.8, lane 4 at 260.8 and gets -100.8.
    mBase = DCvec(std::clamp(160 - (34 + float(lane) * 50.4f + 25.2f), -126.0f, 126.0f), 0, 0);
    const GameBm* game = GameBm::sThis;
    const float speed = game ? game->mSpeed : gHiSpeedCo * GameBm::kSpeedBase;
    const bool flip = game && game->mFlip;
    // Local y is this velocity times dt, so an unflipped note comes from positive y and reaches 0
    // exactly when it is due.
    mVel = DCvec(0, flip ? speed : -speed, 0);
    mAngle = flip ? kPi : 0.0f;
    mLocal = mBase + mVel * (ntPlayTime() - float(row.mT) / 1000);
    mField = ntToField(mLocal);
    if (Score::sThis) ++Score::sThis->mCreated;
}

BMNoteBase::~BMNoteBase() {
    delete mDraw;
    mDraw = nullptr;
    ntRegionDelete();
    if (!mScored && Score::sThis && !ntViewer()) ntSetScore(EVAL_MISS);
    auto it = sNoteMap.find(mIndex);
    DD_ABORT_IF(it == sNoteMap.end() || it->second != this, "sNoteMap disappear %d", mIndex);
    it->second = nullptr;
}

int BMNoteBase::daAction() {
    const float dt = ntPlayTime() - float(mNote.mT) / 1000;
    bool alive = true;
    switch (mState) {
        case kStateMove:
            alive = ntStateMove(dt);
            break;
        case kStateOver:
            alive = ntStateOver(dt);
            break;
        case kStateDrop:
            alive = ntStateDrop(dt);
            break;
        default:
            DD_ABORT_IF(true, "mState %d", mState);
    }
    return alive ? 1 : 0;
}

void BMNoteBase::ntSetScore(EVAL e) {
    DD_ABORT_IF(mScored, "ntSetScore( %d )", int(e));
    mScored = true;
    if (Score::sThis) Score::sThis->scAddScore(e);
}

int BMNoteBase::ntEvaluate(float dt) const {
    // In whole microseconds, so a press exactly on a window's edge (100 ms late) is judged by
    // the edge and not by the rounding of the sum that gave its time.
    const long a = std::lround(std::fabs(double(dt)) * 1e6);
    if (a <= std::lround(double(kPerfectWindow) * 1e6)) return EVAL_PERFECT;
    // With mUnit at 0.1, 50 ms off gives 2 - 0 = 2, 150 ms gives 2 - 1 = 1, and 200 ms or more
    // gives 0.
    return std::max(2 - int(a / std::lround(double(mUnit) * 1e6)), 0);
}

bool BMNoteBase::ntJudgePress(float dt) {
    const int j = ntEvaluate(dt);
    if (Score::sThis) Score::sThis->scAddHitTiming(mIndex, dt, EVAL(j));
    if (j <= 0) {
        ntSetScore(EVAL_MISS);
        ntSetStateDrop();
        return true;
    }
    // The score must be set before false is returned, because the destructor counts an unscored
    // note as a miss.
    ntSetScore(EVAL(j));
    if (BMBaseLine::sThis) BMBaseLine::sThis->blSetJust();
    // A judgement of 1 launches the effect at half of sCo, 2 or more at the full value.
    launch(OX_HIT, mField, EOXLauncher::sCo * std::min(float(j) * 0.5f, 1.0f));
    ntReportHit(dt);
    if (mDraw) {
        mDraw->dnSetSlash();
        // Forgetting the pointer keeps the destructor from deleting the drawable, which still has
        // its slash to show.
        mDraw = nullptr;
    }
    return false;
}

void BMNoteBase::ntReportHit(float dt) {
    if (GameBm::sThis) GameBm::sThis->adjustNote(mIndex, int((float(mNote.mT) / 1000 + dt) * 1000));
}

void BMNoteBase::ntFollow(float dt) {
    ntMove(dt);
    ntRegion(dt);
    ntJustDraw(dt);
}

bool BMNoteBase::ntStateMove(float dt) {
    // Judged at the press's own instant, not at the frame that handles it.
    if (mRegion && (mFingerMask & gInputPress())) return ntJudgePress(dt + gInputPressOffset(mFingerMask));
    ntFollow(dt);
    return true;
}

void BMNoteBase::ntRegionCreate() {
    if (mRegion || ntViewer()) return;
    mRegion = new DTRegionSphere(mField.x, mField.y, mRadius);
    mFingerMask = u32(1) << mRegion->dtrSlot();
}

void BMNoteBase::ntRegionDelete() {
    delete mRegion;
    mRegion = nullptr;
    mFingerMask = 0;
}

// By default the region is kept from dt = -0.75 to 0.2, the upper end being where ntEvaluate
// reaches 0. A press more than 0.2 s early is therefore taken and judged a miss. While the stroke
// handler is paused nothing changes here, so a note does not pass either.
void BMNoteBase::ntRegion(float dt) {
    if (DDStroke::dsmThis && DDStroke::dsmThis->mPause) return;
    if (mState != kStateMove || dt < -mLead) return;
    if (dt <= 2 * mUnit) {
        ntRegionCreate();
        if (mRegion) mRegion->dtrSetCentre(mField.x, mField.y);
        return;
    }
    ntRegionDelete();
    ntPassed();
    mState = kStateOver;
}

void BMNoteBase::ntPassed() {
    if (ntViewer()) return;
    ntSetScore(EVAL_MISS);
    launch(OX_MISS, mField, EOXLauncher::sCo);
    if (mDraw) mDraw->mColor = kGrey;
}

void BMNoteBase::ntJustDraw(float dt) {
    // The squared limit stands for 1/30 s on either side of the due time, and mJust lets the flash
    // happen once.
    if (mJust || dt * dt >= 0.0011111113f) return;
    mJust = true;
    if (mDraw) {
        mDraw->mScale = 1.75f;
        mDraw->mColor = kJustColor;
    }
    if (BMBaseLine::sThis) BMBaseLine::sThis->blSetJust();
}

bool BMNoteBase::ntIsExit(float dt, float margin) const {
    // A note that is not yet due may be outside the field on its way in, so it does not count as
    // gone.
    if (dt < 0) return false;
    const float dx = mField.x - 160, dy = mField.y - 240;
    const float w = gScrW_2 + margin, h = gScrH_2 + margin;
    return dx * dx > w * w || dy * dy > h * h;
}

bool BMNoteBase::ntStateOver(float dt) {
    ntMove(dt);
    // In the viewer the time can be moved back, so a note that has left the field is kept.
    if (ntViewer() || dt < 0) return true;
    return !ntIsExit(dt, mRadius);
}

void BMNoteBase::ntSetStateDrop() {
    mState = kStateDrop;
    ntRegionDelete();
    // From here mVel is in units per frame, not per second: sideways towards the local centre,
    // with y losing 1/12 each frame.
    mVel.x = mLocal.x < 0 ? 2.0f : -2.0f;
    mVel.y = 2.0f;
    if (!ntViewer()) launch(OX_MISS, mField, EOXLauncher::sCo);
}

bool BMNoteBase::ntStateDrop(float) {
    mAngle += 0.20943953f;
    if (mAngle > kPi) mAngle -= 2 * kPi;
    mVel.y -= 0.083333336f;
    mLocal = mLocal + mVel;
    mField = ntToField(mLocal);
    // The opacity follows the vertical speed, from 255 at 2 down to 0 at -6, so the note is
    // removed after about 93 frames.
    const int alpha = int((mVel.y + 6) * 0.125f * 255);
    if (mDraw) {
        mDraw->mAngle = mAngle;
        mDraw->mPos = mField;
        mDraw->mColor = DDColor(255, 255, 255, std::clamp(alpha, 0, 255));
    }
    return alpha > 7;
}

void BMNoteBase::ntPlace() {
    mField = ntToField(mLocal);
    if (mDraw) mDraw->mPos = mField;
}

void BMNoteBase::ntMove(float dt) {
    mLocal = mBase + mVel * dt;
    ntPlace();
}
