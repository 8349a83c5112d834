/*
 * Creates, ages and draws the short-lived hit effects. Constructors set the starting state,
 * daAction advances it and returns 0 once the effect is over, and dvdDraw turns the current age
 * into size and alpha. The draws here return 1, so the lifetime is decided by daAction alone.
 * Textures come from slots of the shared resource table, and blending is set once per card by the
 * card's head, so effects that share a card must agree on it, as EFFOXSimple and EFFOXBubble do.
 */
#include "Classes/Game/Effect/effOX.h"

#include <algorithm>
#include <cmath>

#include "Classes/DDSystem/ddGLHelper.h"
#include "Classes/DDSystem/ddRandom.h"
#include "Classes/DDSystem/ddResourceCommon.h"
#include "Classes/DDSystem/ddSystem.h"
#include "Classes/DDSystem/dvTexture.h"
#include "Classes/Game/ddGame.h"
#include "Classes/DDSystem/ddPlayLinks.h"
#include "engine/core/Math.h"
#include "engine/render/GLStateCache.h"

namespace {
constexpr float kPi = 3.14159265358979f;
constexpr DDColor kJustO(0x40FFFFE0u);
constexpr DDColor kToneColors[3] = {DDColor(0xFFFF80FFu), DDColor(0xFF80C0FFu), DDColor(0x80FFFFFFu)};

float channel(int v) {
    return float(v) / 255.0f;
}
}  // namespace

// The four valid indices give the same colour, so the index matters only for the range check.
DDColor gEFFJustOColors(int i) {
    DD_ABORT_IF(i < 0 || i > 3, "gEFFJustOColors %d", i);
    return kJustO;
}

DDColor gEFFJustXColor() {
    return DDColor(0xFF0000F0u);
}

// The upper 16 bits, 0 to 65535, are divided by 65535, so both 0 and 1 can come out exactly.
float gEFFRandom() {
    return float(dcRandStep() / 65536u) / 65535.0f;
}

// Reads the upper 16 bits as a signed number: 0x4000 gives pi/2 and 0x8000 gives -pi, while +pi
// itself is just missed.
float gEFFRandomAngle() {
    return kPi * (1.0f / 32768.0f) * float(int16_t(uint16_t(dcRandStep() >> 16)));
}

// ---------------------------------------------------------------------------------------------

EFFOXBase::EFFOXBase(DV_CARD card, const DCvec& position, int textureSlot, const char* textureFile,
                     bool additive)
    : DSAction(DA_EFFECT),
      DVDraw(card),
      mPos(position),
      mTextureSlot(textureSlot),
      mTextureFile(textureFile),
      mAdditive(additive) {}

DVTexture* EFFOXBase::texture() const {
    DDResourceCommon* table = DDResourceCommon::sThis;
    if (!table) return nullptr;
    DVTexture* t = table->rcTex(mTextureSlot);
    // The first effect that needs the slot loads the file, and later ones find it in the table.
    // Effects built without a file name, the miss and the bubble, depend on the slot being filled
    // elsewhere and draw nothing until it is. A failed load is not stored, so the next call tries
    // again.
    if (!t && mTextureFile) {
        t = DVTexture::newImageFile(mTextureFile);
        if (t) table->rcTexAppend(mTextureSlot, t);
    }
    return t;
}

bool EFFOXBase::bindTexture() const {
    DVTexture* t = texture();
    if (!t) return false;
    engine::GLStateCache::bindTexture2D(t->name());
    return true;
}

void EFFOXBase::dvdIntro() {
    // The corners run in triangle-strip order, and kUV lists its texture corners in the same
    // order; change both together.
    static const float kUnitQuad[12] = {-0.5f, -0.5f, 0, -0.5f, 0.5f, 0, 0.5f, -0.5f, 0, 0.5f, 0.5f, 0};
    static const float kUV[8] = {0, 0, 0, 1, 1, 0, 1, 1};
    DDGLHelper* gl = DDGLHelper::getInstance();
    bindTexture();
    gl->setPos(kUnitQuad);
    gl->setUV(kUV);
    engine::GLStateCache::setBlending(true);
    // Only the head's mAdditive counts here, whatever the other effects of the card were built
    // with.
    engine::GLStateCache::blendFunc(GL_SRC_ALPHA, mAdditive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
}

// The card's quads have been flushed by now, so going back to normal blending and white affects
// only what later cards draw.
void EFFOXBase::dvdOutro() {
    engine::GLStateCache::blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    DDGLHelper* gl = DDGLHelper::getInstance();
    gl->setColor(DDColor(0xFFFFFFFFu));
    gl->unbindTexture();
}

void EFFOXBase::drawQuad(float x, float y, float w, float h, float rotation, float r, float g, float b,
                         float a) {
    DDGLHelper* gl = DDGLHelper::getInstance();
    const float c = std::cos(rotation), s = std::sin(rotation);
    // The first matrix column is the turned width axis, the second the turned height axis, and
    // entries 12 and 13 the centre. With w 10 and a rotation of pi/2 the middle of the right edge,
    // (0.5, 0), lands at (x, y + 5).
    engine::Mat4 world;
    world.m[0] = w * c;
    world.m[1] = w * s;
    world.m[4] = -h * s;
    world.m[5] = h * c;
    world.m[12] = x;
    world.m[13] = y;
    static const float kUV[8] = {0, 0, 0, 1, 1, 0, 1, 1};
    // Draws with whatever texture is bound at the moment, so bindTexture must have succeeded just
    // before.
    gl->drawQuad(engine::GLStateCache::currentTexture2D(), world, kUV, engine::Color4F(r, g, b, a));
}

// ---------------------------------------------------------------------------------------------

EFFOXMiss::EFFOXMiss(const DCvec& position, DDColor color)
    : EFFOXBase(DV_CARD_EFFECT_MISS, position, DDRC_TEX_EVAL_MISS, nullptr, false), mColor(color), mShown(position) {
    // Kept inside the visible field so that a miss at the edge still shows.
    if (DVTexture* t = texture()) {
        const float w = t->designSize().width, h = t->designSize().height;
        // The centre stays at least 0.2 of the width inside the field, so up to 0.3 of the picture
        // may hang over the side. In a field from 0 to 320 a picture 100 wide at x 5 shows at 20.
        // The inner max keeps the upper bound from falling below the lower one, which std::clamp
        // does not allow, when the picture is very large.
        mShown.x = std::clamp(position.x, gScrTopX + 0.2f * w,
                              std::max(gScrTopX + 0.2f * w, gScrTopX + gScrW - 0.2f * w));
        mShown.y = std::clamp(position.y, gScrTopY + 0.25f * h,
                              std::max(gScrTopY + 0.25f * h, gScrTopY + gScrH - 0.25f * h));
    }
}

// Starting from 20, the twentieth call returns 0.
int EFFOXMiss::daAction() {
    return --mCounter > 0 ? 1 : 0;
}

int EFFOXMiss::dvdDraw() {
    DVTexture* t = texture();
    if (!t || !bindTexture()) return 1;
    // Stays opaque down to a counter of 11 (264, capped at 255), then fades over the last ten
    // steps: 10 gives 240, 1 gives 24.
    const float alpha = float(std::min(mCounter * 24, 255)) / 255.0f;
    const engine::Size size = t->designSize();
    drawQuad(mShown.x, mShown.y, size.width, size.height, 0, channel(mColor.r()), channel(mColor.g()),
             channel(mColor.b()), alpha * channel(mColor.a()));
    return 1;
}

// ---------------------------------------------------------------------------------------------

EFFOXSimple::EFFOXSimple(const DCvec& position, float scale)
    : EFFOXBase(DV_CARD_EFFECT_BUBBLE, position, 4, "simple.png", true), mA(scale) {
    // The scale picks the colour, light blue from 0.8 up and orange below, and is also the
    // starting intensity.
    if (scale >= 0.8f) {
        mR = 0.4f, mG = 0.9f, mB = 1.0f;
    } else {
        mR = 1.0f, mG = 0.5f, mB = 0.0f;
    }
}

int EFFOXSimple::daAction() {
    // Intensity falls by a fifth per step. From 1 it is still about 0.107 after ten steps and ends
    // the effect on the eleventh.
    mA *= 0.8f;
    return mA > 0.1f ? 1 : 0;
}

int EFFOXSimple::dvdDraw() {
    if (!bindTexture()) return 1;
    // These starting values describe a level line, for which the beam stands straight up from the
    // note.
    float c = 1, s = 0;
    ddPlayLinks().lineDirection(c, s);
    // The beam stands on the line: its y axis is the line's normal, centred 100a above the note.
    const float cx = mPos.x + 100 * mA * s, cy = mPos.y - 100 * mA * c;
    // The beam widens as it shortens: 16 by 400 at intensity 1, 56 by 200 at 0.5. Being centred
    // 100a above the note with a half length of 200a, it also reaches 100a below it.
    drawQuad(cx, cy, 96 - 80 * mA, 400 * mA, std::atan2(s, c), mR, mG, mB, mA);
    return 1;
}

// ---------------------------------------------------------------------------------------------

EFFOXBubble::EFFOXBubble(const DCvec& position, float scale, int generation)
    : EFFOXParticles(DV_CARD_EFFECT_BUBBLE, position, DDRC_TEX_DIFFUSE, nullptr, true, int(scale * 2)), mScale(scale), mGeneration(generation) {
    // The count is the scale doubled and cut to a whole number: scale 1 gives the two bubbles
    // there is room for, below 0.5 gives none, and 1.5 would give three and abort.
    for (int i = 0; i < mCount; ++i) {
        EFFParticle& p = mParticles[i];
        const float theta = gEFFRandomAngle();
        const float v = 1 + 4 * gEFFRandom();
        p.velocity = DCvec(v * std::cos(theta), v * std::sin(theta), 0);
        // Starts 20 steps of travel out from the note, so with speeds of 1 to 5 the bubbles begin
        // 20 to 100 units away and faster ones further out.
        p.position = mPos + p.velocity * 20;
        p.size = (18 + 36 * gEFFRandom()) * 2.25f;
        const uint32_t seed = dcRandStep();
        const DDColor random((seed << 16) | (seed >> 16));
        const DDColor base = gEFFJustOColors(i % 4);
        p.color = base == random ? base : DDColor::correct(base, random, 0.5f);
    }
}

int EFFOXBubble::daAction() {
    mAge += 0.04f;
    if (mAge >= 1) return 0;
    for (int i = 0; i < mCount; ++i) {
        mParticles[i].position = mParticles[i].position + mParticles[i].velocity;
        // Shrinking the speed by a fifth per step limits the whole drift to five times the
        // starting speed.
        mParticles[i].velocity = mParticles[i].velocity * 0.8f;
    }
    // Each bubble effect starts at most one successor, early in its life, until the generation
    // reaches 0. Scale 1 with generation 2 gives effects of scale 1, 0.75 and 0.5625, holding 2, 1
    // and 1 bubbles. The new effect links itself into its card, so no pointer is kept.
    if (!mSpawned && mAge >= 0.12f && mGeneration > 0) {
        mSpawned = true;
        new EFFOXBubble(mPos, mScale * 0.75f, mGeneration - 1);
    }
    return 1;
}

int EFFOXBubble::dvdDraw() {
    if (mCount == 0 || !bindTexture()) return 1;
    // Stays 1 for the first half of the life, then falls evenly to 0; it shrinks the bubbles and
    // fades them together.
    const float f = std::min((1 - mAge) * 2, 1.0f);
    const float alpha = channel(mParticles[0].color.a()) * f;
    for (int i = 0; i < mCount; ++i) {
        const EFFParticle& p = mParticles[i];
        drawQuad(p.position.x, p.position.y, p.size * f, p.size * f, 0, channel(p.color.r()),
                 channel(p.color.g()), channel(p.color.b()), alpha);
    }
    return 1;
}

// ---------------------------------------------------------------------------------------------

EFFOXNeonO::EFFOXNeonO(const DCvec& position, float scale)
    : EFFOXParticles(DV_CARD_EFFECT_NEON, position, DDRC_TEX_SCALE, "scale.png", false, int(scale)) {
    // A scale below 1 gives no ring, and 2 or more exceeds the single particle and aborts.
    for (int i = 0; i < mCount; ++i) {
        mParticles[i].position = mPos;
        mParticles[i].size = 1.25f;
    }
}

int EFFOXNeonO::daAction() {
    // A sixteenth per step is exact in floating point, so the sixteenth call ends the effect.
    mAge += 0.0625f;
    return mAge >= 1 ? 0 : 1;
}

int EFFOXNeonO::dvdDraw() {
    if (mCount == 0 || !bindTexture()) return 1;
    for (int i = 0; i < mCount; ++i) {
        const EFFParticle& p = mParticles[i];
        // The ring grows while it fades: 80 across at age 0, 140 with alpha 0.75 at age 0.5.
        const float d = (mAge * 96 + 64) * p.size;
        drawQuad(p.position.x, p.position.y, d, d, 0, 0.5f, 0.94f, 1.0f, 1 - mAge * mAge);
    }
    return 1;
}

// ---------------------------------------------------------------------------------------------

EFFOXTone::EFFOXTone(const DCvec& position, float scale)
    : EFFOXParticles(DV_CARD_EFFECT_TONE, position, DDRC_TEX_RANDOM, "random.png", true, int(scale * 3)) {
    // Scale 1 fills the three places, one per tone colour; 4/3 or more would need a fourth and
    // abort.
    for (int i = 0; i < mCount; ++i) {
        EFFParticle& p = mParticles[i];
        const float theta = gEFFRandomAngle();
        const float v = 1 + 3 * gEFFRandom();
        p.velocity = DCvec(v * std::cos(theta), v * std::sin(theta), 0);
        p.position = mPos + p.velocity * 16;
        p.size = 48 + 64 * gEFFRandom();
        p.rotation = gEFFRandomAngle();
        p.color = kToneColors[i % 3];
    }
}

int EFFOXTone::daAction() {
    mAge += 0.05f;
    if (mAge >= 1) return 0;
    for (int i = 0; i < mCount; ++i) {
        EFFParticle& p = mParticles[i];
        p.position = p.position + p.velocity;
        p.velocity = p.velocity * 0.92f;
        // Even and odd particles turn in opposite directions. The step is far smaller than a full
        // turn, so a single correction brings the angle back into -pi to pi.
        p.rotation += (i % 2 == 0 ? 1 : -1) * kPi / 64;
        if (p.rotation > kPi) p.rotation -= 2 * kPi;
        if (p.rotation < -kPi) p.rotation += 2 * kPi;
    }
    return 1;
}

int EFFOXTone::dvdDraw() {
    if (mCount == 0 || !bindTexture()) return 1;
    const float alpha = std::min((1 - mAge) * 2, 1.0f);
    for (int i = 0; i < mCount; ++i) {
        const EFFParticle& p = mParticles[i];
        drawQuad(p.position.x, p.position.y, p.size, p.size, p.rotation, channel(p.color.r()),
                 channel(p.color.g()), channel(p.color.b()), channel(p.color.a()) * alpha);
    }
    return 1;
}

// ---------------------------------------------------------------------------------------------

EFFOXSpark::EFFOXSpark(const DCvec& position, float scale)
    : EFFOXParticles(DV_CARD_EFFECT_SPARK, position, DDRC_TEX_PARTICLE, "particle.png", true, int(scale * 32)) {
    // Scale 1 fills all 32 places; from 33/32 up the count is too large and aborts.
    for (int i = 0; i < mCount; ++i) {
        EFFParticle& p = mParticles[i];
        const float theta = gEFFRandomAngle();
        const float v = 2 + 8 * gEFFRandom();
        p.velocity = DCvec(v * std::cos(theta), v * std::sin(theta), 0);
        p.position = mPos + p.velocity;
        p.size = 4 + 8 * gEFFRandom();
        p.color = gEFFJustOColors(0);
    }
}

int EFFOXSpark::daAction() {
    mAge += 0.0625f;
    if (mAge >= 1) return 0;
    for (int i = 0; i < mCount; ++i) {
        mParticles[i].position = mParticles[i].position + mParticles[i].velocity;
        mParticles[i].velocity = mParticles[i].velocity * 0.96f;
    }
    return 1;
}

int EFFOXSpark::dvdDraw() {
    if (mCount == 0 || !bindTexture()) return 1;
    // Of the particle colour only the alpha is used, cut to a whole step of 255; the sparks are
    // drawn white. With alpha 224, age 0.75 gives 112 of 255.
    const float alpha = float(int(float(mParticles[0].color.a()) * std::min((1 - mAge) * 2, 1.0f))) / 255.0f;
    for (int i = 0; i < mCount; ++i) {
        const EFFParticle& p = mParticles[i];
        drawQuad(p.position.x, p.position.y, p.size, p.size, 0, 1, 1, 1, alpha);
    }
    return 1;
}
