#pragma once
// Touch input of the play screens: up to five fingers in play-field coordinates, and up to 32
// touch regions. Each finger belongs to the region it touched down on; per frame the game asks
// which regions are held, newly pressed, or released over the same region (a completed tap).
// The bit sets are frozen at the start of each frame so every actor of a frame sees the same input.
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

using u32 = uint32_t;

// One touch as the host's multi-touch listener hands it over: the engine's touch object (which
// stays the same for the whole life of a touch; the fingers compare it) and its location in view
// (design-resolution units, y growing down), and when it happened (engine clock seconds,
// Clock::now; negative: at delivery).
struct DITouchPoint {
    const void* touch = nullptr;
    engine::Vec2 location;
    double time = -1;
};
using DITouchList = std::vector<DITouchPoint>;

namespace engine {
class EventListenerTouchAllAtOnce;
class Touch;
}  // namespace engine

// The engine's touches of one phase as the touch manager takes them, written over out: each keeps
// its engine touch object, its location turned into design units with y growing down from the
// design area's top. out keeps its capacity, so a reused list allocates nothing.
void diTouchList(const std::vector<engine::Touch*>& touches, DITouchList& out);
// A multi-touch listener whose four handlers feed DITouch; the play screen registers it.
engine::EventListenerTouchAllAtOnce* diCreateTouchListener();

// A touchable area of the field, registered in the first free of 32 slots.
class DTRegion {
  public:
    DTRegion();
    // Asserts that the slot still holds this region, then frees it.
    virtual ~DTRegion();
    DTRegion(const DTRegion&) = delete;
    DTRegion& operator=(const DTRegion&) = delete;

    // The distance from the region's centre when the point is inside, else 0. Callers take > 0
    // as inside, so the exact centre counts as outside.
    virtual float dtrEvaluate(engine::Vec2& point) = 0;

    int dtrSlot() const { return mSlot; }
    unsigned dtrUnique() const { return mUnique; }

    static constexpr int kSlots = 32;
    // The key of no region.
    static constexpr int kNoKey = 32;

    // Deletes the region in a slot; a negative slot does nothing.
    static void dtrsRemove(int slot);
    // The region key of a touch (its slot, or 32) and its bit (0 for none).
    static int dtrsTouchToKeyID(const DITouchPoint& touch);
    static u32 dtrsTouchToBits(const DITouchPoint& touch);
    // The region for a field point: the nearest centre, or the newest / oldest containing it.
    static int dtrsEvaluateNearest(engine::Vec2& point);
    static int dtrsEvaluateUniqueInverseOrder(engine::Vec2& point);
    static int dtrsEvaluateUniqueOrder(engine::Vec2& point);

    static DTRegion* dtrsmRegionList[kSlots];
    static unsigned dtrsmUniqueNumber;

  private:
    int mSlot = kNoKey;
    unsigned mUnique = 0;
};

// An axis-aligned rectangle with its top-left corner at (x, y); edges are inside.
class DTRegionRect : public DTRegion {
  public:
    DTRegionRect(float x, float y, float w, float h);
    float dtrEvaluate(engine::Vec2& point) override;

  private:
    engine::Vec2 mCentre;
    engine::Vec2 mHalf;
};

// A circle around (x, y); the rim is inside.
class DTRegionSphere : public DTRegion {
  public:
    DTRegionSphere(float x, float y, float r);
    float dtrEvaluate(engine::Vec2& point) override;
    // Moves the circle (a note's region follows the note); the fingers on it stay its own.
    void dtrSetCentre(float x, float y) { mCentre = engine::Vec2(x, y); }

  private:
    engine::Vec2 mCentre;
    float mRadius;
};

struct DIFinger {
    // The touch this finger follows; none means the slot is free.
    const void* touch = nullptr;
    // Frames the finger has been down.
    int frameCount = 0;
    int key = DTRegion::kNoKey;
    u32 keyBit = 0;
    engine::Vec2 start;
    engine::Vec2 current;
    engine::Vec2 movement;
    // Engine clock seconds of the touch event that made the movement (the touch-down's before
    // the first move).
    double movedAt = 0;

    bool down() const { return touch != nullptr; }
};

struct DIFingers {
    static constexpr int kCount = 5;
    DIFinger finger[kCount];

    // Gives a touch the first free finger; a sixth touch is ignored. Returns the finger or none.
    DIFinger* entry(const DITouchPoint& touch, const engine::Vec2& position);
    DIFinger* find(const void* touch);
};

// The touch manager; one instance, living as long as the game system.
class DITouch {
  public:
    static void initialDITouch();
    static void deallocDITouch();

    // The four handlers of the host's multi-touch listener (they run between frames).
    static void touchesBegan(const DITouchList& touches);
    static void touchesMoved(const DITouchList& touches);
    static void touchesEnded(const DITouchList& touches);
    static void touchesCancelled(const DITouchList& touches);

    // Frame start freezes the bits; frame end counts the frames of the fingers that are down.
    static void touchStrokeIntro();
    static void touchStrokeOutro();
    static void touchReset();

    static DIFinger& ditFinger(u32 id);
    static int ditRegionToFinger(DTRegion& region);
    // The first finger of the mask whose last movement went along v by at least |v|, or none.
    static const DIFinger* ditEvaluateScratch(u32 mask, float vx, float vy);

    // The touch manager; its absence is a fatal assertion.
    static DITouch& current();
    static DITouch* sDITouch;

    u32 mHeld = 0;
    u32 mPressed = 0;
    u32 mReleased = 0;
    u32 mState = 0;
    u32 mPress = 0;
    u32 mOffUp = 0;
    DIFingers mFingers;
    // Engine clock seconds of the earliest touch-down on each region since the last frame start,
    // then, frozen at the frame start, of the press of each region in the press bits; and the
    // frame start's own reading.
    double mPressedAt[32] = {};
    double mPressAt[32] = {};
    double mFrameAt = 0;

  private:
    static engine::Vec2 toField(const engine::Vec2& locationInView);
    void move(DIFinger& finger, const engine::Vec2& position, double at);
    void release(DIFinger& finger, const DITouchPoint& touch);
    void end(const DITouchList& touches);
};

// Queries for the game logic, valid during the frame.
u32 gInputState();
u32 gInputPress();
// Seconds from the frame start back to the earliest press this frame on a region of the mask
// (0 or less; 0 when none of them was pressed): a press is judged at the play time of its own
// instant, the frame's play time moved by this offset.
float gInputPressOffset(u32 mask);
u32 gInputOffUp();
bool gInputScratch(u32 mask, float vx, float vy);
// Seconds from the frame start back to the movement that made gInputScratch true (0 or less; 0
// when it is false): a swipe is judged at the play time of the move event that completed it.
float gInputScratchOffset(u32 mask, float vx, float vy);
bool gInputRegion(DTRegion& region);
DTRegion* gInputRegion(int slot);
DIFinger& gInputFinger(u32 id);
int gInputFingerID(int slot);
void gInputReset();
