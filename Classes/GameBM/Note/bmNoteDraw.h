#pragma once
// The pictures of the notes: one textured quad at the note's field position, which animates on
// its own and removes itself once the note has been hit ("slashed").
#include "Classes/DDSystem/ddColor.h"
#include "Classes/DDSystem/dcMath.h"
#include "Classes/DDSystem/ddResourceCommon.h"
#include "Classes/DDSystem/dvVision.h"

class DVDNote : public DVDraw {
  public:
    DVDNote(DV_CARD card, DDRC_TEX texture);

    int dvdDraw() override;
    // Starts the hit animation; the drawable removes itself when it has faded.
    virtual void dnSetSlash() { mSlash = true; }

    // Sets the alpha byte of the colour.
    void dnSetAlpha(int alpha);

    DDRC_TEX mTex;
    DCvec mPos{-128, -128, 0};
    float mAngle = 0;
    float mScale = 1.0f;
    DDColor mColor{0xFFFFFFFFu};
    bool mSlash = false;

  protected:
    // Whether the centre lies more than 64 units outside the visible field.
    bool dnOutside() const;
    // One quad of the texture's size times the scale, turned by the angle, in the colour; the
    // texture coordinates are the four (u, v) corners in strip order, or the whole picture.
    void dnDrawQuad(float angle, const float* uv = nullptr) const;
    // The slash step shared by the round notes: grow, fade; false once gone.
    bool dnSlashStep(float grow);
};

// Speed, freeze and spawn notes: drawn turned with the base line as well.
class DVDNoteDash : public DVDNote {
  public:
    DVDNoteDash(DV_CARD card, DDRC_TEX texture) : DVDNote(card, texture) {}
    int dvdDraw() override;
};

// Flick notes: one arrow of the four in the flick sheet; once hit it slides away in its direction.
class DVDNoteFlick : public DVDNote {
  public:
    // Corners (u, v) of each direction's arrow in the sheet, in strip order, as shares of it.
    static const float sTEX[4][8];

    explicit DVDNoteFlick(int direction);
    int dvdDraw() override;

    int mDirection;

  private:
    float mUV[8];
};
