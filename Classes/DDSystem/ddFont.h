#pragma once
// Bitmap fonts for numbers: a digit sheet from the texture table, cut into cells, and a queue of
// prints that the font draws in its card once per frame.
#include "Classes/DDSystem/ddColor.h"
#include "Classes/DDSystem/dsAction.h"
#include "Classes/DDSystem/dvVision.h"

class DVTexture;

using FONTS = int;
constexpr FONTS FONTS_MAX = 8;

struct FontPrint {
    float x, y, size;
    DDColor color;
    char text[128];
};

class DDFont : public DSAction, public DVDraw {
  public:
    struct Info {
        char first, last;
        int columns;
        float rowOffset;  // pixels
        float advance;
        DV_CARD card;
        int texture;  // texture table slot
    };
    static const Info sInfo[FONTS_MAX];
    static constexpr int kPrintMax = 128;
    static constexpr int kTextMax = 127;

    explicit DDFont(FONTS font);
    ~DDFont() override;

    // Queues a print for this frame: the text's top-left corner at (x, y), characters size high.
    void gPringEntry(float x, float y, float size, DDColor color, const char* text);
    int daAction() override { return 1; }
    int dvdDraw() override;

    int printCount() const { return mCount; }
    // The i-th print queued this frame (0 <= i < printCount()).
    const FontPrint& printAt(int i) const { return mPrints[i]; }
    float cellWidth() const { return mCellW; }
    float cellHeight() const { return mCellH; }
    float cellAspect() const { return mAspect; }

    static DDFont* sThis[FONTS_MAX];

  private:
    // Draws one queued print with the font's texture bound.
    void print(const FontPrint& p) const;

    FONTS mFont;
    DVTexture* mTexture = nullptr;
    float mInvDesignW = 0, mInvDesignH = 0;
    float mCellW = 0, mCellH = 0;
    float mCellS = 0, mCellT = 0;
    float mAspect = 1;
    int mCount = 0;
    FontPrint mPrints[kPrintMax];
};
