// The save store's delayed write runs on the screen on show; leaving the screen or the app going
// to the background must not lose it.
#include "Classes/DDSystem/RuraZizoredor.h"
#include "NamedScreen.h"
#include "Classes/ui/LWFHelperNode.h"
#include "WiringFixture.h"

namespace {

class SaveAndScreens : public WiringFixture {
  protected:
    void show(const std::string& name) {
        engine::Director* director = engine::Director::getInstance();
        engine::Scene* scene = NamedScreen::createScene(name);
        if (director->getRunningScene())
            director->replaceScene(scene);
        else
            director->runWithScene(scene);
        mHost->stepFrame();
    }
    static int savedSpeed() { return saved()["2"][GameSetting::KEY_SPEED].int_value(); }
};

TEST_F(SaveAndScreens, AChangeWaitsForTheDelayOnTheScreenOnShow) {
    show("First");
    GameSetting::setSpeed(3);
    EXPECT_TRUE(SimpleSave::getInstance()->isPending());
    EXPECT_EQ(savedSpeed(), 0);
    mHost->runFrames(8);  // 133 ms
    EXPECT_FALSE(SimpleSave::getInstance()->isPending());
    EXPECT_EQ(savedSpeed(), 3);
}

TEST_F(SaveAndScreens, AChangeJustBeforeTheScreenIsReplacedReachesTheFile) {
    show("First");
    GameSetting::setSpeed(5);
    show("Second");  // within one frame, long before the 0.1 s delay
    EXPECT_FALSE(SimpleSave::getInstance()->isPending());
    EXPECT_EQ(savedSpeed(), 5);
    // Widgets of the new screen lock under its category.
    EXPECT_EQ(LWFHelperNode::currentJobCategoryName(), "Second");
}

TEST_F(SaveAndScreens, GoingToTheBackgroundWritesAWaitingChange) {
    show("First");
    GameSetting::setSpeed(7);
    ddgEnterBackground();  // no game system: only the save
    EXPECT_FALSE(SimpleSave::getInstance()->isPending());
    EXPECT_EQ(savedSpeed(), 7);
}

}  // namespace
