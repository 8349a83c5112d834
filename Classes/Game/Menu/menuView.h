#pragma once
// The pop-up menus over a running stage (pause menu, game over, editor footer, calibration panel):
// one MNView holding up to 32 MNItems, each built from a static MNdata record. An item has an
// optional board (the shape behind it, with its touch region) and an optional content (a text or
// a picture). Items pop open, swell and darken while pressed, run their action when tapped and
// close with the reverse animation; then the view runs its close action and ends. Views and items
// are actors of category 0, so they run while the stage is paused.
#include <functional>
#include <string>

#include "Classes/DDSystem/ddColor.h"
#include "Classes/DDSystem/dsAction.h"
#include "Classes/DDSystem/dvVision.h"

class DVTexture;
class MNView;
class MNItem;

// One item description. Items read their record every frame: records must outlive their items.
// The kinds of menu item (MNdata::kind, a plain int).
constexpr int MN_END = 0;  // ends a list
constexpr int MN_SPHERE_TEXT = 2;
constexpr int MN_CAPSULE_TEXT = 3;  // selectable
constexpr int MN_TEXT = 4;
constexpr int MN_BUTTON = 5;         // picture button
constexpr int MN_REPEAT_BUTTON = 6;  // picture button repeating while held
constexpr int MN_ICON = 7;           // a picture of a common texture slot
constexpr int MN_PANEL = 8;          // picture
constexpr int MN_COVER = 9;
constexpr int MN_BACKGROUND = 10;  // background record

struct MNdata {
    // What the item is (2 sphere text, 3 selectable capsule text, 4 plain text, 5 picture button,
    // 6 repeating picture button, 7 icon of a common texture slot, 8 panel picture, 9 cover,
    // 10 background record); 0 ends a list.
    int kind = 0;
    // Centre in screen coordinates (y down); for kind 9 the first corner.
    float x = 0, y = 0;
    // Size; 0 for pictures takes (and writes here) the picture's size; for kind 9 the second corner.
    float width = 0, height = 0;
    // Font size of texts; for kinds 5 and 6 the touch region exists only when it is non-zero.
    float size = 0;
    DDColor color{0xFFFFFFFFu};
    // The text (kinds 2-4) or the picture file (kinds 5, 6 and 8).
    std::string text;
    // Run when the item is tapped; empty means no touch region.
    std::function<void(MNView*)> action;
    // Kind 3: the variable telling which choice is selected.
    int* selection = nullptr;
    // Kind 3 this item's choice; kind 7 the common texture slot; kind 9 the second colour.
    int value = 0;
};

class MNView : public DSAction {
  public:
    enum : int { kOpening = 0, kViewing = 1, kClosing = 2 };
    static constexpr int kItemMax = 32;

    // Deletes the current view first; builds one item per record up to the record of kind 0.
    explicit MNView(MNdata* list);
    ~MNView() override;
    int daAction() override;

    static void mnsAppendItemData(MNView& view, MNdata* list);
    void mnvAppendItem(MNItem* item);
    void mnvRemoveItem(MNItem* item);
    // Closes every item; the view ends when they are gone (or after 120 frames).
    void mnvAllClose();
    // mnvAllClose unless already closing.
    void mnvTransit();

    int mnvState() const { return mState; }
    int mnvItemCount() const;
    MNItem* mnvItem(int slot) const { return mItems[slot]; }

    // Run once when the view ends after closing.
    std::function<void()> onClose = [] {};

    static MNView* sThis;

  private:
    int mState = kOpening;
    int mCounter = 15;
    MNItem* mItems[kItemMax] = {};
};

class MNBoard;
class MNContext;

class MNItem : public DSAction {
  public:
    MNItem(MNView& view, MNdata& data);
    ~MNItem() override;
    int daAction() override;

    // Starts opening (8 frames) / closing (12 frames).
    void mniOpen();
    void mniClose();
    // Fully open at once, without animation.
    void mniFull();
    void mniSetColor(DDColor color);
    // The kind-3 rule: full alpha when its choice is selected, half otherwise.
    void mniProcessSelecter();
    void mniUpdate(float x);

    MNView& mView;
    MNdata& mData;
    float mTx, mTy, mW, mH;
    DDColor mBaseColor;
    DDColor mColor;
    std::function<void(MNView*)> mAction;
    float mPhase = 0, mStep = 0, mK = 0.1f;
    int mHold = 0;
    float mCx = 0, mCy = 0, mCw = 0, mCh = 0;
    // Row-vector 4 x 4: the position as translation, the press scale on the first two diagonals.
    float mMatrix[16];
    MNContext* mContext = nullptr;
    MNBoard* mBoard = nullptr;

    // 1 - |1 - phase|: 0 closed, 1 open.
    float openness() const;
};

class MNBoard : public DVDraw {
  public:
    MNBoard(DV_CARD card, MNItem& item);
    ~MNBoard() override = default;
    void dvdIntro() override;
    void dvdOutro() override;
    virtual void mnbUpdate(float phase);
    // Darkens and swells while the region is held.
    void mnbTouchReaction();

    MNItem& mItem;
    int mRegion = -1;
    DDColor mColor;

    // Texture coordinates of the capsule and sphere strips.
    static const float dvdsmCapsuleTEX[16];
};

// Boards that own a touch region.
class MNBRegionBoard : public MNBoard {
  public:
    using MNBoard::MNBoard;
    ~MNBRegionBoard() override;
    void mnbUpdate(float phase) override;
};

class MNBCapsule : public MNBRegionBoard {
  public:
    using MNBRegionBoard::MNBRegionBoard;
    int dvdDraw() override;
};

class MNBSphere : public MNBRegionBoard {
  public:
    using MNBRegionBoard::MNBRegionBoard;
    int dvdDraw() override;
};

class MNBIcon : public MNBRegionBoard {
  public:
    using MNBRegionBoard::MNBRegionBoard;
    int dvdDraw() override { return 1; }
};

class MNBTable : public MNBoard {
  public:
    MNBTable(MNItem& item, DVTexture* picture);
    ~MNBTable() override;
    void dvdIntro() override {}
    void dvdOutro() override {}
    int dvdDraw() override;

  private:
    DVTexture* mPicture;
};

class MNBCover : public MNBoard {
  public:
    MNBCover(MNItem& item, float x1, float y1, float x2, float y2, DDColor first, DDColor second);
    void dvdIntro() override {}
    void dvdOutro() override {}
    int dvdDraw() override;

  private:
    float mX1, mY1, mX2, mY2;
    DDColor mFirst, mSecond;
};

class MNBBackGroundRecord : public MNBoard {
  public:
    MNBBackGroundRecord(MNItem& item, float a, float b, float c);
    void dvdIntro() override {}
    void dvdOutro() override {}
    int dvdDraw() override { return 1; }

    float mA, mB, mC;
};

class MNContext : public DVDraw {
  public:
    // Takes over the texture's reference.
    MNContext(MNItem& item, DVTexture* texture, DDColor color);
    ~MNContext() override;
    void dvdIntro() override;
    void dvdOutro() override;
    int dvdDraw() override;

    MNItem& mItem;
    DVTexture* mTexture;
    DDColor mColor;

  protected:
    // The colour with the fade of the opening and closing animation.
    DDColor fadedColor() const;
};

// The picture of a common texture slot, drawn in a rectangle round the item's position.
class MNContextIcon : public MNContext {
  public:
    MNContextIcon(MNItem& item, int slot, DDColor color);
    int dvdDraw() override;

  private:
    int mSlot;
};
