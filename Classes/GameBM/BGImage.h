#pragma once
// The picture behind the play field of a stage without a video (the chart viewer): one full-screen
// picture drawn right after the opaque 2D set-up. While it exists it covers the whole screen, so
// the frame does not clear the colour buffer.
#include <string>

#include "Classes/DDSystem/ddColor.h"
#include "Classes/DDSystem/dsAction.h"
#include "Classes/DDSystem/dvVision.h"
#include "Classes/GameBM/Score/Score.h"

class DVTexture;

class BGImage : public DSAction, public DVDraw {
  public:
    // Loads the picture unless the name is empty; a second background is fatal ("double BG").
    explicit BGImage(const std::string& name);
    ~BGImage() override;

    // Stays; the picture does not move.
    int daAction() override;
    void dvdIntro() override {}
    // The quad is 1.5 times the screen each way with the picture on its central two thirds, so
    // the picture fills the screen exactly.
    int dvdDraw() override;
    void dvdOutro() override {}

    // A judgement of the play (the plain background does nothing with it).
    virtual void bgTap(EVAL e);
    // Hooks of animated backgrounds; the plain one has none.
    virtual void bgeTapZoom() {}
    virtual void bgeActZoom() {}
    virtual void bgeTapBlink() {}
    virtual void bgeActBlink() {}

    static BGImage* sThis;

    DVTexture* mTexture = nullptr;
    unsigned mTextureName = 0;
    float mUs = 1, mVt = 1;
    float mMatrix[16] = {};
    float mUV[8] = {};
    DDColor mColor{0xFFFFFFFFu};
};
