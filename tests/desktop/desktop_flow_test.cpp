// The scene-flow scripts on the desktop: the game in a real window, the service's real pages in
// the browser engine and the real player page, against the reference service on 127.0.0.1 seeded
// with the build's sample songs.
#include <memory>

#include "engine/backends/desktop/DesktopHost.h"
#include "scene_flow.h"

namespace {

class DesktopSceneFlow : public SceneFlow {
  protected:
    void configureService(service::ServiceOptions& o) const override { o.samplesDir = QUILMORA_SAMPLES; }
    void makeHost() override {
        mDesktop = engine::desktop::DesktopHost::create({});
        ASSERT_TRUE(mDesktop) << "no window can be opened here";
        engine::desktop::DesktopHost* host = mDesktop.get();
        mHooks.stepFrame = [host] {
            const int64_t frame = host->getFrameCount();
            host->runUntil([&] { return host->getFrameCount() > frame; }, 1.0);
        };
        mHooks.queueInput = [host](const engine::headless::InputEvent& event) { host->queueInput(event); };
        mHooks.frameCount = [host] { return host->getFrameCount(); };
        mHooks.saveScreenshot = [host](const std::string& path) { return host->saveWindowScreenshot(path); };
    }
    void dropHost() override {
        mHooks = Host();
        mDesktop.reset();
    }

    std::unique_ptr<engine::desktop::DesktopHost> mDesktop;
};

TEST_F(DesktopSceneFlow, NewPlayerFromTheBootLogoThroughThePagesAndTheTutorialToAPlayAndItsResult) {
    runScript("desktop_new_player.flow");
    EXPECT_EQ(UserData::getName(), "Mika");
}

}  // namespace
