/*
 * Draws the head-up display of a play from a Score it only reads. The action pass prints the
 * numbers and steps the timers and easings; the draw pass paints the pictures and also advances
 * the shown gauge and the sparkle, so those two move once per draw. Hits come in from the score
 * through setLastEval and addScore, which only set timers and scales for later frames to ease
 * back. Pictures the play display loads are its own and are released with it, while gauge, clock,
 * judgement and label pictures are fetched through ddTex on each use and may be absent.
 */
#include "Classes/GameBM/Score/ScoreDraw.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Classes/DDSystem/RuraZizoredor.h"
#include "Classes/DDSystem/ddAudio.h"
#include "Classes/DDSystem/ddFont.h"
#include "Classes/DDSystem/ddGLHelper.h"
#include "Classes/DDSystem/ddRandom.h"
#include "Classes/DDSystem/ddResourceCommon.h"
#include "Classes/DDSystem/ddTimer.h"
#include "Classes/DDSystem/dvTexture.h"
#include "Classes/Game/ddGame.h"
#include "Classes/GameBM/bmVazade.h"

namespace {

constexpr DDColor kWhite{0xFFFFFFFFu};
constexpr DDRC_TEX kGaugeFrame = DDRC_TEX_GAUGE_FRAME, kGaugeFill = DDRC_TEX_GAUGE_FILL, kGaugeTip = DDRC_TEX_GAUGE_TIP,
                   kClock = DDRC_TEX_CLOCK_OFF, kClockPie = DDRC_TEX_CLOCK_ON;
constexpr DDRC_TEX kEvalPicture = DDRC_TEX_EVAL_MISS;  // miss, good, great, perfect
// The header's score box: the points large in its middle, the best score small at its top right.
constexpr float kPointsX = 112, kBestX = 208, kBestCaptionRight = 205;
constexpr DDColor kBestColor{0x9FF6FFFFu};

void releaseTexture(DVTexture*& texture) {
    if (texture) texture->release();
    texture = nullptr;
}

void printText(FONTS font, float x, float y, float size, DDColor color, const char* text) {
    if (DDFont::sThis[font]) DDFont::sThis[font]->gPringEntry(x, y, size, color, text);
}

DDColor withAlpha(DDColor color, int alpha) {
    return DDColor(color.r(), color.g(), color.b(), std::clamp(alpha, 0, 255));
}

// The colour stays on the texture, which other drawing may share, so it is put back to white
// afterwards.
void drawTinted(DVTexture* texture, DDColor color, float x, float y, float w, float h) {
    if (!texture) return;
    texture->setColor(color);
    texture->drawAtPoint(x, y, w, h);
    texture->setColor(kWhite);
}

}  // namespace

// Play display.

ScoreDrawPlay::ScoreDrawPlay(Score& score, bool fullLayout) : ScoreDrawPlay(score, fullLayout, true) {}

// Starting from the score's current level and gauge avoids a false level flash on the first
// judgement and a gauge sliding in from elsewhere. The sparkle gets random starts so the tips are
// spread out.
ScoreDrawPlay::ScoreDrawPlay(Score& score, bool fullLayout, bool withPictures)
    : DSAction(DA_SCORE), DVDraw(DV_CARD_SCORE), mScore(score), mFullLayout(fullLayout) {
    mLastFever = score.mFever;
    mGaugeShown = score.mGauge;
    for (float& s : mSparkle) s = float(dcRandStep() >> 16) / 65535.0f * 100.0f;
    if (withPictures) loadPictures();
}

ScoreDrawPlay::~ScoreDrawPlay() {
    releaseTexture(mHeader);
    releaseTexture(mWhite);
    releaseTexture(mTitle);
    releaseTexture(mBestCaption);
    for (DVTexture*& m : mMult) releaseTexture(m);
    releaseTexture(mStop);
    releaseTexture(mStart);
}

void ScoreDrawPlay::loadPictures() {
    mHeader = DVTexture::newImageFile("game_header_bar.png");
    mWhite = DVTexture::newImageFile("game/Tex/white.png");
    // An empty title would make no texture; one space keeps the picture's layout.
    const std::string title = gSongName().empty() ? std::string(" ") : gSongName();
    mTitle = DVTexture::newStringAutoSizeWidthClamp(title, 0, "fonts/font.ttf", 12.5f, 320);
    mBestCaption = DVTexture::newStringAutoSize("BEST", 0, "fonts/font.ttf", 7);
    if (mBestCaption) mBestCaption->setColor(kBestColor);
    static const char* const kMult[5] = {"scoreX12.png", "scoreX14.png", "scoreX16.png", "scoreX18.png",
                                         "scoreX20.png"};
    // Index 0 is the picture for level 1; level 0, with multiplier 1.0, has none.
    for (int i = 0; i < 5; ++i) mMult[i] = DVTexture::newImageFile(kMult[i]);
    mStop = DVTexture::newImageFile("edit_stop_btn.png");
    mStart = DVTexture::newImageFile("edit_start_btn.png");
}

bool ScoreDrawPlay::isBlinkFrame() {
    return (int(ddStageTimerPassage() * 6) & 1) != 0;
}

void ScoreDrawPlay::formatRemaining(float totalSec, float playSec, char* out, int size) {
    // Fractions are cut before splitting: 125.9 s in total with 60.5 s played leaves 65 and prints
    // ";01:05". Past the end the clamp holds ";00:00".
    const int left = std::max(0, int(totalSec - playSec));
    std::snprintf(out, size_t(size), ";%02d:%02d", left / 60, left % 60);
}

float ScoreDrawPlay::timerFraction(float totalSec, float playSec) {
    // The added 0.01 keeps a zero total from dividing by zero; it also leaves the share just under
    // 1 when the play time equals the total.
    return std::clamp(playSec / (totalSec + 0.01f), 0.0f, 1.0f);
}

void ScoreDrawPlay::setLastEval(EVAL e) {
    mLastEval = e;
    mEvalTimer = 60;
    mEvalScale = 1.5f;
    // Score has already set its new level when it calls this, so a change shows here at once, a
    // drop to 0 after a miss included.
    if (mScore.mFever != mLastFever) {
        mLastFever = mScore.mFever;
        mFeverFlash = 120;
    }
}

void ScoreDrawPlay::easeEvaluate() {
    if (mEvalTimer <= 0) return;
    --mEvalTimer;
    mEvalScale += (1.0f - mEvalScale) / 6.0f;
}

void ScoreDrawPlay::printTexts(float top) {
    char text[32];
    if (mFullLayout) {
        // The large counter is the play's points; the small line beside the "BEST" caption is
        // the player's best score on this chart, when the record has one.
        std::snprintf(text, sizeof(text), "%06d", mScore.mPoints);
        printText(0, kPointsX, top + 12, 24, kWhite, text);
        if (gSongBestScore() > 0) {
            std::snprintf(text, sizeof(text), "%06d", gSongBestScore());
            printText(0, kBestX, top + 5, 10, kBestColor, text);
        }
    } else {
        std::snprintf(text, sizeof(text), "%06d", mScore.mPoints);
        printText(0, 96, top + 4, 32, kWhite, text);
    }
    formatRemaining(gVazadeTotalTimeSec, mScore.mPlayTime, text, sizeof(text));
    printText(5, 265, top + 26, 10, kWhite, text);
}

int ScoreDrawPlay::daAction() {
    printTexts(gScrTopY);
    easeEvaluate();
    // The level-change flash shows the multiplier in the middle of the field; while the stage is
    // paused it rests in the header, clear of the pause menu's panel.
    const bool paused = DDStroke::dsmThis && DDStroke::dsmThis->mPause;
    // Read before the countdown, so a value of 120 gives 120 flash frames. The countdown does not
    // look at the pause, so flash frames spent paused are gone.
    const bool flash = mFeverFlash > 0 && !paused;
    if (mFeverFlash > 0) --mFeverFlash;
    const float tx = flash ? 160.0f : 262.4f, ty = flash ? 112.0f : 72.0f, ts = flash ? 1.5f : 1.0f;
    mMultX += (tx - mMultX) * 0.25f;
    mMultY += (ty - mMultY) * 0.25f;
    mMultScale += (ts - mMultScale) * 0.25f;
    return 1;
}

void ScoreDrawPlay::drawBase(bool blink, float top) {
    if (mHeader) mHeader->drawAtPoint(160, top + mHeader->designSize().height * 0.5f);
    const float bandTop = top + (mHeader ? mHeader->designSize().height : 0.0f);
    const bool warning = mScore.mGauge <= 1.0f / 3.0f && blink;
    const DDColor tint = warning ? DDColor(0x76, 0x00, 0x14, 0xA6) : DDColor(0, 0, 0, 0x4C);
    if (mWhite) {
        mWhite->setColor(tint);
        mWhite->draw(0, bandTop, 320, 62);
        mWhite->setColor(kWhite);
    } else {
        DDGLHelper::getInstance()->drawRect(0, bandTop, 320, 62, tint);
    }
    if (mTitle) mTitle->draw(10, top + 46);
    if (mBestCaption && gSongBestScore() > 0)
        mBestCaption->draw(kBestCaptionRight - mBestCaption->designSize().width, top + 5);
}

void ScoreDrawPlay::drawGauge(bool, float top) {
    mGaugeShown += (mScore.mGauge - mGaugeShown) / 12.0f;
    DVTexture* frame = ddTex(kGaugeFrame);
    if (!frame) return;
    const float w = frame->designSize().width, h = frame->designSize().height;
    const float left = 160 - w * 0.5f, y = top + 37;
    frame->drawAtPoint(160, y);
    const float fillW = w * std::clamp(mGaugeShown, 0.0f, 1.0f);
    // Width and right texture edge shrink together, so the fill is cut off rather than squeezed:
    // at 0.5 the left half of the picture covers the left half of the frame.
    if (DVTexture* fill = ddTex(kGaugeFill)) fill->draw(left, y - h * 0.5f, fillW, h, 0, 0, mGaugeShown, 1);
    DVTexture* tip = ddTex(kGaugeTip);
    if (!tip) return;
    const float tipX = left + fillW;
    tip->drawAtPoint(tipX, y);
    // Tests the real gauge, not the eased one. The 0.999 cap of a short combo passes too, so the
    // sparkle can show while Score does not yet count the gauge as full.
    if (mScore.mGauge < 0.99f) return;
    // The full-gauge sparkle: three tips trail behind, each scrolling at its own pace.
    for (int i = 0; i < 3; ++i) {
        mSparkle[i] += 2 + 0.25f * i;
        // Each tip restarts near the end of the bar after 120 units, just as its alpha runs out;
        // halfway, at 60, the alpha is 96.
        if (mSparkle[i] > 120) mSparkle[i] = 2;
        const int alpha = int(192 - mSparkle[i] / 120 * 192);
        drawTinted(tip, withAlpha(kWhite, alpha), tipX - mSparkle[i], y, tip->designSize().width,
                   tip->designSize().height);
    }
}

void ScoreDrawPlay::drawTimer(bool, float top) {
    const float cx = 289, cy = top + 31;
    if (DVTexture* clock = ddTex(kClock)) clock->drawAtPoint(cx, cy);
    DVTexture* pie = ddTex(kClockPie);
    const float share = timerFraction(gVazadeTotalTimeSec, mScore.mPlayTime);
    if (!pie || share <= 0) return;
    // A fan from twelve o'clock, one vertex per sixteenth of a turn, the last at the exact share.
    constexpr int kMax = 18;
    float pos[kMax * 2], uv[kMax * 2];
    const float rx = pie->designSize().width * 0.5f, ry = pie->designSize().height * 0.5f;
    const float end = share * 2 * float(M_PI);
    int n = 0;
    auto put = [&](float c, float s) {
        pos[n * 2] = cx + c * rx;
        pos[n * 2 + 1] = cy + s * ry;
        uv[n * 2] = (0.5f + 0.5f * c) * pie->maxS();
        uv[n * 2 + 1] = (0.5f + 0.5f * s) * pie->maxT();
        ++n;
    };
    put(0, 0);
    // Subtracting a quarter turn puts angle 0 at twelve o'clock. The bound keeps the last of the
    // 18 places for the closing vertex: a full turn uses one centre, 16 rim points and that one,
    // even if rounding in the summed angle would let a further step in.
    for (float a = 0; a < end && n < kMax - 1; a += float(M_PI) / 8) put(std::cos(a - float(M_PI_2)), std::sin(a - float(M_PI_2)));
    put(std::cos(end - float(M_PI_2)), std::sin(end - float(M_PI_2)));
    DDGLHelper* gl = DDGLHelper::getInstance();
    gl->drawTriangleFan(pie->name(), pos, uv, n, kWhite);
    gl->unbindTexture();
}

void ScoreDrawPlay::drawEvaluate() {
    if (mEvalTimer <= 0) return;
    DVTexture* picture = ddTex(kEvalPicture + mLastEval);
    if (!picture) return;
    // Opaque until 20 frames are left, since 20 * 768 / 60 is 256, then fading evenly: 10 frames
    // left give 128.
    const int alpha = std::min(mEvalTimer * 768 / 60, 255);
    drawTinted(picture, withAlpha(kWhite, alpha), 160, 80, picture->designSize().width * mEvalScale,
               picture->designSize().height * mEvalScale);
}

void ScoreDrawPlay::drawCombo(bool blink) {
    const int level = mScore.mFever;
    if (level < 1 || level > 5) return;
    DVTexture* picture = mMult[level - 1];
    // Drawn on every frame of the flash and only on blink frames afterwards. Level n uses picture
    // n - 1, so level 0 has to leave before the lookup.
    if (!picture || !(mFeverFlash > 0 || blink)) return;
    picture->drawAtPoint(mMultX, mMultY, mMultScale);
}

int ScoreDrawPlay::dvdDraw() {
    const bool blink = isBlinkFrame();
    const float top = gScrTopY;
    drawBase(blink, top);
    drawGauge(blink, top);
    drawTimer(blink, top);
    drawEvaluate();
    drawCombo(blink);
    const bool paused = DDMusicPlayer::sMU && DDMusicPlayer::sMU->mState == DDMusicPlayer::kPaused;
    if (DVTexture* face = paused ? mStart : mStop) face->drawAtPoint(23, top + 23);
    return 1;
}

// Combo display.

const float ScoreDrawCombo::sLevelScale[Score::kLevels] = {0, 0.625f, 0.625f, 0.75f, 0.75f, 1.0f};
// Levels 4 and 5 share the top label.
const int ScoreDrawCombo::sLabelSlot[Score::kLevels] = {-1,
                                                      DDRC_TEX_COMBO,
                                                      DDRC_TEX_FEVER1_EFFECT,
                                                      DDRC_TEX_FEVER2_EFFECT,
                                                      DDRC_TEX_FEVER_LINE_EFFECT,
                                                      DDRC_TEX_FEVER_LINE_EFFECT};

ScoreDrawCombo::ScoreDrawCombo(Score& score) : DSAction(DA_SCORE), DVDraw(DV_CARD_COMBO), mScore(score) {}

void ScoreDrawCombo::addScore() {
    // Both scales start above their resting values of 1 and 0.9, and daAction closes a tenth of
    // the gap each frame; a hit during the pop starts it over.
    mPop = 1.125f;
    mLabelScale = 1.0f;
}

bool ScoreDrawCombo::hasLabel(int level) const {
    // The range test comes first because it guards the array index; level 0 then fails on its slot
    // of -1, and a level whose picture is absent fails on the lookup.
    return level >= 0 && level < Score::kLevels && sLabelSlot[level] >= 0 && ddTex(sLabelSlot[level]);
}

int ScoreDrawCombo::fontOf(int combo) {
    if (combo < 20) return 1;
    if (combo < 50) return 2;
    if (combo < 100) return 3;
    return 4;
}

int ScoreDrawCombo::daAction() {
    ++mFrame;
    mPop += (1.0f - mPop) * 0.1f;
    mLabelScale += (0.9f - mLabelScale) * 0.1f;
    if (mLevelUpFlash > 0) --mLevelUpFlash;
    const int level = mScore.mFever;
    if (level < 1) return 1;
    const float size = 98.2f * sLevelScale[level] * mPop;
    char text[16];
    std::snprintf(text, sizeof(text), "%d", mScore.mCombo);
    // Taking a digit as three quarters of the size wide, the text starts half its width left of
    // 160. With two digits at level 3 and no pop the size is 73.65 and the start is near 104.8.
    // Counts longer than four digits keep the four-digit start, which at level 5 is near 12.7.
    const int digits = std::min(int(std::strlen(text)), 4);
    printText(fontOf(mScore.mCombo), 160 - 0.375f * size * float(digits), 144 - size * 0.5f, size, kWhite, text);
    return 1;
}

int ScoreDrawCombo::dvdDraw() {
    const int level = mScore.mFever;
    if (level < 1 || !hasLabel(level)) return 1;
    DVTexture* label = ddTex(sLabelSlot[level]);
    const float size = 98.2f * sLevelScale[level] * mPop;
    // The level-up flash brightens the label for a second.
    const DDColor color = mLevelUpFlash > 0 && (mLevelUpFlash & 4) ? DDColor(0xFFFFA0FFu) : kWhite;
    drawTinted(label, color, 160, 144 + size * 0.5f + label->designSize().height * 0.5f * mLabelScale,
               label->designSize().width * mLabelScale, label->designSize().height * mLabelScale);
    return 1;
}

// Viewer display.

ScoreDrawViewer::ScoreDrawViewer(Score& score) : ScoreDrawPlay(score, false, true) {
    mCaption = DVTexture::newStringAutoSizeWidthClamp("diz確認", 1, "fonts/font.ttf", 20, 256);
}

ScoreDrawViewer::~ScoreDrawViewer() {
    releaseTexture(mCaption);
}

// Replaces the play display's step entirely: no points are printed and no easing runs, which is
// enough because dvdDraw here leaves out the parts that need it.
int ScoreDrawViewer::daAction() {
    char text[32];
    formatRemaining(gVazadeTotalTimeSec, mScore.mPlayTime, text, sizeof(text));
    printText(5, 265, gScrTopY + 26, 10, kWhite, text);
    return 1;
}

int ScoreDrawViewer::dvdDraw() {
    const bool blink = isBlinkFrame();
    drawBase(blink, gScrTopY);
    drawTimer(blink, gScrTopY);
    if (mCaption) mCaption->drawAtPoint(160, gScrTopY + 30);
    return 1;
}

// Calibration display.

ScoreDrawCalib::ScoreDrawCalib(Score& score) : ScoreDrawPlay(score, false, false) {}

int ScoreDrawCalib::daAction() {
    // setLastEval still starts the judgement timer here; without this step the picture would
    // neither shrink back nor fade.
    easeEvaluate();
    return 1;
}

int ScoreDrawCalib::dvdDraw() {
    drawEvaluate();
    return 1;
}
