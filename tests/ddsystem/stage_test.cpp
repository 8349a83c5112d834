/*
 * Drives the game system through its public cycle: initialise, set a view, process frames,
 * dispose. Hooks in the global ddPlayLinks supply small test stages and record calls, and a
 * journal shows the order in which actors, drawables and hooks run. Further tests cover screen
 * metrics, work posted to the main thread and misuse that must end the process. The system, its
 * links and the Director are shared between tests, so each test has to leave them reset.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "Classes/DDSystem/RuraZizoredor.h"
#include "Classes/DDSystem/ddPlayLinks.h"
#include "Classes/DDSystem/ddView.h"
#include "Classes/DDSystem/diTouch.h"
#include "Classes/DDSystem/dsAction.h"
#include "Classes/DDSystem/dvVision.h"
#include "Classes/Game/ddGame.h"
#include "engine/core/Log.h"
#include "engine/scene/Director.h"

namespace {

// frame_test.cpp has a journal of the same name; the anonymous namespaces keep the two apart if
// both are linked into one program.
std::vector<std::string> gJournal;

// An object that is actor and drawable, recording each call.
struct Piece : DSAction, DVDraw {
    // A vision must already exist, because the drawable half joins its card during construction.
    Piece(DA_ACTOR category, DV_CARD card, std::string name)
        : DSAction(category), DVDraw(card), mName(std::move(name)) {}
    int daAction() override {
        gJournal.push_back("act " + mName);
        return 1;
    }
    int dvdDraw() override {
        gJournal.push_back("draw " + mName);
        return 1;
    }
    std::string mName;
};

// A small stage: one piece per category in the card of the same number plus 20.
struct TestStage : DDStroke {
    // The vision is made in the constructor so that it is there when dsCreateObject adds
    // drawables.
    TestStage() { mVision = new DSVision(); }
    ~TestStage() override {
        // Must happen in this destructor, which runs before the base one: a stage that reaches its
        // base destructor with the vision unreleased is fatal, as the Leaky case at the end
        // checks.
        delete mVision;
        mVision = nullptr;
    }
    void dsCreateObject() override {
        gJournal.push_back("create");
        for (int category = 0; category < DA_ACTOR_MAX; ++category) {
            // Categories and cards rise together, for example category 3 draws in card 23, so
            // actions and draws both journal in the order 0 to 9.
            new Piece(category, 20 + category, std::to_string(category));
        }
    }
    void dsDeleteObject() override { gJournal.push_back("delete objects"); }
};

class GameSystem : public testing::Test {
  protected:
    void SetUp() override {
        gJournal.clear();
        ddViewSetFrameSize(1080, 1920);
        // Ignores the stage number and gives the same stage for each, so differences between
        // stages in these tests come from the system and not from the stage object.
        ddPlayLinks().makeStage = [](DS_STAGE) -> DDStroke* { return new TestStage(); };
        ddPlayLinks().textureTableInitial = [] { gJournal.push_back("textures in"); };
        ddPlayLinks().textureTableDispose = [] { gJournal.push_back("textures out"); };
    }
    void TearDown() override {
        // Some tests dispose the system themselves, which leaves ddmThis null. Disposal calls the
        // texture hook, so the links may be reset only afterwards.
        if (RuraZizoredor::ddmThis) RuraZizoredorDispose();
        ddPlayLinks() = DDPlayLinks();
    }
    engine::LogCapture mLog;
};

TEST_F(GameSystem, LifecycleBuildsRunsAndDisposesTheStage) {
    RuraZizoredorInitial();
    RuraZizoredorSetView(5);
    EXPECT_EQ(gJournal, (std::vector<std::string>{"textures in", "create"}));
    gJournal.clear();
    RuraZizoredorProcess();
    std::vector<std::string> expected;
    for (int i = 0; i < 10; ++i) expected.push_back("act " + std::to_string(i));
    // The draws form a second block: every category has acted before the first card is drawn.
    for (int i = 0; i < 10; ++i) expected.push_back("draw " + std::to_string(i));
    EXPECT_EQ(gJournal, expected);
    gJournal.clear();
    RuraZizoredorDispose();
    EXPECT_EQ(gJournal, (std::vector<std::string>{"delete objects", "textures out"}));
    // Disposal must clear the pointers to the system, stage, vision and touch input; a system
    // pointer left set would make the next RuraZizoredorInitial die as a duplicate.
    EXPECT_EQ(RuraZizoredor::ddmThis, nullptr);
    EXPECT_EQ(DDStroke::dsmThis, nullptr);
    EXPECT_EQ(DSVision::dvmThis, nullptr);
    EXPECT_EQ(DITouch::sDITouch, nullptr);
    EXPECT_TRUE(mLog.contains("RuraZizoredor::RuraZizoredor"));
    EXPECT_TRUE(mLog.contains("RuraZizoredor::~RuraZizoredor"));
    RuraZizoredorProcess();  // no game system: nothing happens
}

TEST_F(GameSystem, PauseFreezesCategoriesTwoToSevenButStillDrawsEverything) {
    RuraZizoredorInitial();
    RuraZizoredorSetView(5);
    DDStroke::dsmThis->mPause = true;
    gJournal.clear();
    RuraZizoredorProcess();
    // Categories 2 to 7 are missing while paused, but their pieces still draw, giving 4 actions
    // and 10 draws.
    std::vector<std::string> expected{"act 0", "act 1", "act 8", "act 9"};
    for (int i = 0; i < 10; ++i) expected.push_back("draw " + std::to_string(i));
    EXPECT_EQ(gJournal, expected);
    // The separable step runs all categories whatever the flag.
    gJournal.clear();
    DDStroke::dsProcessAction();
    // Ten entries means ten actions and no draws, since this step does not include drawing.
    EXPECT_EQ(gJournal.size(), 10u);
}

TEST_F(GameSystem, TouchIsFrozenAtFrameStartForEveryActor) {
    struct Reader : DSAction {
        Reader() : DSAction(4) {}
        int daAction() override {
            // Stores what an actor sees during its own action, so each entry stands for one frame.
            mSeen.push_back(gInputPress());
            return 1;
        }
        std::vector<u32> mSeen;
    };
    ddPlayLinks().makeStage = [](DS_STAGE) -> DDStroke* {
        struct ButtonStage : TestStage {
            // Replaces the ten pieces with a single touch region, leaving the reader as the only
            // actor this test adds.
            void dsCreateObject() override { new DTRegionRect(0, 0, 100, 100); }
        };
        return new ButtonStage();
    };
    RuraZizoredorInitial();
    RuraZizoredorSetView(3);
    auto* reader = new Reader();
    // Only the address is handed over, to fill the touch point; the value is not read here.
    int touch;
    DITouch::touchesBegan({DITouchPoint{&touch, engine::Vec2(10, 60)}});
    RuraZizoredorProcess();
    RuraZizoredorProcess();
    // One touch is reported as a press in the first frame only. The finger is still down in the
    // second, where its frame count reaches 2 but the press reads 0.
    EXPECT_EQ(reader->mSeen, (std::vector<u32>{1u, 0u}));
    EXPECT_EQ(gInputFinger(0).frameCount, 2);
    DTRegion::dtrsRemove(0);
}

TEST_F(GameSystem, ModesFollowTheStage) {
    struct Case {
        DS_STAGE stage;
        bool edit, viewer;
    };
    for (Case c :
         {Case{2, false, false}, Case{4, false, true}, Case{6, true, false}, Case{7, false, false}}) {
        // Each case needs a whole cycle, because initialising while a system is alive is fatal.
        RuraZizoredorInitial();
        RuraZizoredorSetView(c.stage);
        EXPECT_EQ(gEditMode(), c.edit) << c.stage;
        EXPECT_EQ(gViewerMode(), c.viewer) << c.stage;
        RuraZizoredorDispose();
    }
    EXPECT_FALSE(gEditMode());
}

TEST_F(GameSystem, BackgroundPausesPlayStagesAndOpensTheEditorMenu) {
    // Static, so the hooks below can use it without capturing anything and it outlives them; it
    // must therefore be cleared before each case.
    static std::vector<std::string> calls;
    ddPlayLinks().pauseByButton = [] { calls.push_back("pause"); };
    ddPlayLinks().openEditorPauseMenu = [] { calls.push_back("editor menu"); };
    ddgEnterBackground();  // no game system
    EXPECT_TRUE(calls.empty());
    struct Case {
        DS_STAGE stage;
        std::vector<std::string> expected;
    };
    // Stage 6 opens the editor menu instead of pausing, stage 4 does neither, and the others pause
    // exactly once.
    for (const Case& c : {Case{2, {"pause"}}, Case{3, {"pause"}}, Case{4, {}}, Case{5, {"pause"}},
                          Case{6, {"editor menu"}}, Case{7, {"pause"}}}) {
        calls.clear();
        RuraZizoredorInitial();
        RuraZizoredorSetView(c.stage);
        ddgEnterBackground();
        EXPECT_EQ(calls, c.expected) << c.stage;
        RuraZizoredorDispose();
    }
}

TEST(DesignResolution, TallScreensAre320WideOthers480High) {
    struct Case {
        float frameW, frameH, w, h;
    };
    engine::LogCapture quiet;
    // The split is at a height of 1.5 times the width. 1080 x 1920 is taller, so 320 * 1920 / 1080
    // = 568.8889 high; 1536 x 2048 is squatter, so 480 * 1536 / 2048 = 360 wide. 640 x 960 sits on
    // the limit, where both rules give 320 x 480.
    for (Case c : {Case{1080, 1920, 320, 568.8889f}, Case{1536, 2048, 360, 480}, Case{640, 960, 320, 480}}) {
        ddViewSetFrameSize(c.frameW, c.frameH);
        RuraZizoredor::ddSetDesignResolutionSize();
        EXPECT_FLOAT_EQ(gScrW, c.w);
        EXPECT_NEAR(gScrH, c.h, 1e-3);
        EXPECT_FLOAT_EQ(ddViewDesignResolution().width, c.w);
        EXPECT_NEAR(ddViewDesignResolution().height, c.h, 1e-3);
        // The engine lays the screen out in the same design area, stretched over the frame.
        engine::Director* director = engine::Director::getInstance();
        EXPECT_EQ(director->getFrameSize(), engine::Size(c.frameW, c.frameH));
        // For 1080 x 1920 both scales come to 3.375, so the picture keeps its proportions.
        EXPECT_NEAR(director->getScaleX(), c.frameW / c.w, 1e-4);
        EXPECT_NEAR(director->getScaleY(), c.frameH / c.h, 1e-4);
        // Frame coordinates run downwards and GL ones upwards, so the bottom right corner of the
        // frame must land at y = 0.
        const engine::Vec2 bottomRight = director->convertToGL(engine::Vec2(c.frameW, c.frameH));
        EXPECT_NEAR(bottomRight.x, c.w, 1e-3);
        EXPECT_NEAR(bottomRight.y, 0, 1e-3);
    }
    // With no frame reported yet the metrics are those of a 1080 x 1920 phone, not a division by 0.
    engine::Director::getInstance()->reset();
    RuraZizoredor::ddSetDesignResolutionSize();
    EXPECT_FLOAT_EQ(gScrW, 320);
    EXPECT_NEAR(gScrH, 568.8889f, 1e-3);
    // The Director is shared, so the frame state of this test must not reach the next one.
    engine::Director::getInstance()->reset();
}

TEST(MainThread, WorkPostedFromAnyThreadRunsInOrderAtTheNextEngineFrame) {
    engine::Director* director = engine::Director::getInstance();
    director->reset();
    std::vector<int> ran;
    ddRunOnMainThread([&] { ran.push_back(1); });
    // Joining before the frame runs fixes the order: 2 is certainly queued, and queued after 1.
    std::thread([&] { ddRunOnMainThread([&] { ran.push_back(2); }); }).join();
    // Even work posted from the test's own thread is only queued, not run on the spot.
    EXPECT_TRUE(ran.empty());
    director->mainLoop();
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    // Work posted by work waits for the frame after.
    ddRunOnMainThread([&] {
        // Posted before 3 is recorded, yet it runs a frame later. The work refers to the local
        // vector, so the loops below must drain the queue before the test returns.
        ddRunOnMainThread([&] { ran.push_back(4); });
        ran.push_back(3);
    });
    director->mainLoop();
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
    director->mainLoop();
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3, 4}));
    director->reset();
}

TEST(PlayField, MetricsAndHiSpeedCoefficients) {
    gSetScreenSize(320, 568);
    // Half of the difference between 480 and the height: (480 - 568) / 2 = -44.
    EXPECT_FLOAT_EQ(gScrTopY, -44);
    EXPECT_FLOAT_EQ(gTouchHofs, -44);
    EXPECT_FLOAT_EQ(gTouchWofs, 0);
    // The side margins are what the 272 wide field leaves over: (320 - 272) / 2 = 24.
    EXPECT_FLOAT_EQ(gScrWBlank, 24);
    EXPECT_FLOAT_EQ(gScrGmW, 272);
    EXPECT_FLOAT_EQ(gScrH_2, 284);
    // The full screen diagonal, sqrt(320 * 320 + 568 * 568), is about 651.94.
    EXPECT_NEAR(gScrDiagonalR, 652.0, 0.1);
    struct Case {
        int level;
        float co, co05;
    };
    // The first coefficient grows by 0.5 per level and the second by half of that: level 2 gives 2
    // and 1.5, level 4 gives 3 and 2.
    for (Case c : {Case{0, 1, 1}, Case{2, 2, 1.5f}, Case{4, 3, 2}}) {
        gSetupHiSpeedCo(c.level);
        EXPECT_FLOAT_EQ(gHiSpeedCo, c.co);
        EXPECT_FLOAT_EQ(gHiSpeedCo05, c.co05);
    }
    // A name made of one space must come back untrimmed.
    gSetSongName(" ");
    EXPECT_EQ(gSongName(), " ");
}

TEST(GameSystemDeathTest, UnknownStagesSecondSystemAndUnreleasedVisionAreFatal) {
    // There is no fixture here, so the hook is set by hand. It accepts any stage number, which
    // means the rejection of 1 and 8 has to come from the system itself.
    ddPlayLinks().makeStage = [](DS_STAGE) -> DDStroke* { return new TestStage(); };
    EXPECT_DEATH(
        {
            RuraZizoredorInitial();
            RuraZizoredorSetView(1);
        },
        "stage 1 case");
    EXPECT_DEATH(
        {
            RuraZizoredorInitial();
            RuraZizoredorSetView(8);
        },
        "stage 8 case");
    EXPECT_DEATH(
        {
            RuraZizoredorInitial();
            RuraZizoredorInitial();
        },
        "duplicate");
    EXPECT_DEATH(
        {
            struct Leaky : DDStroke {
                // Nothing releases this vision, so deleting the stage must end the process with a
                // message about it.
                Leaky() { mVision = new DSVision(); }
                void dsCreateObject() override {}
                void dsDeleteObject() override {}
            };
            delete new Leaky();
        },
        "DSVision 0x");
    // The systems above were built in child processes, so the links are the only thing left to
    // restore.
    ddPlayLinks() = DDPlayLinks();
}

}  // namespace
