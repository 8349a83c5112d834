/*
 * Plays menu views one game frame at a time with no pictures loaded, and checks how they open,
 * close, repeat, replace each other and show a selection. The fixture starts the touch, action and
 * vision systems; a test builds a view from a list of entries ending in an empty one, injects
 * touches and then steps frames. Touches go in before the frame that should see them. The current
 * view is shared through MNView::sThis, which is null again once the view has ended.
 */
#include <gtest/gtest.h>

#include <vector>

// Regions count their exact centre as outside: the touches here land just beside it.

#include "Classes/DDSystem/diTouch.h"
#include "Classes/DDSystem/dsAction.h"
#include "Classes/DDSystem/dvVision.h"
#include "Classes/Game/Menu/menuView.h"
#include "Classes/Game/ddGame.h"
#include "engine/core/Log.h"

namespace {

// Only its address is used, as the identity of the finger, so a press and its release belong to
// the same touch.
int gFinger;

// Menus without pictures on screen: the logic of views and items (animation phases, touch rules).
class MenuFrame : public testing::Test {
  protected:
    void SetUp() override {
        gSetScreenSize(320, 480);
        DITouch::initialDITouch();
        DSAction::daActionInitial();
        vision = new DSVision();
        vision->dvVisionInitial();
    }
    void TearDown() override {
        // Actions are disposed of first, while the vision and the touch system they were set up
        // with still exist.
        DSAction::daActionDispose();
        vision->dvVisionDispose();
        delete vision;
        DITouch::deallocDITouch();
    }
    // One game frame of the menu actors with the touch frame around them.
    void frame(int n = 1) {
        for (int i = 0; i < n; ++i) {
            DITouch::touchStrokeIntro();
            DSAction::daActionProcess(0);
            DITouch::touchStrokeOutro();
        }
    }
    void down(float x, float y) { DITouch::touchesBegan({DITouchPoint{&gFinger, engine::Vec2(x, y)}}); }
    void up(float x, float y) { DITouch::touchesEnded({DITouchPoint{&gFinger, engine::Vec2(x, y)}}); }
    // Press and release both arrive before the next frame, so a single frame has to handle the
    // whole tap.
    void tap(float x, float y) {
        down(x, y);
        up(x, y);
    }

    DSVision* vision = nullptr;
    engine::LogCapture quiet;
};

TEST_F(MenuFrame, EmptyViewStaysOpenUntilClosedThenEndsAndRunsOnClose) {
    auto* view = new MNView(nullptr);
    int closed = 0;
    view->onClose = [&closed] { ++closed; };
    frame(200);
    ASSERT_EQ(MNView::sThis, view);
    EXPECT_EQ(view->mnvState(), MNView::kViewing);
    view->mnvAllClose();
    frame();
    EXPECT_EQ(MNView::sThis, nullptr);
    EXPECT_EQ(closed, 1);
}

TEST_F(MenuFrame, ButtonReactsOnlyWhenFullyOpenAndNotWhileClosing) {
    int taps = 0;
    MNdata list[] = {{5, 160, 240, 100, 40, 1, DDColor(0xFFFFFFFFu), "no_such_picture.png",
                      [&taps](MNView*) { ++taps; }},
                     {}};
    auto* view = new MNView(list);
    MNItem* item = view->mnvItem(0);
    ASSERT_TRUE(item);
    tap(161, 240);
    frame();  // opening: phase 0.125
    EXPECT_EQ(taps, 0);
    // Seven frames in all so far, which leaves the phase at 7/8.
    frame(6);
    EXPECT_LT(item->mPhase, 1.0f);
    frame();
    EXPECT_FLOAT_EQ(item->mPhase, 1.0f);  // 8 frames to open
    // The region reaches the half height beyond each side.
    tap(160 - 50 - 20 + 1, 240);
    // The tap is at x = 91. The box's left edge is 160 - 50 = 110 and half the height adds 20, so
    // the region starts at 90; the next tap, at 88, misses it.
    frame();
    EXPECT_EQ(taps, 1);
    tap(160 - 50 - 20 - 2, 240);
    frame();
    EXPECT_EQ(taps, 1);
    view->mnvAllClose();
    tap(161, 240);
    frame();
    EXPECT_EQ(taps, 1);
    // With the frame just run this makes 12.
    frame(11);
    // 12 frames to close, then the item is gone and the view ends.
    EXPECT_EQ(view->mnvItemCount(), 0);
    frame();
    EXPECT_EQ(MNView::sThis, nullptr);
}

TEST_F(MenuFrame, HeldRepeatButtonRunsOnPressAfter18FramesAndEvery6) {
    std::vector<int> runs;
    int holdFrame = 0;
    MNdata list[] = {{6, 100, 100, 40, 40, 1, DDColor(0xFFFFFFFFu), "no_such_picture.png",
                      [&](MNView*) { runs.push_back(holdFrame); }},
                     {}};
    new MNView(list);
    // Longer than the 8 opening frames, so the press below meets a button that already reacts.
    frame(10);
    down(101, 100);
    for (holdFrame = 0; holdFrame < 30; ++holdFrame) frame();
    // The callback records the loop index: the press at once, then 18 frames later, then 6 more.
    // The next run would be at 30, just after the loop ends.
    EXPECT_EQ(runs, (std::vector<int>{0, 18, 24}));
    up(101, 100);
    frame();
    down(101, 100);
    holdFrame = 100;
    frame();
    EXPECT_EQ(runs.back(), 100);  // a new press starts the count again
}

TEST_F(MenuFrame, NewViewReplacesTheOldOneWithItsItems) {
    MNdata list[] = {{MN_BUTTON, 10, 10, 20, 20, 0, DDColor(0xFFFFFFFFu), "none.png", nullptr}, {}};
    new MNView(list);
    auto* second = new MNView(list);
    EXPECT_EQ(MNView::sThis, second);
    EXPECT_EQ(second->mnvItemCount(), 1);
    int items = 0;
    // Items are actors in list 0, so one left over from the first view would make the count 2.
    for (DSAction* a = DSAction::daFirst(0); a; a = a->daNext()) items += dynamic_cast<MNItem*>(a) ? 1 : 0;
    EXPECT_EQ(items, 1);
}

TEST_F(MenuFrame, SelectableChoiceShowsFullAlphaOnlyWhenSelected) {
    int selected = 1;
    // The last two fields are the variable watched and the value that selects the entry. An
    // unselected entry has its alpha halved, 0x80 to 0x40.
    MNdata list[] = {{3, 100, 100, 60, 20, 12, DDColor(0xFFFFFF80u), "", nullptr, &selected, 1},
                     {3, 100, 150, 60, 20, 12, DDColor(0xFFFFFF80u), "", nullptr, &selected, 2},
                     {}};
    auto* view = new MNView(list);
    frame(10);
    EXPECT_EQ(view->mnvItem(0)->mColor.a(), 0x80);
    EXPECT_EQ(view->mnvItem(1)->mColor.a(), 0x40);
    // Changing the variable is enough: the items pick it up on the next frame.
    selected = 2;
    frame();
    EXPECT_EQ(view->mnvItem(0)->mColor.a(), 0x40);
    EXPECT_EQ(view->mnvItem(1)->mColor.a(), 0x80);
}

// The list has 34 entries, 33 backgrounds and the empty terminator. The setup sits inside the
// death statement, so it runs in the process that is expected to die.
TEST(MenuDeath, ThirtyThirdItemIsFatal) {
    EXPECT_DEATH(
        {
            DSAction::daActionInitial();
            DSVision vision;
            MNdata background;
            background.kind = MN_BACKGROUND;
            std::vector<MNdata> list(34, background);
            list.back() = MNdata{};
            new MNView(list.data());
        },
        "over items");
}

}  // namespace
