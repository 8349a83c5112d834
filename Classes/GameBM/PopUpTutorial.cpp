/*
 * Shows timed hints during play. PopUpTutorial walks its script by the play time and starts two
 * pop-ups for each entry, the text and its bubble, which then live on their own. A pop-up is an
 * action and a drawable at once: the action side counts down and reverses the scaling, the drawing
 * side applies it and ends the pop-up when nothing is left to see.
 */
#include "Classes/GameBM/PopUpTutorial.h"

#include "Classes/DDSystem/LocalizationString.h"
#include "Classes/DDSystem/ddGLHelper.h"
#include "Classes/DDSystem/ddSystem.h"
#include "Classes/DDSystem/ddUtility.h"
#include "Classes/DDSystem/dvTexture.h"
#include "Classes/GameBM/Note/bmNoteBase.h"
#include "engine/render/GLStateCache.h"

PopUpTutorial* PopUpTutorial::sThis = nullptr;

namespace {
constexpr DV_CARD kCardPopUp = DV_CARD_TEX_RECT;
constexpr unsigned kHintColour = 0xFFFFFFFEu;  // white, additive
}  // namespace

// Every hint: width limit 200, font size 22, white drawn additively, the large bubble.
const PopUpTutorialEntry PopUpTutorial::sScript[] = {
    {0.1f, 4, 160, 336, 200, 22, kHintColour, 6, 2},  {11, 4, 160, 192, 200, 22, kHintColour, 7, 2},
    {25, 4, 160, 192, 200, 22, kHintColour, 8, 2},    {33, 4, 160, 192, 200, 22, kHintColour, 9, 2},
    {39, 4, 160, 192, 200, 22, kHintColour, 10, 2},   {46, 4, 160, 192, 200, 22, kHintColour, 11, 2},
    {53, 4, 160, 192, 200, 22, kHintColour, 12, 2},   {60, 4, 160, 192, 200, 22, kHintColour, 13, 2},
    {77, 4, 160, 144, 200, 22, kHintColour, 14, 2},   {81, 3, 160, 408, 200, 22, kHintColour, 15, 2},
    {0, 0, 0, 0, 0, 0, 0, 0, 0},
};

DVDTexRect::DVDTexRect(DVTexture* texture, float x, float y, unsigned colour, float z)
    : DVDraw(kCardPopUp), mTexture(texture), mX(x), mY(y), mZ(z), mColour(colour) {
    // Takes its own reference, so the caller may release the texture while the pop-up is still
    // showing.
    if (mTexture) mTexture->retain();
}

DVDTexRect::~DVDTexRect() {
    if (mTexture) mTexture->release();
}

int DVDTexRect::dvdDraw() {
    // A pop-up starts at 0.25 and is drawn at 0.5, 0.75 and 1, where the clamp holds it. After the
    // rate turns negative it is drawn at 0.75, 0.5 and 0.25, then ends.
    mScale += mRate;
    if (mScale > 1) mScale = 1;
    // Tested before the texture, so a pop-up without a picture still runs out.
    if (mScale <= 0) return 0;
    if (!mTexture) return 1;
    // The lowest bit of the colour chooses the blending: 0xFFFFFFFE adds to the background,
    // 0xFFFFFFFF covers it.
    const bool additive = (mColour & 1u) == 0;
    engine::GLStateCache::setBlending(true);
    engine::GLStateCache::blendFunc(GL_SRC_ALPHA, additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
    DDGLHelper* gl = DDGLHelper::getInstance();
    gl->pushMatrix();
    gl->translatef(0, 0, mZ);
    mTexture->setColor(DDColor(uint32_t(mColour)));
    mTexture->drawAtPoint(mX, mY, mScale);
    gl->popMatrix();
    // Puts normal blending back, or whatever is drawn next would inherit the additive mode.
    engine::GLStateCache::blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    return 1;
}

DVDTexRectPop::DVDTexRectPop(DVTexture* texture, float x, float y, unsigned colour, float z, int frames)
    : DVDTexRect(texture, x, y, colour, z), DSAction(DA_OVERLAY), mFrames(frames) {
    mScale = 0.25f;
    mRate = 0.25f;
}

int DVDTexRectPop::daAction() {
    // The count stops at 0, so the rate is reversed just once. Starting with 0 frames never
    // reverses it, and the pop-up stays at full size.
    if (mFrames > 0 && --mFrames == 0) mRate = -mRate;
    // The drawing side removes the whole pop-up once its scale reaches 0.
    return 1;
}

PopUpTutorial::PopUpTutorial() : DSAction(DA_SCHEDULER) {
    DD_ABORT_IF(sThis != nullptr, "duplicate");
    sThis = this;
    // The order matters: an entry's bubble number is the index here, so the script's 2 picks
    // tuto_l.png.
    static const char* const kBubbles[4] = {"tuto_s.png", "tuto_m.png", "tuto_l.png", "tuto_xl.png"};
    for (int i = 0; i < 4; ++i) mBubble[i] = DVTexture::newImageFile(kBubbles[i]);
}

PopUpTutorial::~PopUpTutorial() {
    for (DVTexture*& bubble : mBubble) {
        // Pop-ups still on screen keep their bubble through their own reference.
        if (bubble) bubble->release();
        bubble = nullptr;
    }
    DD_ABORT_IF(sThis != this, "disappear");
    sThis = nullptr;
}

int PopUpTutorial::daAction() {
    const PopUpTutorialEntry& entry = sScript[mNext];
    // A start of 0 marks the end of the script, which is why the first hint begins at 0.1.
    if (entry.start == 0) return 0;
    // Only the next entry is looked at, so starts must rise. If play begins at 30 seconds, the
    // hints for 0.1, 11 and 25 appear on three successive calls.
    if (BMNoteBase::ntPlayTime() < entry.start) return 1;
    // Counted in action calls at 60 a second: 4 seconds make 240.
    const int frames = int(entry.duration * 60);
    DVTexture* text = DVTexture::newStringAutoSizeWidthClamp(GetLocalizationString(entry.textEntry), 1,
                                                             "fonts/font.ttf", entry.fontSize, entry.widthLimit);
    // The next hint overwrites both pointers; nothing here deletes the pop-ups, which end by
    // themselves.
    mText = new DVDTexRectPop(text, entry.x, entry.y, entry.colour, 0, frames);
    if (text) text->release();  // the pop-up holds its own reference
    mPicture = new DVDTexRectPop(mBubble[entry.bubble], entry.x, entry.y + 6, 0xFFFFFFFFu, 0, frames);
    ++mNext;
    // The last hint: the actor goes, its pop-ups stay for their time.
    return sScript[mNext].start == 0 ? 0 : 1;
}
