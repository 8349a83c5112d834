#pragma once
// Drawables: every play object that draws. Drawables are linked intrusively into one list per
// card; the cards are drawn in ascending order, so the card number is the layer. Within a card the
// newest drawable is drawn first, and the head's intro and outro set up and tear down the render
// state shared by the whole card.

// Card 0-71, a plain int.
using DV_CARD = int;
constexpr DV_CARD DV_CARD_MAX = 72;

class DVDraw {
public:
    // Pushes the drawable at the front of its card in the current DSVision.
    explicit DVDraw(DV_CARD card);
    virtual ~DVDraw();
    DVDraw(const DVDraw&) = delete;
    DVDraw& operator=(const DVDraw&) = delete;

    // Called on the card's head before the card is drawn.
    virtual void dvdIntro() {}
    // Draws; 0 makes the frame delete the drawable after its whole card has been drawn.
    virtual int dvdDraw() = 0;
    // Called on the card's head (as it was before drawing) after the card is drawn.
    virtual void dvdOutro() {}

    DV_CARD dvdCard() const { return mCard; }
    DVDraw* dvdNext() const { return mNext; }

private:
    friend class DSVision;
    DV_CARD mCard;
    DVDraw* mNext = nullptr;
    DVDraw* mPrev = nullptr;
};

// The draw lists of the current stage; one instance at a time.
class DSVision {
public:
    DSVision();
    virtual ~DSVision();
    DSVision(const DSVision&) = delete;
    DSVision& operator=(const DSVision&) = delete;

    // Clears the cards, then creates the render set-up drawables (the rendering module's
    // cardSetup entry; without it, as in tests without GL, the cards draw with no set-up).
    virtual void dvVisionInitial();
    // Deletes every drawable of every card.
    virtual void dvVisionDispose();
    // Draws all cards.
    virtual void dvVisionProcess();

    DVDraw* dvFirst(DV_CARD card) const;

    // Most drawables a card may retire in one frame.
    static constexpr int kRetireMax = 512;

    static DSVision* dvmThis;

private:
    friend class DVDraw;
    DVDraw* mCards[DV_CARD_MAX] = {};
    // The drawable the running card walk visits next, kept valid if a draw deletes it.
    DVDraw* mSave = nullptr;
    DVDraw* mRetire[kRetireMax] = {};
};

// An empty root for resource objects (textures).
class DDObject {};
