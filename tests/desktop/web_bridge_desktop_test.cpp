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
#include "Classes/ui/Footer.h"
#include "Classes/web/QMWebView.h"
#include "engine/backends/desktop/DesktopHost.h"
#include "engine/core/FileUtils.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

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
  send([{method: 'echo', params: {kind: typeof list, length: list.length}}]);
}
</script></body></html>)";

}  // namespace

TEST(DesktopWebBridge, APageSendsACommandListAndTheGameAnswersWithAJavaScriptCall) {
    std::string pattern = ::testing::TempDir() + "qm_desktop_web_XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    engine::FileUtils::getInstance().setWritablePath(pattern + "/");

    httplib::Server server;
    server.Get("/rc/13/achievements", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(kServicePage, "text/html");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { server.listen_after_bind(); });
    const std::string root = "http://127.0.0.1:" + std::to_string(port) + "/";
    setenv("QUILMORA_SERVICE_ROOT", root.c_str(), 1);

    {
        auto host = engine::desktop::DesktopHost::create({});
        ASSERT_NE(host, nullptr) << "no display or no GL";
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

        // The approved page was shown with its title; both of its command lists ran, the unknown
        // name skipped, and the page received the list the game handed it.
        EXPECT_TRUE(view->isVisible());
        EXPECT_EQ(view->getTitle(), "Achievements");
        EXPECT_EQ(Footer::getTab(), FooterNode::TAB_EDIT);
        EXPECT_EQ(echoes, std::vector<std::string>{R"({"kind": "object", "length": 0})"});
        EXPECT_EQ(view->getURL(), QM_URLV + "achievements");
        view->release();
        Footer::resetStatic();
    }
    server.stop();
    serving.join();
    std::error_code ec;
    std::filesystem::remove_all(pattern, ec);
}
