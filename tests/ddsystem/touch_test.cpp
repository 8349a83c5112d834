/*
 * Drives the touch manager as the game loop does: the callbacks update fingers at once,
 * touchStrokeIntro makes the frame's bits readable and touchStrokeOutro closes the frame. A
 * region's slot number is the bit it owns in the state, press and offUp words. Manager and region
 * list are static, so the fixture creates the one and empties both around its tests. One test goes
 * through the engine's dispatcher instead of calling the callbacks directly.
 */
#include <gtest/gtest.h>

#include "Classes/DDSystem/RuraZizoredor.h"
#include "Classes/DDSystem/ddView.h"
#include "Classes/DDSystem/diTouch.h"
#include "Classes/Game/ddGame.h"
#include "engine/core/Log.h"
#include "engine/event/EventDispatcher.h"
#include "engine/scene/Director.h"

namespace {

// Distinct addresses stand for the engine's touch objects.
int gTouchA, gTouchB;

// The address alone tells touches apart, so later calls must pass the same pointer to move or end
// the finger that a begin took.
DITouchList at(const void* touch, float x, float y) {
    return {DITouchPoint{touch, engine::Vec2(x, y)}};
}

class TouchFrame : public testing::Test {
  protected:
    void SetUp() override {
        gSetScreenSize(320, 480);
        DITouch::initialDITouch();
    }
    void TearDown() override {
        for (int slot = 0; slot < DTRegion::kSlots; ++slot) {
            // Removing an empty slot is fatal, hence the check. Regions left behind would shift
            // the slot numbers that the next test expects.
            if (DTRegion::dtrsmRegionList[slot]) DTRegion::dtrsRemove(slot);
        }
        DITouch::deallocDITouch();
    }
    // One frame as the game system runs it, with the bits the logic sees.
    struct Bits {
        u32 state, press, offUp;
    };
    Bits frame() {
        DITouch::touchStrokeIntro();
        Bits bits{gInputState(), gInputPress(), gInputOffUp()};
        DITouch::touchStrokeOutro();
        return bits;
    }
    engine::LogCapture mQuiet;
};

// Fills slots 0..3 so the button under test sits in slot 3.
void fillSlotsBelow3() {
    for (int i = 0; i < 3; ++i) new DTRegionRect(1000 + i * 10, 1000, 5, 5);
}

TEST_F(TouchFrame, TapWithinOneFrameShowsAsPressAndOffUpNextFrame) {
    fillSlotsBelow3();
    auto* button = new DTRegionRect(100, 100, 40, 40);
    ASSERT_EQ(button->dtrSlot(), 3);
    DITouch::touchesBegan(at(&gTouchA, 120, 110));
    DITouch::touchesEnded(at(&gTouchA, 121, 111));
    Bits bits = frame();
    // The finger is already up when the frame starts, so state stays 0, yet both edges are
    // reported; otherwise the logic would miss a tap shorter than a frame.
    EXPECT_EQ(bits.press, 1u << 3);
    EXPECT_EQ(bits.offUp, 1u << 3);
    EXPECT_EQ(bits.state, 0u);
    bits = frame();
    EXPECT_EQ(bits.press | bits.offUp | bits.state, 0u);
}

TEST_F(TouchFrame, SlidingOffAndLiftingElsewhereGivesNoOffUp) {
    fillSlotsBelow3();
    new DTRegionRect(100, 100, 40, 40);
    DITouch::touchesBegan(at(&gTouchA, 125, 118));
    Bits first = frame();
    EXPECT_EQ(first.press, 1u << 3);
    EXPECT_EQ(first.state, 1u << 3);
    DITouch::touchesMoved(at(&gTouchA, 300, 400));
    Bits held = frame();
    EXPECT_EQ(held.state, 1u << 3);  // the key does not change while moving
    EXPECT_EQ(held.press, 0u);
    DITouch::touchesEnded(at(&gTouchA, 300, 400));
    Bits after = frame();
    // The finger still carries slot 3's key, but (300, 400) is outside the 100..140 square, and
    // offUp needs the lift to happen inside the key's own region.
    EXPECT_EQ(after.offUp, 0u);
    EXPECT_EQ(after.state, 0u);
}

TEST_F(TouchFrame, HeldFingerCountsFramesAndPressIsOnlyTheFirstFrame) {
    new DTRegionSphere(50, 50, 20);
    DITouch::touchesBegan(at(&gTouchA, 55, 50));
    EXPECT_EQ(frame().press, 1u);
    EXPECT_EQ(frame().press, 0u);
    EXPECT_EQ(gInputFinger(0).frameCount, 2);
    EXPECT_EQ(gInputFinger(0).key, 0);
}

TEST_F(TouchFrame, TouchOutsideRegionsIsTrackedWithoutBits) {
    auto* region = new DTRegionRect(0, 0, 10, 10);
    DITouch::touchesBegan(at(&gTouchA, 200, 200));
    Bits bits = frame();
    EXPECT_EQ(bits.press | bits.state, 0u);
    EXPECT_EQ(gInputFinger(0).key, DTRegion::kNoKey);
    EXPECT_FALSE(gInputRegion(*region));
    // gInputRegion looks at where the finger is now, while the key was fixed at the begin, so
    // sliding onto the region leaves state at 0.
    DITouch::touchesMoved(at(&gTouchA, 4, 6));
    EXPECT_TRUE(gInputRegion(*region));
    EXPECT_EQ(gInputFingerID(region->dtrSlot()), 0);
    // Fingers are numbered 0 to 4, so 5 means that none is on slot 31. Passing it on to
    // gInputFinger would be fatal.
    EXPECT_EQ(gInputFingerID(31), 5);
    EXPECT_EQ(frame().state, 0u);
}

TEST_F(TouchFrame, OverlappingRegionsGoToTheNearerCentreOrWhilePausedTheNewest) {
    struct PausedStage : DDStroke {
        void dsCreateObject() override {}
        void dsDeleteObject() override {}
    };
    auto* below = new DTRegionSphere(100, 100, 50);  // slot 0, created first
    auto* above = new DTRegionSphere(130, 100, 50);  // slot 1, created later
    // 5 from the centre of below and 25 from that of above, inside both radii of 50, so only the
    // choice rule decides.
    DITouchPoint nearBelow{&gTouchA, engine::Vec2(105, 100)};
    EXPECT_EQ(DTRegion::dtrsTouchToKeyID(nearBelow), below->dtrSlot());
    PausedStage stage;
    stage.mPause = true;
    EXPECT_EQ(DTRegion::dtrsTouchToKeyID(nearBelow), above->dtrSlot());
    EXPECT_EQ(DTRegion::dtrsTouchToBits(nearBelow), 1u << above->dtrSlot());
    engine::Vec2 p(105, 100);
    EXPECT_EQ(DTRegion::dtrsEvaluateUniqueOrder(p), below->dtrSlot());
}

TEST_F(TouchFrame, RegionShapesIncludeEdgesButNotTheExactCentre) {
    DTRegionRect rect(10, 20, 40, 20);  // centre (30, 30), half sizes 20 x 10
    DTRegionSphere circle(0, 0, 5);
    struct Case {
        DTRegion* region;
        engine::Vec2 point;
        bool inside;
    };
    // (50, 40) is the rectangle's corner and (3, 4) is exactly 5 from the circle's centre, so
    // edges count as inside. At the centre itself the result is not positive.
    for (Case c :
         {Case{&rect, {50, 40}, true}, Case{&rect, {50.01f, 30}, false}, Case{&rect, {30, 30}, false},
          Case{&circle, {3, 4}, true}, Case{&circle, {3, 4.01f}, false}, Case{&circle, {0, 0}, false}}) {
        EXPECT_EQ(c.region->dtrEvaluate(c.point) > 0, c.inside) << c.point.x << "," << c.point.y;
    }
}

TEST_F(TouchFrame, SlotsAreReusedLowestFirstAndRemoveIgnoresNegative) {
    new DTRegionRect(0, 0, 1, 1);
    auto* second = new DTRegionRect(0, 0, 1, 1);
    const unsigned secondNumber = second->dtrUnique();
    DTRegion::dtrsRemove(0);
    auto* third = new DTRegionRect(0, 0, 1, 1);
    EXPECT_EQ(third->dtrSlot(), 0);
    // Slot 0 now holds a newer region than slot 1: the slot says nothing about age, while the
    // unique number keeps rising.
    EXPECT_EQ(third->dtrUnique(), secondNumber + 1);
    DTRegion::dtrsRemove(-1);
    EXPECT_EQ(gInputRegion(1), second);
}

TEST_F(TouchFrame, SixthTouchIsIgnoredAndAReusedTouchObjectEndsItsOldFinger) {
    int touches[6];
    new DTRegionRect(0, 0, 320, 480);
    for (int& t : touches) DITouch::touchesBegan(at(&t, 10, 10));
    for (int i = 0; i < 5; ++i) EXPECT_EQ(gInputFinger(i).touch, &touches[i]);
    frame();
    // The same object arriving again first ends its finger (a completed tap), then takes a finger.
    DITouch::touchesBegan(at(&touches[2], 20, 20));
    // The other four fingers are still held, so the one just freed is taken again, its count
    // restarting at 0.
    EXPECT_EQ(gInputFinger(2).touch, &touches[2]);
    EXPECT_EQ(gInputFinger(2).frameCount, 0);
    EXPECT_EQ(frame().offUp, 1u);
}

TEST_F(TouchFrame, ScratchNeedsTheMaskedFingerToMoveFarEnoughAlongTheDirection) {
    new DTRegionRect(0, 0, 100, 100);  // slot 0
    DITouch::touchesBegan(at(&gTouchA, 40, 40));
    DITouch::touchesMoved(at(&gTouchA, 40, 39.7f));
    // The step is 39.7 - 40 = -0.3, past the -0.2 asked for. Mask 2 names slot 1 and +0.2 the
    // opposite direction, so both fail.
    EXPECT_TRUE(gInputScratch(1u, 0, -0.2f));
    EXPECT_FALSE(gInputScratch(2u, 0, -0.2f));
    EXPECT_FALSE(gInputScratch(1u, 0, 0.2f));
    DITouch::touchesMoved(at(&gTouchA, 40, 39.6f));
    // Movement counts from the previous move event, not from the start: this step is only -0.1,
    // although the finger has gone -0.4 in all.
    EXPECT_FALSE(gInputScratch(1u, 0, -0.2f));
    EXPECT_FALSE(gInputScratch(1u, 0, 0));
}

TEST_F(TouchFrame, PositionsAreMappedToTheFieldAndResetFreesEverything) {
    gSetScreenSize(320, 568);
    DITouch::touchesBegan(at(&gTouchB, 10, 44));
    // The screen is 568 - 480 = 88 taller than the field and half of that lies above it, so screen
    // y 44 is field y 0.
    EXPECT_FLOAT_EQ(gInputFinger(0).start.y, 0);
    DITouch::touchesMoved(at(&gTouchB, 13, 40));
    EXPECT_FLOAT_EQ(gInputFinger(0).movement.x, 3);
    EXPECT_FLOAT_EQ(gInputFinger(0).movement.y, -4);
    gInputReset();
    EXPECT_FALSE(gInputFinger(0).down());
    DITouch::touchesEnded(at(&gTouchB, 13, 40));  // a touch no finger holds any more
    EXPECT_EQ(frame().offUp, 0u);
}

// Each EXPECT_DEATH statement runs in a child process, so its regions and managers stay out of the
// other tests. Slots 0 to 31 match the bits of a u32, so the 33rd region has no place.
TEST(TouchDeathTest, InvariantsOfRegionsAndFingersAreFatal) {
    EXPECT_DEATH(
        {
            for (int i = 0; i < 33; ++i) new DTRegionRect(0, 0, 1, 1);
        },
        "regionID 32");
    EXPECT_DEATH(DTRegion::dtrsRemove(5), "disappear 5");
    EXPECT_DEATH(
        {
            DITouch::initialDITouch();
            DITouch::initialDITouch();
        },
        "sDITouch");
    EXPECT_DEATH(
        {
            DITouch::initialDITouch();
            gInputFinger(5);
        },
        "fingerID 5");
}

TEST(Touch, EventsWithoutATouchManagerAreDropped) {
    engine::LogCapture quiet;
    DITouch::touchesBegan(at(&gTouchA, 1, 1));
    DITouch::touchesMoved(at(&gTouchA, 2, 2));
    DITouch::touchesEnded(at(&gTouchA, 2, 2));
    DITouch::touchesCancelled(at(&gTouchA, 2, 2));
    EXPECT_EQ(DITouch::sDITouch, nullptr);
}

// Engine touches reach the touch manager through the real dispatcher: a 1080 x 1920 frame in
// pixels, the game's 320-wide design area, and field points where the regions are.
TEST_F(TouchFrame, EngineTouchesReachTheFingersInFieldCoordinates) {
    engine::Director* director = engine::Director::getInstance();
    director->reset();
    // The frame size comes first because the next call takes no arguments and works from it. 1080
    // pixels over 320 units is a scale of 3.375, about 568.9 units of height.
    ddViewSetFrameSize(1080, 1920);
    RuraZizoredor::ddSetDesignResolutionSize();
    engine::EventDispatcher* dispatcher = engine::EventDispatcher::getInstance();
    dispatcher->addEventListenerWithFixedPriority(diCreateTouchListener(), 1);
    // The frame pixel (y down) the platform reports for a field point.
    auto screen = [&](float fieldX, float fieldY) {
        // This undoes the mapping applied to incoming touches: the offsets are taken off again,
        // then y is flipped because scene coordinates run upwards.
        const float designX = fieldX - gTouchWofs, designYDown = fieldY - gTouchHofs;
        return director->convertToUI(engine::Vec2(designX, director->getWinSize().height - designYDown));
    };
    auto* button = new DTRegionRect(100, 100, 40, 40);
    auto* other = new DTRegionSphere(250, 300, 20);

    dispatcher->handleTouchesBegin({{7, screen(120, 110)}, {9, screen(250, 310)}});
    Bits bits = frame();
    EXPECT_EQ(bits.press, (1u << button->dtrSlot()) | (1u << other->dtrSlot()));
    const std::vector<engine::Touch*> active = dispatcher->getActiveTouches();
    ASSERT_EQ(active.size(), 2u);
    EXPECT_EQ(gInputFinger(0).touch, active[0]) << "finger 0 follows the engine touch of id 7";
    EXPECT_NEAR(gInputFinger(0).start.x, 120, 1e-3);
    EXPECT_NEAR(gInputFinger(0).start.y, 110, 1e-3);
    EXPECT_NEAR(gInputFinger(1).start.y, 310, 1e-3);

    dispatcher->handleTouchesMove({{7, screen(125, 118)}});
    frame();
    EXPECT_NEAR(gInputFinger(0).current.x, 125, 1e-3);
    EXPECT_NEAR(gInputFinger(0).current.y, 118, 1e-3);
    EXPECT_NEAR(gInputFinger(0).movement.y, 8, 1e-3);

    // Lifted over its region: a completed tap; the other finger slides off before it lifts.
    dispatcher->handleTouchesEnd({{7, screen(125, 118)}, {9, screen(10, 10)}});
    bits = frame();
    EXPECT_EQ(bits.offUp, 1u << button->dtrSlot());
    EXPECT_EQ(bits.state, 0u);
    EXPECT_FALSE(gInputFinger(0).down());
    EXPECT_FALSE(gInputFinger(1).down());

    // Dispatcher and director are singletons that outlive the test, so listener and sizes are
    // undone here for whatever runs next.
    dispatcher->removeAllEventListeners();
    director->reset();
}

}  // namespace
