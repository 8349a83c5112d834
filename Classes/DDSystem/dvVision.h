#pragma once
// Drawables: every play object that draws. Drawables are linked intrusively into one list per
// card; the cards are drawn in ascending order, so the card number is the layer. Within a card the
// newest drawable is drawn first, and the head's intro and outro set up and tear down the render
// state shared by the whole card.

// Card 0-71, a plain int.
using DV_CARD = int;
constexpr DV_CARD DV_CARD_MAX = 72;
// The cards the game draws in (the others stay empty).
constexpr DV_CARD DV_CARD_SETUP_2D_OPAQUE = 11;   // opaque 2D mode (the background)
constexpr DV_CARD DV_CARD_BACKGROUND = 13;        // the picture behind the field
constexpr DV_CARD DV_CARD_SETUP_3D_OPAQUE = 14;   // the 3D camera and opaque 3D mode
constexpr DV_CARD DV_CARD_SETUP_3D_BLENDED = 15;  // blended 3D mode
constexpr DV_CARD DV_CARD_SETUP_2D_BLENDED = 18;  // blended 2D mode, for every card after it
constexpr DV_CARD DV_CARD_COMBO = 26;             // combo display and its digit fonts
constexpr DV_CARD DV_CARD_BASE_LINE = 27;
constexpr DV_CARD DV_CARD_NOTE_TAP = 28;          // tap bodies (and the notes drawn like them)
constexpr DV_CARD DV_CARD_NOTE_FLICK = 29;
constexpr DV_CARD DV_CARD_NOTE_TRACE = 30;
constexpr DV_CARD DV_CARD_NOTE_FAST = 31;
constexpr DV_CARD DV_CARD_NOTE_FREEZE = 32;
constexpr DV_CARD DV_CARD_NOTE_CURVE = 33;
constexpr DV_CARD DV_CARD_NOTE_RADIATE = 34;
constexpr DV_CARD DV_CARD_NOTE_SHARP = 35;
constexpr DV_CARD DV_CARD_NOTE_SPAWN = 36;
constexpr DV_CARD DV_CARD_CATCHER_BAR = 38;       // + the base line position
constexpr DV_CARD DV_CARD_EFFECT_NEON = 52;       // hit effects, one card per kind
constexpr DV_CARD DV_CARD_EFFECT_TONE = 53;
constexpr DV_CARD DV_CARD_EFFECT_BUBBLE = 54;
constexpr DV_CARD DV_CARD_EFFECT_SPARK = 57;
constexpr DV_CARD DV_CARD_EFFECT_MISS = 60;
constexpr DV_CARD DV_CARD_TEX_RECT = 61;          // texture rectangles and pop-ups
constexpr DV_CARD DV_CARD_SCORE = 62;             // the play's score header
constexpr DV_CARD DV_CARD_MENU_RECORD = 63;       // in-play menu: record, table, cover, boards, content
constexpr DV_CARD DV_CARD_MENU_TABLE = 64;
constexpr DV_CARD DV_CARD_MENU_COVER = 65;
constexpr DV_CARD DV_CARD_MENU_BOARD = 66;
constexpr DV_CARD DV_CARD_MENU_CONTENT = 67;
constexpr DV_CARD DV_CARD_OVERLAY = 68;           // game over, the chart editor's controls
constexpr DV_CARD DV_CARD_DIGITS = 70;            // score, timer and editor digit fonts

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
