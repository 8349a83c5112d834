// The game's web view on the real browser engine: a service page served from 127.0.0.1 sends a
// native: command list, the game runs the commands and answers with JavaScript calls, which the
// page answers in turn.
#include <gtest/gtest.h>
#include <httplib.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Classes/app/GameModules.h"
#include "Classes/online/QMWebAPI.h"
#include "Classes/ui/CommonLayer.h"
#include "Classes/ui/Footer.h"
#include "Classes/ui/Header.h"
#include "Classes/web/QMWebView.h"
#include "engine/backends/desktop/DesktopHost.h"
#include "engine/app/Application.h"
#include "engine/core/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "tests/play_games_account.h"

namespace {

// The page calls the game once it is told it has loaded, and again when the game hands it the
// achievement list.
const char* const kServicePage = R"(<!doctype html><html><head><title>Achievements</title></head>
<body style="margin:0;background:#101828;height:100vh">
<script>
function send(list) {
  setTimeout(function () { location.href = 'native:' + encodeURIComponent(JSON.stringify({command: list})); }, 0);
}
function onDidFinishLoading() {
  send([{method: 'noSuchCommand', params: {}}, {method: 'getAchievement'}, {method: 'setTab', params: {tab: 3}}]);
}
function setAchievement(list) {
  send([{method: 'echo', params: {kind: typeof list, count: Object.keys(list).length}}]);
}
</script></body></html>)";

// A chart list as the service would show it between the header and the footer.
const char* const kListPage = R"(<!doctype html><html><head><title>Charts</title>
<meta name="viewport" content="width=device-width">
<style>body{margin:0;background:#f4f6fb;font-family:sans-serif}
.row{margin:10px;padding:14px;border-radius:12px;background:#fff;box-shadow:0 1px 3px #0003;font-size:18px}
.row b{color:#e0317f}</style></head><body>
<div class="row"><b>1</b> Night Drive / 42 plays</div><div class="row"><b>2</b> Piano Cover / 17 plays</div>
<div class="row"><b>3</b> Summer Song / 9 plays</div></body></html>)";

}  // namespace

TEST(DesktopWebBridge, APageSendsACommandListAndTheGameAnswersAndAMenuScreenShowsThePage) {
    std::string pattern = ::testing::TempDir() + "qm_desktop_web_XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    engine::FileUtils::getInstance().setWritablePath(pattern + "/");

    httplib::Server server;
    server.Get("/rc/13/achievements", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(kServicePage, "text/html");
    });
    server.Get("/rc/13/charts", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(kListPage, "text/html");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { server.listen_after_bind(); });
    const std::string root = "http://127.0.0.1:" + std::to_string(port) + "/";
    setenv("QUILMORA_SERVICE_ROOT", root.c_str(), 1);

    {
        auto host = engine::desktop::DesktopHost::create({});
        ASSERT_NE(host, nullptr) << "no display or no GL";
        gUseTestPlayGamesAccount(pattern);
        gInstallGameModules();
        engine::Scene* scene = engine::Scene::create();
        Footer footer(scene, false, FooterNode::TAB_PLAY);
        engine::Director::getInstance()->runWithScene(scene);

        QMWebView* view = QMWebView::create(engine::Rect(0, 0, 540, 960), false, nullptr);
        ASSERT_NE(view, nullptr);
        view->retain();
        std::vector<std::string> echoes;
        view->addCommand("echo", [&](QMWebView*, const Json& params) { echoes.push_back(params.dump()); });
        view->loadURL(QM_URLV + "achievements");
        ASSERT_TRUE(host->runUntil([&] { return !echoes.empty(); }, 30.0));

        // The approved page was shown with its title (read when its load finished); both of its command lists ran, the unknown
        // name skipped, and the page received the game's 30 achievement records.
        EXPECT_TRUE(view->isVisible());
        EXPECT_EQ(view->getTitleText(), "Achievements");
        EXPECT_EQ(Footer::getTab(), FooterNode::TAB_EDIT);
        EXPECT_EQ(echoes, std::vector<std::string>{R"({"count": 30, "kind": "object"})"});
        EXPECT_EQ(view->getURL(), QM_URLV + "achievements");
        view->release();
        Footer::resetStatic();

        // A menu screen: the furniture on the game layer, the shared view between header and
        // footer on the web layer in front.
        engine::Scene* menu = engine::Scene::create();
        CommonLayer* common = CommonLayer::create(nullptr, true, true);
        ASSERT_NE(common, nullptr);
        menu->addChild(common);
        engine::Director::getInstance()->replaceScene(menu);
        Header::setUserName("quilmora_player");
        Header::setCoin(120);
        QMWebView* shared = common->getWebView();
        ASSERT_NE(shared, nullptr);
        shared->addToParent(common, 5);
        engine::Application::getInstance().setGameLayerInFront(false);
        shared->loadURL(QM_URLV + "charts");
        ASSERT_TRUE(host->runUntil([&] { return shared->isVisible(); }, 30.0));
        // The page's light background in the middle once the browser has painted it; the dark
        // header and footer bars above and below.
        auto brightness = [](const engine::Image& shot, int x, int y) {
            const uint8_t* p = &shot.pixels[(size_t(y) * shot.width + x) * 4];
            return p[0] + p[1] + p[2];
        };
        engine::Image shot;
        EXPECT_TRUE(host->runUntil(
            [&] {
                shot = host->windowPixels();
                return !shot.empty() && brightness(shot, shot.width / 2, shot.height / 2) > 600;
            },
            30.0));
        ASSERT_FALSE(shot.empty());
        EXPECT_EQ(Header::headerNode->getText("txt_title"), "Charts");
        EXPECT_LT(brightness(shot, shot.width / 2, 5), 200);
        EXPECT_LT(brightness(shot, shot.width / 2, shot.height - 5), 200);
        std::filesystem::create_directories(QUILMORA_TEST_OUTPUT);
        EXPECT_TRUE(host->saveWindowScreenshot(std::string(QUILMORA_TEST_OUTPUT) + "/desktop_menu_screen.png"));
        CommonLayer::resetStatic();
    }
    server.stop();
    serving.join();
    std::error_code ec;
    std::filesystem::remove_all(pattern, ec);
}
