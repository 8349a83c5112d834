/*
 * Moves the judgement line between fixed places on an eased path timed by the play clock, and
 * builds the matrices that carry the notes with it. Setting a position records a start, a target
 * and a rate; each daAction then works out the present point and angle and rebuilds the matrices
 * from them. The drawable and the hit effects read those matrices through the single instance, so
 * the line must exist while they use it.
 */
#include "Classes/GameBM/bmBaseLine.h"

#include <algorithm>
#include <cmath>

#include "Classes/DDSystem/ddAudio.h"
#include "Classes/DDSystem/ddPlayLinks.h"
#include "Classes/DDSystem/ddGLHelper.h"
#include "Classes/DDSystem/ddRandom.h"
#include "Classes/DDSystem/ddResourceCommon.h"
#include "Classes/DDSystem/ddSystem.h"
#include "Classes/DDSystem/dvTexture.h"
#include "engine/render/GLStateCache.h"

// Places 1 and 2 mirror each other, as do 4 and 5. The angles 0.31415927 and 1.4137167 are 18 and
// 81 degrees.
const BMBaseLine::Place BMBaseLine::sPositionList[BLPOS_MAX] = {
    {0, -168, 0},
    {9.6f, -144, 0.31415927f},
    {-9.6f, -144, -0.31415927f},
    {0, -24, 0},
    {3.2f, -24, 1.4137167f},
    {-3.2f, -24, -1.4137167f},
    {0, -168, 0},
    {0, -168, 0},
    {0, 96, 0},
    {0, 24, 0},
};

BMBaseLine* BMBaseLine::sThis = nullptr;

namespace {
constexpr DDRC_TEX kBaseLineTexture = 32;

DCvec pointOf(BLPOS pos) {
    return DCvec(BMBaseLine::sPositionList[pos].x, BMBaseLine::sPositionList[pos].y, 0);
}

// A half turn about the screen normal (the small terms are the float sine of pi) and the shift
// to the field centre.
DCmtx fieldMatrix() {
    // Maps (x, y) to (160 - x, 240 - y), so the standard place (0, -168) lands at (160, 408).
    DCmtx m;
    m.at(0, 0) = -1;
    m.at(0, 1) = -8.742278e-8f;
    m.at(1, 0) = 8.742278e-8f;
    m.at(1, 1) = -1;
    m.at(3, 0) = 160;
    m.at(3, 1) = 240;
    return m;
}
}  // namespace

DVDBaseLine::DVDBaseLine() : DVDraw(DV_CARD_BASE_LINE) {}

int DVDBaseLine::dvdDraw() {
    DVTexture* texture = ddTex(kBaseLineTexture);
    BMBaseLine* line = BMBaseLine::sThis;
    if (!texture || !line) return 1;
    DDGLHelper* gl = DDGLHelper::getInstance();
    engine::GLStateCache::setBlending(true);
    engine::GLStateCache::blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl->pushMatrix();
    gl->multMatrixf(line->blFieldTransform().m);
    texture->setColor(mColor);
    texture->drawAtPoint(0, 0, -texture->designSize().width, -texture->designSize().height * mPulse);
    gl->popMatrix();
    // Each draw closes an eighth of the gap to 1, so a pulse of 2 becomes 1.875, then about 1.766.
    // The speed follows the number of draws, not the clock.
    mPulse += (1.0f - mPulse) * 0.125f;
    return 1;
}

BMBaseLine::BMBaseLine() : DSAction(DA_BASE_LINE) {
    DD_ABORT_IF(sThis != nullptr, "duplicate");
    sThis = this;
    // Start, target and present place are equal, so the line rests until a position is set.
    mStartPos = mTargetPos = mPos = pointOf(0);
    mStartAngle = mTargetAngle = mAngle = sPositionList[0].angle;
    mRandom = gGameRandU();
    mDraw = new DVDBaseLine();
    // The hit effects stand on the line.
    ddPlayLinks().lineDirection = [](float& c, float& s) {
        c = sThis->blLineTransform().at(0, 0);
        s = sThis->blLineTransform().at(0, 1);
    };
}

BMBaseLine::~BMBaseLine() {
    // Puts back the default hook before sThis is cleared; the one set by the constructor would
    // otherwise read through a null pointer.
    ddPlayLinks().lineDirection = DDPlayLinks().lineDirection;
    delete mDraw;
    DD_ABORT_IF(sThis != this, "disappear");
    sThis = nullptr;
}

float BMBaseLine::playTime() {
    const DDMusicPlayer* clock = DDMusicPlayer::sMU;
    return clock ? clock->mTime + clock->mCalibration : 0.0f;
}

int BMBaseLine::daAction() {
    // The order matters: the matrices are built from the point and angle computed here.
    calcTransform();
    rebuildTransforms();
    return 1;
}

void BMBaseLine::calcTransform() {
    // The clamp holds the line at its start before the glide begins and at its target afterwards.
    const float p = std::clamp((playTime() - mStartTime) * mRate, 0.0f, 1.0f);
    // Eases in and out: 1.25 seconds into a five-second glide p is 0.25 and s about 0.156, while
    // halfway both are 0.5.
    const float s = 3 * p * p - 2 * p * p * p;
    mPos = DCvec(mStartPos.x + (mTargetPos.x - mStartPos.x) * s,
                 mStartPos.y + (mTargetPos.y - mStartPos.y) * s, 0);
    mAngle = mStartAngle + (mTargetAngle - mStartAngle) * s;
    mProgress = p;
}

void BMBaseLine::rebuildTransforms() {
    const float c = std::cos(mAngle), s = std::sin(mAngle);
    mLine.dcIdentity();
    mLine.at(0, 0) = c;
    mLine.at(0, 1) = s;
    mLine.at(1, 0) = -s;
    mLine.at(1, 1) = c;
    mLine.at(3, 0) = mPos.x;
    // The offset shift goes into the matrix only; mPos stays unshifted, so the shift never builds
    // up from one glide to the next.
    mLine.at(3, 1) = mPos.y + mOffsetShift;
    mLine.at(3, 2) = mPos.z;
    static const DCmtx kField = fieldMatrix();
    // The line's own rotation and place apply first, then the half turn and shift to the field
    // centre.
    mField = mLine * kField;
}

void BMBaseLine::blSetPosition(BLPOS pos, bool immediate) {
    DD_ABORT_IF(pos < 0 || pos >= BLPOS_MAX, "blPosition %d", pos);
    const float t = playTime();
    // Starting from the present point lets a new command interrupt a running glide without a jump.
    mStartPos = mPos;
    mStartAngle = mAngle;
    mTargetPos = pointOf(pos);
    mTargetAngle = sPositionList[pos].angle;
    mPrevious = mCurrent;
    mCurrent = pos;
    mStartTime = t;
    mEndTime = t + 5;
    mRate = 1.0f / (mEndTime - mStartTime);
    mProgress = 0;
    if (immediate) {
        // With start and target equal, the interpolation gives the target at any progress, so
        // later frames cannot move the line back.
        mStartPos = mPos = mTargetPos;
        mStartAngle = mAngle = mTargetAngle;
        mEndTime = mStartTime;
        mRate = 1024;
        mProgress = 1;
        // Notes created later in this frame already use the new place.
        daAction();
    }
}

// The caller supplies the times, so the glide may lie partly or wholly in the past. Point and
// angle are brought up to date at once, but the matrices wait for the next daAction.
void BMBaseLine::blSetPosition(BLPOS from, float start, BLPOS to, float end) {
    DD_ABORT_IF(from < 0 || from >= BLPOS_MAX, "blPosition %d", from);
    DD_ABORT_IF(to < 0 || to >= BLPOS_MAX, "blPosition %d", to);
    mStartPos = pointOf(from);
    mStartAngle = sPositionList[from].angle;
    mTargetPos = pointOf(to);
    mTargetAngle = sPositionList[to].angle;
    mPrevious = from;
    mCurrent = to;
    mStartTime = start;
    mEndTime = end;
    // An empty or reversed span would divide by zero or run backwards; the rate 1024 finishes the
    // move within about a millisecond of the start time.
    mRate = end - start > 0 ? 1.0f / (end - start) : 1024.0f;
    mProgress = 0;
    calcTransform();
}

void BMBaseLine::blSetEditPos() {
    // Both ends are flattened, so a running glide keeps y at 0 while x and angle go on. The next
    // blSetPosition brings a place's own y back.
    mStartPos.y = 0;
    mTargetPos.y = 0;
}

void BMBaseLine::blSetJust() {
    if (mDraw) mDraw->mPulse = 2.0f;
}

bool BMBaseLine::blIsSide() const {
    // mCurrent changes as soon as a glide starts, so the angle is tested too: 0.965926 is the
    // cosine of 15 degrees, and the line counts as a side line once it has turned further than
    // that.
    return (mCurrent == 4 || mCurrent == 5) && mLine.at(0, 0) < 0.965926f;
}

bool BMBaseLine::blIsCenter() const {
    if (mCurrent != 3 && mCurrent != 4 && mCurrent != 5) return false;
    const float dx = mLine.at(3, 0) - sPositionList[3].x, dy = mLine.at(3, 1) - sPositionList[3].y;
    // Compares squared distances: the line must be within 60 units of place 3, so a glide up from
    // the standard place, 144 units away, counts only near its end.
    return dx * dx + dy * dy < 3600;
}

bool BMBaseLine::blIsBottom() const {
    // Without an offset shift this includes places 1 and 2, which lie exactly at -144.
    return mLine.at(3, 1) <= -144;
}
