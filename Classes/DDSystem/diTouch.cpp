#include "Classes/DDSystem/diTouch.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "Classes/DDSystem/RuraZizoredor.h"
#include "Classes/DDSystem/ddSystem.h"
#include "Classes/DDSystem/ddScreen.h"
#include "Classes/DDSystem/ddTimer.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/event/EventListener.h"
#include "engine/event/Touch.h"
#include "engine/scene/Director.h"

using engine::Vec2;

DTRegion* DTRegion::dtrsmRegionList[DTRegion::kSlots] = {};
unsigned DTRegion::dtrsmUniqueNumber = 0;
DITouch* DITouch::sDITouch = nullptr;

namespace {
u32 keyToBit(int key) {
    return key < DTRegion::kSlots ? (1u << key) : 0u;
}

// When a touch event happened: its own stamp, or now for one delivered without.
double eventTime(const DITouchPoint& touch) {
    return touch.time >= 0 ? touch.time : engine::Clock::current().now();
}

// An instant as an offset from the frame start, within [-0.25 s, 0]: an event stamped after the
// frame start (clocks that disagree) counts as at the frame, one stamped earlier than that (a
// frame that took very long, a stamp from another clock) as that long ago, so a bad stamp moves
// a judgement by a bounded time only.
double boundedOffset(double at, double frameAt) {
    constexpr double kMostEarly = 0.25;
    return std::clamp(at - frameAt, -kMostEarly, 0.0);
}
}  // namespace

// Regions.

DTRegion::DTRegion() {
    int slot = 0;
    while (slot < kSlots && dtrsmRegionList[slot]) ++slot;
    mSlot = slot;
    mUnique = ++dtrsmUniqueNumber;
    DD_ABORT_IF(slot >= kSlots, "regionID %d", slot);
    dtrsmRegionList[slot] = this;
}

DTRegion::~DTRegion() {
    DD_ABORT_IF(mSlot >= kSlots || dtrsmRegionList[mSlot] != this, "disappear");
    dtrsmRegionList[mSlot] = nullptr;
}

void DTRegion::dtrsRemove(int slot) {
    if (slot < 0) return;
    DD_ABORT_IF(slot >= kSlots || dtrsmRegionList[slot] == nullptr, "disappear %d", slot);
    delete dtrsmRegionList[slot];
    dtrsmRegionList[slot] = nullptr;
}

int DTRegion::dtrsEvaluateNearest(Vec2& point) {
    int best = kNoKey;
    float bestDistance = 0;
    for (int slot = 0; slot < kSlots; ++slot) {
        DTRegion* region = dtrsmRegionList[slot];
        if (!region) continue;
        const float distance = region->dtrEvaluate(point);
        if (distance > 0 && (best == kNoKey || distance < bestDistance)) {
            best = slot;
            bestDistance = distance;
        }
    }
    return best;
}

int DTRegion::dtrsEvaluateUniqueInverseOrder(Vec2& point) {
    // The newest containing region is the one with the highest creation number.
    int best = kNoKey;
    for (int slot = 0; slot < kSlots; ++slot) {
        DTRegion* region = dtrsmRegionList[slot];
        if (!region || region->dtrEvaluate(point) <= 0) continue;
        if (best == kNoKey || region->mUnique > dtrsmRegionList[best]->mUnique) best = slot;
    }
    return best;
}

int DTRegion::dtrsEvaluateUniqueOrder(Vec2& point) {
    int best = kNoKey;
    for (int slot = 0; slot < kSlots; ++slot) {
        DTRegion* region = dtrsmRegionList[slot];
        if (!region || region->dtrEvaluate(point) <= 0) continue;
        if (best == kNoKey || region->mUnique < dtrsmRegionList[best]->mUnique) best = slot;
    }
    return best;
}

int DTRegion::dtrsTouchToKeyID(const DITouchPoint& touch) {
    Vec2 position(touch.location.x * gTouchWco + gTouchWofs, touch.location.y * gTouchHco + gTouchHofs);
    // While paused the pause menu's buttons, created last, win over the notes beneath them.
    if (DDStroke::dsmThis && DDStroke::dsmThis->mPause) return dtrsEvaluateUniqueInverseOrder(position);
    return dtrsEvaluateNearest(position);
}

u32 DTRegion::dtrsTouchToBits(const DITouchPoint& touch) {
    return keyToBit(dtrsTouchToKeyID(touch));
}

DTRegionRect::DTRegionRect(float x, float y, float w, float h)
    : mCentre(x + w / 2, y + h / 2), mHalf(w / 2, h / 2) {}

float DTRegionRect::dtrEvaluate(Vec2& point) {
    const Vec2 d = point - mCentre;
    if (std::fabs(d.x) > mHalf.x || std::fabs(d.y) > mHalf.y) return 0;
    return d.length();
}

DTRegionSphere::DTRegionSphere(float x, float y, float r) : mCentre(x, y), mRadius(r) {}

float DTRegionSphere::dtrEvaluate(Vec2& point) {
    const Vec2 d = point - mCentre;
    if (d.lengthSquared() > mRadius * mRadius) return 0;
    return d.length();
}

// Fingers.

DIFinger* DIFingers::find(const void* touch) {
    for (DIFinger& f : finger) {
        if (f.touch == touch) return &f;
    }
    return nullptr;
}

DIFinger* DIFingers::entry(const DITouchPoint& touch, const Vec2& position) {
    DIFinger* free = find(nullptr);
    if (!free) return nullptr;
    free->touch = touch.touch;
    free->frameCount = 0;
    free->key = DTRegion::dtrsTouchToKeyID(touch);
    free->keyBit = keyToBit(free->key);
    free->start = position;
    free->current = position;
    free->movement = Vec2();
    free->movedAt = eventTime(touch);
    return free;
}

// The touch manager.

void DITouch::initialDITouch() {
    DD_ABORT_IF(sDITouch != nullptr, "sDITouch %p \n", (void*)sDITouch);
    sDITouch = new DITouch();
}

void DITouch::deallocDITouch() {
    delete sDITouch;
    sDITouch = nullptr;
}

DITouch& DITouch::current() {
    DD_ABORT_IF(sDITouch == nullptr, "no sDITouch");
    return *sDITouch;
}

Vec2 DITouch::toField(const Vec2& locationInView) {
    return Vec2(locationInView.x * gTouchWco + gTouchWofs, locationInView.y * gTouchHco + gTouchHofs);
}

void DITouch::move(DIFinger& finger, const Vec2& position, double at) {
    finger.movement = position - finger.current;
    finger.current = position;
    finger.movedAt = at;
}

void DITouch::release(DIFinger& finger, const DITouchPoint& touch) {
    move(finger, toField(touch.location), eventTime(touch));
    // Only a lift over the region the finger started on completes a tap.
    if (DTRegion::dtrsTouchToBits(touch) == finger.keyBit) mReleased |= finger.keyBit;
    finger = DIFinger();
}

// Events can arrive while no play screen is up; they are dropped then.
void DITouch::touchesBegan(const DITouchList& touches) {
    if (!sDITouch) return;
    DITouch& self = *sDITouch;
    for (const DITouchPoint& touch : touches) {
        engine::log("getLocation\t\t\t x = %lf, y = %lf", double(touch.location.x), double(touch.location.y));
        if (!touch.touch) continue;
        if (DIFinger* held = self.mFingers.find(touch.touch)) self.release(*held, touch);
        if (DIFinger* finger = self.mFingers.entry(touch, toField(touch.location))) {
            if (finger->key < DTRegion::kSlots) {
                const double at = eventTime(touch);
                double& earliest = self.mPressedAt[finger->key];
                if (!(self.mPressed & finger->keyBit) || at < earliest) earliest = at;
            }
            self.mPressed |= finger->keyBit;
        }
    }
}

void DITouch::touchesMoved(const DITouchList& touches) {
    if (!sDITouch) return;
    for (const DITouchPoint& touch : touches) {
        if (!touch.touch) continue;
        if (DIFinger* finger = sDITouch->mFingers.find(touch.touch))
            sDITouch->move(*finger, toField(touch.location), eventTime(touch));
    }
}

void DITouch::end(const DITouchList& touches) {
    for (const DITouchPoint& touch : touches) {
        if (!touch.touch) continue;
        if (DIFinger* finger = mFingers.find(touch.touch)) release(*finger, touch);
    }
}

void DITouch::touchesEnded(const DITouchList& touches) {
    if (sDITouch) sDITouch->end(touches);
}

void DITouch::touchesCancelled(const DITouchList& touches) {
    if (sDITouch) sDITouch->end(touches);
}

void DITouch::touchStrokeIntro() {
    DITouch& self = current();
    u32 held = 0;
    for (const DIFinger& f : self.mFingers.finger) {
        if (f.down()) held |= f.keyBit;
    }
    self.mHeld = held;
    self.mPress = (held & ~self.mState) | self.mPressed;
    // The instant the frame's play time is read for (the clocks read whole milliseconds).
    self.mFrameAt = ddClockReadingAt();
    for (int key = 0; key < DTRegion::kSlots; ++key) {
        if (!(self.mPress & (u32(1) << key))) continue;
        // A region held without a touch-down since the last frame (its region appeared under a
        // finger) counts as pressed now.
        self.mPressAt[key] = (self.mPressed & (u32(1) << key)) ? self.mPressedAt[key] : self.mFrameAt;
    }
    self.mOffUp = self.mReleased;
    self.mState = held;
    self.mPressed = 0;
    self.mReleased = 0;
}

void DITouch::touchStrokeOutro() {
    for (DIFinger& f : current().mFingers.finger) {
        if (f.down()) ++f.frameCount;
    }
}

void DITouch::touchReset() {
    DITouch& self = current();
    self.mHeld = self.mPressed = self.mReleased = self.mState = self.mPress = 0;
    for (DIFinger& f : self.mFingers.finger) f = DIFinger();
}

float gInputPressOffset(u32 mask) {
    const DITouch& self = DITouch::current();
    const u32 pressed = self.mPress & mask;
    double earliest = 0;
    for (int key = 0; key < DTRegion::kSlots; ++key) {
        if (pressed & (u32(1) << key)) earliest = std::min(earliest, boundedOffset(self.mPressAt[key], self.mFrameAt));
    }
    return float(earliest);
}

DIFinger& DITouch::ditFinger(u32 id) {
    DD_ABORT_IF(id > 4, "fingerID %d\n", int(id));
    return current().mFingers.finger[id];
}

int DITouch::ditRegionToFinger(DTRegion& region) {
    DIFinger* fingers = current().mFingers.finger;
    for (int i = 0; i < DIFingers::kCount; ++i) {
        if (fingers[i].down() && region.dtrEvaluate(fingers[i].current) > 0) return i;
    }
    return DIFingers::kCount;
}

const DIFinger* DITouch::ditEvaluateScratch(u32 mask, float vx, float vy) {
    const float d = std::sqrt(vx * vx + vy * vy);
    for (const DIFinger& f : current().mFingers.finger) {
        if (!f.down() || !(f.keyBit & mask)) continue;
        // The movement's length along v must reach |v|; a zero v never matches.
        if (d <= (vx * f.movement.x + vy * f.movement.y) / d) return &f;
    }
    return nullptr;
}

u32 gInputState() {
    return DITouch::current().mState;
}
u32 gInputPress() {
    return DITouch::current().mPress;
}
u32 gInputOffUp() {
    return DITouch::current().mOffUp;
}
bool gInputScratch(u32 mask, float vx, float vy) {
    return DITouch::ditEvaluateScratch(mask, vx, vy) != nullptr;
}

float gInputScratchOffset(u32 mask, float vx, float vy) {
    const DIFinger* finger = DITouch::ditEvaluateScratch(mask, vx, vy);
    return finger ? float(boundedOffset(finger->movedAt, DITouch::current().mFrameAt)) : 0.0f;
}

bool gInputRegion(DTRegion& region) {
    return DITouch::ditRegionToFinger(region) < DIFingers::kCount;
}

DTRegion* gInputRegion(int slot) {
    if (slot < 0 || slot >= DTRegion::kSlots) return nullptr;
    return DTRegion::dtrsmRegionList[slot];
}

DIFinger& gInputFinger(u32 id) {
    return DITouch::ditFinger(id);
}

int gInputFingerID(int slot) {
    DTRegion* region = gInputRegion(slot);
    return region ? DITouch::ditRegionToFinger(*region) : DIFingers::kCount;
}

void gInputReset() {
    DITouch::touchReset();
}

// The engine's locationInView is in frame pixels; the game wants the design area, so the design
// location (y up, the viewport and scale already applied) is flipped instead.
void diTouchList(const std::vector<engine::Touch*>& touches, DITouchList& out) {
    const float designHeight = engine::Director::getInstance()->getWinSize().height;
    out.clear();
    for (engine::Touch* touch : touches) {
        const Vec2& location = touch->getLocation();
        out.push_back(DITouchPoint{touch, Vec2(location.x, designHeight - location.y), touch->getTime()});
    }
}

namespace {

// The lists one listener hands to the touch manager, kept from event to event so that an event
// allocates nothing. One list per depth of handling: a handler reached again from inside another
// (a dispatch made by a handler) leaves the outer list alone.
class TouchLists {
  public:
    template <class Handler>
    void handle(const std::vector<engine::Touch*>& touches, Handler handler) {
        if (mDepth == mLists.size()) mLists.push_back(std::make_unique<DITouchList>());
        DITouchList& list = *mLists[mDepth];
        Depth depth(mDepth);
        diTouchList(touches, list);
        handler(list);
    }

  private:
    struct Depth {
        explicit Depth(std::size_t& depth) : mDepth(depth) { ++mDepth; }
        ~Depth() { --mDepth; }
        std::size_t& mDepth;
    };
    std::vector<std::unique_ptr<DITouchList>> mLists;
    std::size_t mDepth = 0;
};

}  // namespace

engine::EventListenerTouchAllAtOnce* diCreateTouchListener() {
    auto* listener = engine::EventListenerTouchAllAtOnce::create();
    auto lists = std::make_shared<TouchLists>();
    listener->onTouchesBegan = [lists](const std::vector<engine::Touch*>& touches, engine::Event*) {
        lists->handle(touches, DITouch::touchesBegan);
    };
    listener->onTouchesMoved = [lists](const std::vector<engine::Touch*>& touches, engine::Event*) {
        lists->handle(touches, DITouch::touchesMoved);
    };
    listener->onTouchesEnded = [lists](const std::vector<engine::Touch*>& touches, engine::Event*) {
        lists->handle(touches, DITouch::touchesEnded);
    };
    listener->onTouchesCancelled = [lists](const std::vector<engine::Touch*>& touches, engine::Event*) {
        lists->handle(touches, DITouch::touchesCancelled);
    };
    return listener;
}
