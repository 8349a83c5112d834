#pragma once
// The set-up drawables that give each range of cards its projection, blending and depth writes
// (O = opaque, A = alpha-blended), and the entry points that plug the rendering layer into the
// game system.
#include "Classes/DDSystem/dvVision.h"

// Card 11: the 2D field projection, blending off, depth writes on.
class DVDraw2DO : public DVDraw {
  public:
    DVDraw2DO() : DVDraw(DV_CARD_SETUP_2D_OPAQUE) {}
    int dvdDraw() override;
};

// Card 14: blending off, depth writes on.
class DVDraw3DO : public DVDraw {
  public:
    DVDraw3DO() : DVDraw(DV_CARD_SETUP_3D_OPAQUE) {}
    int dvdDraw() override;
};

// Card 15: alpha blending, depth writes off.
class DVDraw3DA : public DVDraw {
  public:
    DVDraw3DA() : DVDraw(DV_CARD_SETUP_3D_BLENDED) {}
    int dvdDraw() override;
};

// Card 18: the 2D field projection again, alpha blending, depth writes on.
class DVDraw2DA : public DVDraw {
  public:
    DVDraw2DA() : DVDraw(DV_CARD_SETUP_2D_BLENDED) {}
    int dvdDraw() override;
};

// The orthographic projection of the visible field: x from 160 - gScrW_2 to 160 + gScrW_2,
// y growing down from 240 - gScrH_2 to 240 + gScrH_2.
void dvSetFieldProjection();

// Creates the four set-up drawables and the camera (type 0, card 14, at dcGrounds) in the
// current, freshly cleared DSVision.
void dvCardSetup();

// Registers the card set-up and the texture table with the game system; call once at start-up.
void ddRenderInstall();
