#pragma once
// The hit effects: short-lived particle bursts at a note's field position. Each is an actor
// (category 7) that ages and removes itself, and a drawable in its own card whose head sets up
// the texture, the unit quad and the blending for all effects of that card.
#include "Classes/DDSystem/dcMath.h"
#include "Classes/DDSystem/ddColor.h"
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

class EFFOXBubble : public EFFOXBase {
  public:
    static constexpr int kMax = 2;
    EFFOXBubble(const DCvec& position, float scale, int generation);
    int daAction() override;
    int dvdDraw() override;

    int count() const { return mCount; }
    float age() const { return mAge; }
    int generation() const { return mGeneration; }
    float scale() const { return mScale; }
    const EFFParticle& particle(int i) const { return mParticles[i]; }

  private:
    float mScale;
    int mGeneration;
    bool mSpawned = false;
    float mAge = 0;
    int mCount;
    EFFParticle mParticles[kMax];
};

class EFFOXNeonO : public EFFOXBase {
  public:
    static constexpr int kMax = 1;
    EFFOXNeonO(const DCvec& position, float scale);
    int daAction() override;
    int dvdDraw() override;

    int count() const { return mCount; }

  private:
    float mAge = 0;
    int mCount;
    EFFParticle mParticles[kMax];
};

class EFFOXTone : public EFFOXBase {
  public:
    static constexpr int kMax = 3;
    EFFOXTone(const DCvec& position, float scale);
    int daAction() override;
    int dvdDraw() override;

    int count() const { return mCount; }
    const EFFParticle& particle(int i) const { return mParticles[i]; }

  private:
    float mAge = 0;
    int mCount;
    EFFParticle mParticles[kMax];
};

class EFFOXSpark : public EFFOXBase {
  public:
    static constexpr int kMax = 32;
    EFFOXSpark(const DCvec& position, float scale);
    int daAction() override;
    int dvdDraw() override;

    int count() const { return mCount; }

  private:
    float mAge = 0;
    int mCount;
    EFFParticle mParticles[kMax];
};
