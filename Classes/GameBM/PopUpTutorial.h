#pragma once
// The tutorial's hint pop-ups, timed on the play time, and the two small picture drawables they
// (and the other play pop-ups) use.
#include <string>

#include "Classes/DDSystem/dsAction.h"
#include "Classes/DDSystem/dvVision.h"

class DVTexture;

// A picture at a point, sized by a scale that is also its life: it grows by the rate each frame
// up to 1 and removes itself at 0. The colour's lowest alpha bit chooses the blending: odd normal,
// even additive.
class DVDTexRect : public DVDraw {
  public:
    // Holds a reference to the texture.
    DVDTexRect(DVTexture* texture, float x, float y, unsigned colour, float z);
    ~DVDTexRect() override;
    int dvdDraw() override;

    DVTexture* mTexture;
    float mX, mY, mZ;
    unsigned mColour;
    float mScale = 1;
    float mRate = 0;
};

// A DVDTexRect that pops up from a quarter size in three frames, stays its frames and shrinks
// away in four.
class DVDTexRectPop : public DVDTexRect, public DSAction {
  public:
    DVDTexRectPop(DVTexture* texture, float x, float y, unsigned colour, float z, int frames);
    int daAction() override;

    int mFrames;
};

struct PopUpTutorialEntry {
    float start;  // seconds of play time; 0 ends the script
    float duration;
    float x, y;
    float widthLimit;
    float fontSize;
    unsigned colour;
    int textEntry;  // localisation entry
    int bubble;     // 0-3: tuto_s, tuto_m, tuto_l, tuto_xl
};

class PopUpTutorial : public DSAction {
  public:
    PopUpTutorial();
    ~PopUpTutorial() override;
    int daAction() override;

    static const PopUpTutorialEntry sScript[];
    int mNext = 0;
    DVTexture* mBubble[4] = {};
    DVDTexRectPop* mText = nullptr;
    DVDTexRectPop* mPicture = nullptr;

    static PopUpTutorial* sThis;
};
