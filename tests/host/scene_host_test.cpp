/*
 * Plays screens on the headless host and checks how one leads to another: the table of next
 * screens, the locks held while a screen is entering, the back key, events queued inside a game
 * frame, and the fade that ends a play. Time moves only through frame(), so each outcome depends
 * on enough frames having run. start() puts a play under the director, and a test gets into its
 * game frame through the fixture's hook. Results are read from lastHandOver(), sPauses, sAdCalls
 * and the current ContextLayer.
 */
#include <algorithm>
#include <string>

#include "HostFixture.h"
#include "engine/backends/headless/RecordingApplication.h"
#include "Classes/GameBM/Stage/S90GamePlay.h"
#include "Classes/GameBM/VazadeData.h"
#include "Classes/screens/SelectScene.h"
#include "NamedScreen.h"
#include "engine/event/EventDispatcher.h"

namespace {

struct NextCase {
    DS_STAGE stage;
    SUB_CATEGORY sub;
    // Status 2 is also turned into scores.failed by the test, so the row {5, 0, 2} checks that a
    // failed play still reaches the ResultScene.
    END_STATUS status;
    const char* screen;
    const char* opens;  // for the select screen, a part of the page it opens
};

// Every row of the next-screen table, including the fall-backs to the default selection screen.
const NextCase kNext[] = {
    {2, 2, 1, "SettingMenuScene", ""},
    {2, 1, 1, "TutorialEndScene", ""},
    {2, 0, 3, "SelectScene", "search_youtube_vazade/"},
    {3, 0, 1, "ResultScene", ""},
    {3, 0, 3, "EditSelectScene", ""},
    {3, 0, 2, "EditSelectScene", ""},
    {4, 0, 4, "SelectScene", "verbose/c-77/"},
    {4, 0, 1, "SelectScene", "search_youtube_vazade/"},
    {5, 0, 3, "SelectScene", "verbose/c-77/"},
    {5, 0, 1, "ResultScene", ""},
    {5, 0, 2, "ResultScene", ""},
    {6, 0, 5, "EditSelectScene", ""},
    {7, 2, 5, "SettingMenuScene", ""},
    {7, 1, 5, "TutorialStartScene", ""},
    {7, 0, 5, "SelectScene", "search_youtube_vazade/"},
};

TEST_F(HostFixture, NextScreenForEveryStageSubCategoryAndStatus) {
    VazadeData* record = VazadeData::create();
    record->vazade_id = "c-77";
    record->video_id = "vid";
    for (const NextCase& c : kNext) {
        SCOPED_TRACE(std::to_string(c.stage) + "/" + std::to_string(c.sub) + "/" + std::to_string(c.status));
        Scores scores;
        scores.failed = c.status == 2;
        engine::Scene* next = RuraZizoredorScene::nextScene(c.stage, c.sub, c.status, record, scores);
        ASSERT_TRUE(next);
        ASSERT_FALSE(next->getChildren().empty());
        // front() needs at least one child, which the assertion above guarantees.
        auto* screen = dynamic_cast<ContextLayer*>(next->getChildren().front());
        ASSERT_TRUE(screen);
        EXPECT_EQ(screen->getMyJobCategoryName(), c.screen);
        if (auto* select = dynamic_cast<SelectScene*>(screen)) {
            EXPECT_EQ(select->getTab(), FooterNode::TAB_PLAY);
            // find() matches an empty text at position 0, so a SelectScene row with an empty
            // `opens` would pass for whatever address; the rows of that screen therefore name a
            // part.
            EXPECT_NE(select->getStartAddress().find(c.opens), std::string::npos) << select->getStartAddress();
        }
    }
}

TEST_F(HostFixture, ViewerPlayButtonOpensANewPlayOfTheSameRecord) {
    VazadeData* record = VazadeData::create();
    engine::Scene* next = RuraZizoredorScene::nextScene(4, 0, 5, record, Scores());
    ASSERT_TRUE(next);
    auto* play = dynamic_cast<RuraZizoredorScene*>(next->getChildByTag(RuraZizoredorScene::kLayerTag));
    ASSERT_TRUE(play);
    EXPECT_EQ(play->getStage(), 5);
    // Pointers are compared: the new play must hold this very record, not an equal copy.
    EXPECT_EQ(S90GamePlay::gpRecord(), record);
}

TEST_F(HostFixture, ScreenIsBusyUntilContentAndEntryAreDone) {
    // A banner of the screen before: every screen start closes it.
    ApplilinkConnect::openAdArea("ADL_OTHER", 200, 100);
    // The reference follows the log as it grows, and `before` marks its length now, so that the
    // count below covers this screen start alone.
    const std::vector<std::string>& shell = host->getApplication().calls();
    const std::size_t before = shell.size();
    RuraZizoredorScene* play = start(5);
    ASSERT_TRUE(play);
    // Built: the start hold is released, the fade-in and the entry hold remain until entered.
    EXPECT_TRUE(play->isReady());
    EXPECT_GT(lockCount(play), 0);
    frame();
    EXPECT_GT(lockCount(play), 0);  // the 0.66 s fade-in holds it
    // At 60 frames a second 0.66 s is about 40 frames; with the single frame above, 41 have run
    // and the fade is over.
    frame(40);
    EXPECT_EQ(lockCount(play), 0);
    EXPECT_EQ(std::count(shell.begin() + long(before), shell.end(), "setGameLayerInFront 1"), 1);
    EXPECT_EQ(ApplilinkConnect::bannerPlacement(), "");
    EXPECT_EQ(sAdCalls, (std::vector<std::string>{"show ADL_OTHER", "hide"}));
}

TEST_F(HostFixture, BackKeyIgnoredWhileBusyAndPausesAPlayAfterwards) {
    start(5);
    // Two frames are well inside the fade-in, so the screen still holds its lock when the key
    // arrives.
    frame(2);
    engine::EventDispatcher::getInstance()->dispatchKey(engine::EventKeyboard::KeyCode::KEY_BACK, true);
    engine::EventDispatcher::getInstance()->dispatchKey(engine::EventKeyboard::KeyCode::KEY_BACK, false);
    frame();
    EXPECT_EQ(sPauses, 0);
    frame(60);
    // The release without a press is enough: the pause hangs on this half of the key.
    engine::EventDispatcher::getInstance()->dispatchKey(engine::EventKeyboard::KeyCode::KEY_BACK, false);
    frame();
    EXPECT_EQ(sPauses, 1);
    frame(30);
    EXPECT_TRUE(RuraZizoredor::ddmThis);  // a play's back key only pauses
}

TEST_F(HostFixture, ViewerBackKeyLeavesTheScreen) {
    start(4);
    frame(60);
    engine::EventDispatcher::getInstance()->dispatchKey(engine::EventKeyboard::KeyCode::KEY_BACK, false);
    frame(30);
    // Status 4 at stage 4 is the row of the table above that leads to the SelectScene.
    EXPECT_EQ(RuraZizoredorScene::lastHandOver().status, 4);
    EXPECT_EQ(RuraZizoredorScene::lastHandOver().nextScene, "SelectScene");
}

TEST_F(HostFixture, EventQueuedInAFrameRunsRightAfterThatFrame) {
    start(5);
    frame(2);
    std::vector<std::string> order;
    int hookFrames = 0;
    hook = [&] {
        ++hookFrames;
        order.push_back("frame " + std::to_string(hookFrames));
        // Queues in the first frame only; otherwise the second frame would add its own events to
        // the expected order.
        if (hookFrames == 1) {
            auto* play = static_cast<RuraZizoredorScene*>(ContextLayer::sContextLayer);
            play->addEvent([&] {
                order.push_back("event");
                // Queued by a callback: runs in the same pass.
                static_cast<RuraZizoredorScene*>(ContextLayer::sContextLayer)->addEvent([&] {
                    order.push_back("event 2");
                });
            });
            order.push_back("after addEvent");
        }
    };
    frame(2);
    // The hook refers to locals of this test, so it must go before they do.
    hook = nullptr;
    EXPECT_EQ(order, (std::vector<std::string>{"frame 1", "after addEvent", "event", "event 2", "frame 2"}));
}

TEST_F(HostFixture, EndingFromInsideAFrameFadesDisposesBetweenFramesAndHandsOver) {
    start(5);
    frame(60);
    // The end is asked for while the stage is running its actors, so the stage cannot be deleted
    // on the spot.
    hook = [] { RuraZizoredorScene::transitScene(1); };
    frame();
    hook = nullptr;
    EXPECT_TRUE(RuraZizoredor::ddmThis);  // still fading out
    // A second end during the fade is ignored.
    RuraZizoredorScene::transitScene(3);
    // 18 frames after the end the stage still lives, and after 21 it is gone: the fade lasts about
    // 0.3 s.
    frame(17);
    EXPECT_TRUE(RuraZizoredor::ddmThis);
    frame(3);
    EXPECT_FALSE(RuraZizoredor::ddmThis);
    frame(2);
    const PlayHandOver& handOver = RuraZizoredorScene::lastHandOver();
    EXPECT_EQ(handOver.status, 1);
    EXPECT_TRUE(handOver.scores.cleared);
    // The ignored second end had status 3, which would have led to the SelectScene.
    EXPECT_EQ(handOver.nextScene, "ResultScene");
    EXPECT_EQ(engine::Director::getInstance()->getDesignResolutionSize().width, 1080);
}

TEST_F(HostFixture, EndWhenTheScreenIsNotAPlayDoesNothing) {
    engine::Director::getInstance()->runWithScene(NamedScreen::createScene("Other"));
    frame(2);
    RuraZizoredorScene::transitScene(3);
    // Longer than a play's fade-out, so a transition started by mistake would have replaced the
    // screen by now.
    frame(40);
    EXPECT_EQ(ContextLayer::sContextLayer->getMyJobCategoryName(), "Other");
}

}  // namespace
