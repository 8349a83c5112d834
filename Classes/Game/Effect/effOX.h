#pragma once
// The hit effects: short-lived particle bursts at a note's field position. Each is an actor
// (category 7) that ages and removes itself, and a drawable in its own card whose head sets up
// the texture, the unit quad and the blending for all effects of that card.
#include "Classes/DDSystem/dcMath.h"
#include "Classes/DDSystem/ddColor.h"
#include "Classes/DDSystem/ddSystem.h"
#include "Classes/DDSystem/dsAction.h"
#include "Classes/DDSystem/dvVision.h"

class DVTexture;

// The hit colour table (four entries, light cyan with alpha 224); an index above 3 is fatal.
DDColor gEFFJustOColors(int i);
DDColor gEFFJustXColor();

// A fresh random fraction 0 ... 1 and a fresh angle -pi ... pi from the background stream.
float gEFFRandom();
float gEFFRandomAngle();

struct EFFParticle {
    DCvec position;
    DCvec velocity;
    float size = 0;
    float rotation = 0;
    DDColor color;
};

// What every effect shares: its position, the card set-up and the particle quad.
class EFFOXBase : public DSAction, public DVDraw {
  public:
    EFFOXBase(DV_CARD card, const DCvec& position, int textureSlot, const char* textureFile, bool additive);
    void dvdIntro() override;
    void dvdOutro() override;

    const DCvec& position() const { return mPos; }

  protected:
    // The effect's texture (loaded into its table slot on first use); none without a table.
    DVTexture* texture() const;
    // Binds the texture; false when there is none to draw with.
    bool bindTexture() const;
    // The unit quad scaled by (w, h), turned by rotation and moved to (x, y), in a colour.
    static void drawQuad(float x, float y, float w, float h, float rotation, float r, float g, float b,
                         float a);

    DCvec mPos;

  private:
    int mTextureSlot;
    const char* mTextureFile;
    bool mAdditive;
};

// An effect made of up to N particles that ages from 0 to 1; a count above N is fatal.
template <int N>
class EFFOXParticles : public EFFOXBase {
  public:
    static constexpr int kMax = N;

    int count() const { return mCount; }
    float age() const { return mAge; }
    const EFFParticle& particle(int i) const { return mParticles[i]; }

  protected:
    EFFOXParticles(DV_CARD card, const DCvec& position, int textureSlot, const char* textureFile, bool additive,
                   int count)
        : EFFOXBase(card, position, textureSlot, textureFile, additive), mCount(count) {
        DD_ABORT_IF(mCount > kMax, "mCount %d", mCount);
    }

    float mAge = 0;
    int mCount;
    EFFParticle mParticles[N];
};

class EFFOXMiss : public EFFOXBase {
  public:
    explicit EFFOXMiss(const DCvec& position, DDColor color = DDColor(0xFFFFFFFFu));
    int daAction() override;
    int dvdDraw() override;

    int counter() const { return mCounter; }
    const DCvec& shownAt() const { return mShown; }

  private:
    DDColor mColor;
    int mCounter = 20;
    DCvec mShown;
};

class EFFOXSimple : public EFFOXBase {
  public:
    EFFOXSimple(const DCvec& position, float scale);
    int daAction() override;
    int dvdDraw() override;

    float intensity() const { return mA; }

  private:
    float mA;
    float mR, mG, mB;
};

class EFFOXBubble : public EFFOXParticles<2> {
  public:
    EFFOXBubble(const DCvec& position, float scale, int generation);
    int daAction() override;
    int dvdDraw() override;

    int generation() const { return mGeneration; }
    float scale() const { return mScale; }

  private:
    float mScale;
    int mGeneration;
    bool mSpawned = false;
};

class EFFOXNeonO : public EFFOXParticles<1> {
  public:
    EFFOXNeonO(const DCvec& position, float scale);
    int daAction() override;
    int dvdDraw() override;
};

class EFFOXTone : public EFFOXParticles<3> {
  public:
    EFFOXTone(const DCvec& position, float scale);
    int daAction() override;
    int dvdDraw() override;
};

class EFFOXSpark : public EFFOXParticles<32> {
  public:
    EFFOXSpark(const DCvec& position, float scale);
    int daAction() override;
    int dvdDraw() override;
};
