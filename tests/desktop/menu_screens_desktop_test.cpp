// The select and settings screens on the real browser engine against the reference service: the
// chart list and the settings pages are the service's own, and the settings page's controls
// change the player's settings through its page commands.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "Classes/app/GameStart.h"
#include "Classes/data/GameSetting.h"
#include "Classes/data/LockManager.h"
#include "Classes/data/UserData.h"
#include "Classes/online/QMWebAPI.h"
#include "Classes/screens/SelectScene.h"
#include "Classes/screens/SettingMenuScene.h"
#include "Classes/ui/CommonLayer.h"
#include "Classes/ui/ContextLayer.h"
#include "Classes/ui/Header.h"
#include "Classes/web/QMWebView.h"
#include "ServiceProcess.h"
#include "engine/backends/desktop/DesktopHost.h"
#include "engine/core/Log.h"
#include "engine/render/Image.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "tests/play_games_account.h"

namespace fs = std::filesystem;
using engine::desktop::DesktopHost;

namespace {

// The menu view shows a loaded page at an address holding `part`, and the screen is free.
bool pageShown(const std::string& part) {
    QMWebView* view = CommonLayer::webContent;
    ContextLayer* screen = ContextLayer::sContextLayer;
    // The address changes when a load starts; the last address is noted when it has ended.
    return view && screen && view->isVisible() && view->getURL().find(part) != std::string::npos &&
           view->getLastURL().find(part) != std::string::npos && !screen->getLoadingView() &&
           !LockManager::getInstance()->isLock(screen->getMyJobCategoryName());
}

// The page's own control is pressed, as a player's tap would.
void click(const std::string& selector) {
    CommonLayer::webContent->evaluateJS("document.querySelector('" + selector + "').click();");
}

}  // namespace

TEST(DesktopMenuScreens, TheChartListAndTheSettingsPagesComeFromTheServiceAndTheirControlsChangeTheSettings) {
    const fs::path dir = fs::path(QUILMORA_TEST_OUTPUT) / "desktop_menu";
    fs::remove_all(dir);
    ServiceProcess service(dir / "service");
    ASSERT_FALSE(service.root().empty()) << "the service did not start; see " << (dir / "service" / "service.log");
    setenv("QUILMORA_SERVICE_ROOT", service.root().c_str(), 1);
    setenv("QUILMORA_WRITABLE_DIR", (dir / "save/").c_str(), 1);
    gUseTestPlayGamesAccount((dir / "save").string());
    fs::create_directories(dir / "save");
    engine::LogCapture quiet;

    std::unique_ptr<DesktopHost> host = DesktopHost::create({});
    ASSERT_NE(host, nullptr);
    gStartGame();
    // An account made and booted, as the title flow leaves it.
    bool created = false, booted = false, answered = false;
    QMWebAPI* api = QMWebAPI::create();
    api->createAccount("Mika", [&](int, bool ok) { created = ok; });
    api->submit([&](bool) { answered = true; });
    ASSERT_TRUE(host->runUntil([&] { return answered; }, 30.0));
    ASSERT_TRUE(created) << quiet.text();
    answered = false;
    api = QMWebAPI::create();
    api->bootAccount([&](int, bool ok, Json) { booted = ok; });
    api->submit([&](bool) { answered = true; });
    ASSERT_TRUE(host->runUntil([&] { return answered; }, 30.0));
    ASSERT_TRUE(booted) << quiet.text();

    // The chart list of the play tab, with the sample charts the service starts with.
    engine::Director::getInstance()->runWithScene(SelectScene::createScene(1, "", "", false));
    ASSERT_TRUE(host->runUntil([] { return pageShown("vazade/search_youtube_vazade/"); }, 30.0)) << quiet.text();
    // Painted once the window's middle is the page's, no longer the game layer's background.
    auto painted = [&] {
        const engine::Image window = host->windowPixels(), game = host->gameLayerPixels();
        if (window.empty() || game.empty() || window.width != game.width || window.height != game.height) return false;
        const std::size_t at = (std::size_t(window.height / 2) * window.width + window.width / 2) * 4;
        return std::memcmp(&window.pixels[at], &game.pixels[at], 3) != 0;
    };
    EXPECT_TRUE(host->runUntil(painted, 30.0));
    EXPECT_FALSE(Header::headerNode->getText("txt_title").empty());

    EXPECT_TRUE(host->saveWindowScreenshot((dir / "select.png").string()));

    // The settings tab: its menu's row opens the game settings page with the current values.
    GameSetting::setSpeed(2);
    engine::Director::getInstance()->replaceScene(SettingMenuScene::createScene());
    ASSERT_TRUE(host->runUntil([] { return pageShown("other/top/"); }, 30.0)) << quiet.text();
    host->runUntil([] { return false; }, 1.0);
    EXPECT_TRUE(host->saveWindowScreenshot((dir / "settings_top.png").string()));
    const std::string menuTitle = Header::headerNode->getText("txt_title");
    click("[data-native*=openSetting]");
    // Shown once its document is in: the header takes its title then.
    ASSERT_TRUE(host->runUntil(
        [&] { return pageShown("other/game_config/") && Header::headerNode->getText("txt_title") != menuTitle; },
        30.0))
        << quiet.text();
    EXPECT_NE(CommonLayer::webContent->getURL().find("&speed=2&"), std::string::npos);

    // Its controls: one step faster, the simple skin, the fixed line.
    click(".stepper [data-step=\"1\"]");
    ASSERT_TRUE(host->runUntil([] { return GameSetting::getSpeed() == 3; }, 10.0));
    click("[data-command=setSkin] [data-value=\"1\"]");
    ASSERT_TRUE(host->runUntil([] { return GameSetting::getSkin() == 1; }, 10.0));
    click("[data-command=setbar] [data-value=\"1\"]");
    ASSERT_TRUE(host->runUntil([] { return GameSetting::getMovebar(); }, 10.0));
    host->runUntil([] { return false; }, 1.0);
    EXPECT_TRUE(host->saveWindowScreenshot((dir / "settings_config.png").string()));

    // Back: the settings menu page again, then the play tab's chart list. A back key pressed while
    // the screen is busy is ignored, so each press waits for its page to stay shown a few frames.
    auto pressBackFrom = [&](const std::string& part) {
        int steady = 0;
        EXPECT_TRUE(host->runUntil([&] {
            steady = pageShown(part) ? steady + 1 : 0;
            return steady >= 10;
        }, 30.0)) << "before leaving " << part;
        const auto key = engine::EventKeyboard::KeyCode(ContextLayer::kBackKeyCode);
        host->queueInput(engine::headless::InputEvent::keyEvent(true, host->getFrameCount() + 1, key));
        host->queueInput(engine::headless::InputEvent::keyEvent(false, host->getFrameCount() + 2, key));
    };
    pressBackFrom("other/game_config/");
    ASSERT_TRUE(host->runUntil([] { return pageShown("other/top/"); }, 30.0));
    pressBackFrom("other/top/");
    ASSERT_TRUE(host->runUntil(
        [] { return dynamic_cast<SelectScene*>(ContextLayer::sContextLayer) && pageShown("search_youtube_vazade"); },
        30.0));
    CommonLayer::resetStatic();
    engine::Director::getInstance()->reset();
}
