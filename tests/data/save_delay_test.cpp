// The delayed write on the current screen's layer, stepped frame by frame on the headless host.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "SaveFixture.h"
#include "engine/backends/headless/HeadlessHost.h"
#include "engine/core/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"

namespace {
// Restarting one character past each hit also counts overlapping matches; a missing needle gives
// 0.
size_t countOf(const std::string& text, const std::string& needle) {
    size_t n = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
    return n;
}

// Puts a real layer behind the store, so a change waits for a delayed call on that layer instead
// of being written at once. The tests move time by running frames.
class SaveDelay : public SaveFixture {
  protected:
    void SetUp() override {
        SaveFixture::SetUp();
        mHost = engine::headless::HeadlessHost::create(64, 64);
        ASSERT_TRUE(mHost);
        engine::Scene* scene = engine::Scene::create();
        mLayer = engine::Layer::create();
        scene->addChild(mLayer);
        engine::Director::getInstance()->runWithScene(scene);
        mHost->stepFrame();
        // The lookup captures this fixture, so TearDown has to clear it before the fixture is
        // destroyed.
        gSetCurrentScreenLayerLookup([this] { return mLayer; });
    }
    void TearDown() override {
        gSetCurrentScreenLayerLookup(nullptr);
        engine::Director::getInstance()->reset();
        mHost.reset();
        SaveFixture::TearDown();
    }
    // A write shows up as one log entry naming this call. The count covers the whole test, so
    // later checks expect a running total.
    size_t writes() const { return countOf(mLog.text(), "GooglePlayGamesServices::save"); }

    std::unique_ptr<engine::headless::HeadlessHost> mHost;
    engine::Layer* mLayer = nullptr;
    engine::LogCapture mLog;
};
}  // namespace

TEST_F(SaveDelay, ChangesInOneFrameMakeOneWriteATenthOfASecondLater) {
    UserData::setUid("u");
    UserData::setCoin(3);
    GameSetting::setSpeed(4);
    EditData::setTitle("t");
    EXPECT_TRUE(SimpleSave::getInstance()->isPending());
    EXPECT_FALSE(saveFileExists());

    // At 60 frames a second the sixth frame lands on 100 ms, so the checks step from five to seven
    // and do not depend on rounding there.
    mHost->runFrames(5);  // 83 ms
    EXPECT_EQ(writes(), 0u);
    mHost->runFrames(2);  // 117 ms
    EXPECT_EQ(writes(), 1u);
    EXPECT_FALSE(SimpleSave::getInstance()->isPending());
    EXPECT_EQ(savedText(),
              R"({"0": {"KEY_COIN": 3, "KEY_UID": "u"}, "2": {"KEY_SPEED": 4}, "4": {"KEY_TITLE": "t"}})");

    // The calls the other changes scheduled find nothing to write.
    mHost->runFrames(30);
    EXPECT_EQ(writes(), 1u);

    // A later change is its own write.
    UserData::setCoin(4);
    mHost->runFrames(7);
    EXPECT_EQ(writes(), 2u);
    EXPECT_EQ(saved()["0"]["KEY_COIN"].int_value(), 4);
}

TEST_F(SaveDelay, FlushWritesAWaitingChangeAtOnceAndOnlyOnce) {
    UserData::setUid("u");
    GameSetting::setSkin(2);
    SimpleSave::getInstance()->flush();
    EXPECT_EQ(writes(), 1u);
    EXPECT_EQ(saved()["2"]["KEY_SKIN"].int_value(), 2);
    // The delayed calls scheduled by the setters come due within these frames and must find
    // nothing pending after the flush.
    mHost->runFrames(10);
    EXPECT_EQ(writes(), 1u);
    SimpleSave::getInstance()->flush();  // nothing waiting
    EXPECT_EQ(writes(), 1u);
}

TEST_F(SaveDelay, AWriteWaitingOnALayerThatLeftIsKeptForTheFlush) {
    UserData::setUid("u");
    UserData::setName("before the screen changed");
    // The layer leaves with its actions before the delay is over.
    mLayer->removeFromParentAndCleanup(true);
    // The fixture's pointer must not be handed out once the layer has left the scene.
    gSetCurrentScreenLayerLookup(nullptr);
    mHost->runFrames(10);
    EXPECT_EQ(writes(), 0u);
    EXPECT_TRUE(SimpleSave::getInstance()->isPending());
    SimpleSave::getInstance()->flush();
    EXPECT_EQ(saved()["0"]["KEY_UNAME"].string_value(), "before the screen changed");
}

TEST_F(SaveDelay, DeletingTheSaveDropsAWaitingWrite) {
    UserData::setUid("u");
    SimpleSave::getInstance()->deleteSave();
    mHost->runFrames(10);
    EXPECT_EQ(writes(), 0u);
    EXPECT_FALSE(saveFileExists());
}

// The changes are made in a child process, whose exit code 0 confirms that the write was still
// pending when exit was called. The parent then finds speed 8 in the file, so exit itself must
// have written it. The user id is set because a store without a user record writes no file.
TEST_F(SaveDelay, AWriteWaitingAtExitIsPerformed) {
    EXPECT_EXIT(
        {
            UserData::setUid("u");
            GameSetting::setSpeed(8);
            std::exit(SimpleSave::getInstance()->isPending() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(saved()["2"]["KEY_SPEED"].int_value(), 8);
}
