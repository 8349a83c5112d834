// The desktop shell with real parts: a GTK window on a virtual display, WebKit pages served from
// 127.0.0.1, clicks and keys sent through the X server as a person's would be.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/app/Application.h"
#include "engine/backends/desktop/DesktopHost.h"
#include "engine/backends/desktop/WebKitView.h"
#include "engine/core/Clock.h"
#include "engine/core/Ref.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListener.h"
#include "engine/event/Touch.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Scheduler.h"
#include "engine/web/WebView.h"

using namespace engine;
using engine::desktop::DesktopHost;

namespace {

constexpr double kWait = 20.0;  // seconds a page may take on a busy machine

// The pages of the tests. Each sends its reports to the game through native: addresses, one
// per JavaScript task.
const char* const kBridgePage = R"(<!doctype html><html><head><title>bridge</title></head>
<body style="margin:0;background:#0000ff;height:100vh">
<script>
var queue = [];
function send(a) { queue.push(a); if (queue.length == 1) setTimeout(flush, 0); }
function flush() { location.href = queue.shift(); if (queue.length) setTimeout(flush, 0); }
function answer(word) {
  document.title = word;
  for (var i = 1; i <= 5; i++) send('native:got(' + word + ',' + i + ')');
  window.webkit.messageHandlers.quilmora.postMessage('message ' + word);
}
document.addEventListener('mousedown', function (e) { send('native:clicked(' + e.clientX + ',' + e.clientY + ')'); });
window.onload = function () { send('native:agent(' + navigator.userAgent + ')'); };
</script></body></html>)";

const char* const kTitledPage = R"(<!doctype html><html><head><title>%s</title></head><body></body></html>)";

// A loopback port bound a moment ago and released: nobody listens there.
int closedPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

class PageServer {
  public:
    PageServer() {
        mServer.Get("/bridge", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(kBridgePage, "text/html");
        });
        mServer.Get(R"(/titled/(\w+))", [](const httplib::Request& req, httplib::Response& res) {
            char page[256];
            std::snprintf(page, sizeof(page), kTitledPage, req.matches[1].str().c_str());
            res.set_content(page, "text/html");
        });
        mPort = mServer.bind_to_any_port("127.0.0.1");
        mThread = std::thread([this] { mServer.listen_after_bind(); });
    }
    ~PageServer() {
        mServer.stop();
        mThread.join();
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(mPort) + path; }

  private:
    httplib::Server mServer;
    int mPort = 0;
    std::thread mThread;
};

// What a view told the game.
struct ViewLog {
    std::vector<std::string> native, finished, messages;
    std::vector<std::pair<std::string, int>> failed;
};

WebView* makeView(ViewLog& log) {
    WebView* view = WebView::create();
    if (!view) return nullptr;
    view->retain();
    view->setOnShouldStartLoading([&log](WebView*, const std::string& url) {
        if (url.compare(0, 7, "native:") != 0) return true;
        log.native.push_back(url);
        return false;
    });
    view->setOnDidFinishLoading([&log](WebView*, const std::string& url) { log.finished.push_back(url); });
    view->setOnDidFailLoading(
        [&log](WebView*, const std::string& url, int code) { log.failed.emplace_back(url, code); });
    view->setOnJSCallback([&log](WebView*, const std::string& message) { log.messages.push_back(message); });
    return view;
}

// The game side of the tests: a scene whose red square covers the window's top-left quarter, and
// what reached it.
struct GameLog {
    std::vector<Vec2> touches;
    // Each touch's own time, and the engine clock when the frame that delivered it began.
    std::vector<double> times, frameStarts;
    double frameStart = 0;
    std::vector<std::pair<int, bool>> keys;
};

void runGameScene(GameLog& log) {
    Scene* scene = Scene::create();
    LayerColor* square = LayerColor::create(Color4B(255, 0, 0, 255), 270, 480);
    square->setPosition(Vec2(0, 480));
    scene->addChild(square);
    auto* touch = EventListenerTouchOneByOne::create();
    touch->onTouchBegan = [&log](Touch* t, Event*) {
        log.touches.push_back(t->getLocationInView());
        log.times.push_back(t->getTime());
        log.frameStarts.push_back(log.frameStart);
        return true;
    };
    EventDispatcher::getInstance()->addEventListenerWithSceneGraphPriority(touch, scene);
    auto* keys = EventListenerKeyboard::create();
    keys->onKeyPressed = [&log](EventKeyboard::KeyCode code, Event*) { log.keys.emplace_back(int(code), true); };
    keys->onKeyReleased = [&log](EventKeyboard::KeyCode code, Event*) { log.keys.emplace_back(int(code), false); };
    EventDispatcher::getInstance()->addEventListenerWithSceneGraphPriority(keys, scene);
    Director::getInstance()->runWithScene(scene);
}

class DesktopShell : public ::testing::Test {
  protected:
    void SetUp() override {
        mHost = DesktopHost::create({});
        ASSERT_NE(mHost, nullptr) << "no display or no GL";
        ASSERT_TRUE(mHost->runUntil([this] { return mHost->getFrameCount() > 2 && mHost->isOnScreen(); }, kWait));
    }
    void TearDown() override {
        for (WebView* view : mViews) view->release();
        mViews.clear();
        mHost.reset();
    }
    WebView* view(ViewLog& log) {
        WebView* v = makeView(log);
        if (v) mViews.push_back(v);
        return v;
    }
    // Sends X input to the window through xdotool, then lets the events arrive.
    void xdotool(const std::string& args) {
        const std::string command = "xdotool " + args;
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    void click(int x, int y) {
        xdotool("mousemove --window " + std::to_string(mHost->windowId()) + " " + std::to_string(x) + " " +
                std::to_string(y) + " click 1");
    }
    bool waitFor(const std::function<bool()>& done) { return mHost->runUntil(done, kWait); }
    // Lets a few frames run so that nothing still on its way is missed.
    void settle() {
        const int64_t until = mHost->getFrameCount() + 10;
        mHost->runUntil([&] { return mHost->getFrameCount() >= until; }, kWait);
    }

    std::unique_ptr<DesktopHost> mHost;
    std::vector<WebView*> mViews;
    PageServer mServer;
};

TEST_F(DesktopShell, TexturesMadeRightAfterWebViewsChangeGoToTheGameContext) {
    // Making, showing and moving a web view lets GTK realise and composite it with GL of its
    // own; the game's texture uploads that follow in the same frame must still reach its context.
    const std::vector<uint8_t> pixels(4 * 4 * 4, 0xff);
    ViewLog first, second;
    const std::function<void()> changes[] = {
        [&] { view(first); },
        [&] { mViews.back()->setVisible(false); },
        [&] { mViews.back()->setVisible(true); },
        [&] { mViews.back()->setFrame(Rect(0, 0, 540, 480)); },
        [&] { view(second); },
    };
    // Each change and upload runs inside a frame, as the game's own code does.
    std::size_t step = 0;
    std::vector<bool> made;
    static int target;
    Director::getInstance()->getScheduler()->schedule(
        [&](float) {
            if (step >= std::size(changes)) return;
            changes[step++]();
            // Autoreleased: the frame's pool lets it go.
            made.push_back(Texture2D::createWithPixels(pixels.data(), 4, 4) != nullptr);
        },
        &target, 0.1f, false, "web view changes");
    ASSERT_TRUE(waitFor([&] { return made.size() == std::size(changes); }));
    Director::getInstance()->getScheduler()->unschedule("web view changes", &target);
    for (std::size_t i = 0; i < made.size(); ++i) EXPECT_TRUE(made[i]) << "after change " << i;
}

TEST_F(DesktopShell, PageAndGameTalkThroughNativeAddressesScriptsAndMessages) {
    ViewLog log;
    WebView* web = view(log);
    ASSERT_NE(web, nullptr);
    // The game's own suffix is no product list; WebKit still has to send every word of it.
    web->setUserAgent(web->getUserAgent() + " QuilmoraTest/2 ::: quilmora(app_version; 1.0;locale; ja;tz; +0900;)");
    web->loadURL(mServer.url("/bridge"));
    ASSERT_TRUE(waitFor([&] { return !log.finished.empty() && !log.native.empty(); }));
    EXPECT_EQ(log.finished[0], mServer.url("/bridge"));
    EXPECT_EQ(web->getTitle(), "bridge");
    // The page read the user agent the game set.
    EXPECT_NE(log.native[0].find("QuilmoraTest/2"), std::string::npos) << log.native[0];
    EXPECT_NE(log.native[0].find("::: quilmora(app_version; 1.0;locale; ja;tz; +0900;)"), std::string::npos)
        << log.native[0];
    EXPECT_EQ(log.native[0].compare(0, 13, "native:agent("), 0) << log.native[0];

    // A second view at the same time (a dialog over a menu page) keeps to itself.
    ViewLog otherLog;
    WebView* other = view(otherLog);
    ASSERT_NE(other, nullptr);
    other->setFrame(Rect(100, 100, 300, 200));
    other->loadURL(mServer.url("/titled/dialog"));

    // Five addresses sent one per JavaScript task all arrive, in order, and the page stays.
    web->evaluateJS("answer('pong')");
    ASSERT_TRUE(waitFor([&] { return log.native.size() >= 6 && !log.messages.empty(); }));
    ASSERT_TRUE(waitFor([&] { return other->getTitle() == "dialog" && !otherLog.finished.empty(); }));
    EXPECT_TRUE(otherLog.native.empty());
    EXPECT_EQ(otherLog.finished, std::vector<std::string>{mServer.url("/titled/dialog")});
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(log.native[i], "native:got(pong," + std::to_string(i) + ")");
    EXPECT_EQ(log.messages, std::vector<std::string>{"message pong"});
    EXPECT_EQ(web->getTitle(), "pong");
    EXPECT_EQ(web->getURL(), mServer.url("/bridge"));
    EXPECT_EQ(log.finished.size(), 1u);
    EXPECT_TRUE(log.failed.empty());
}

TEST(DesktopUserAgent, TextsWebKitWouldRefuseTravelAsAComment) {
    const std::string platform = "Mozilla/5.0 (X11) AppleWebKit/605.1.15";
    struct Case {
        std::string asked, given;
    } cases[] = {
        {platform, platform},
        {platform + " Extra/2 More", platform + " Extra/2 More"},
        {platform + " ::: quilmora(v; 1;locale; ja;)", platform + " (::: quilmora(v; 1;locale; ja;))"},
        {platform + " a(b", platform + " (a\\(b)"},
        {platform + " x)y\\z", platform + " (x\\)y\\\\z)"},
        {platform + " line\nbreak:", platform + " (linebreak:)"},
        {"::: quilmora()", platform + " (::: quilmora())"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(engine::desktop::WebKitView::agentWebKitTakes(platform, c.asked), c.given) << c.asked;
}

TEST_F(DesktopShell, LayerInFrontIsShownAndTakesTheClick) {
    GameLog game;
    runGameScene(game);
    mHost->setBeforeFrame([&game] { game.frameStart = Clock::current().now(); });
    ViewLog log;
    WebView* web = view(log);
    ASSERT_NE(web, nullptr);
    web->loadURL(mServer.url("/bridge"));
    ASSERT_TRUE(waitFor([&] { return !log.finished.empty() && !log.native.empty(); }));
    log.native.clear();
    settle();

    // Game in front: its square shows over the blue page and the click is a touch of the game.
    ASSERT_TRUE(mHost->isGameLayerInFront());
    Image shot = mHost->windowPixels();
    ASSERT_EQ(shot.width, 540);
    ASSERT_EQ(shot.height, 960);
    auto pixel = [&shot](int x, int y) {
        const uint8_t* p = &shot.pixels[(size_t(y) * shot.width + x) * 4];
        return (p[0] << 16) | (p[1] << 8) | p[2];
    };
    EXPECT_EQ(pixel(100, 100), 0xff0000);
    EXPECT_EQ(pixel(400, 700), 0x0000ff);
    const double clicked = Clock::current().now();
    click(100, 120);
    ASSERT_TRUE(waitFor([&] { return !game.touches.empty(); }));
    settle();
    EXPECT_NEAR(game.touches[0].x, 100, 1);
    EXPECT_NEAR(game.touches[0].y, 120, 1);
    // The touch carries the instant the display server stamped, on the engine clock: after the
    // click was sent and before the frame that took it began (not the frame's own time). Server
    // stamps and a play's instants are whole milliseconds, so each bound holds to within one.
    constexpr double kStampStep = 0.001;
    EXPECT_GE(game.times[0], clicked - kStampStep);
    EXPECT_LE(game.times[0], game.frameStarts[0] + kStampStep);
    EXPECT_TRUE(log.native.empty());

    // Page in front, through the application as the game asks for it: the page covers the
    // square and takes the click.
    Application::getInstance().setGameLayerInFront(false);
    settle();
    shot = mHost->windowPixels();
    EXPECT_EQ(pixel(100, 100), 0x0000ff);
    click(100, 120);
    ASSERT_TRUE(waitFor([&] { return !log.native.empty(); }));
    EXPECT_EQ(log.native[0], "native:clicked(100,120)");
    EXPECT_EQ(game.touches.size(), 1u);

    // Where no view is, a click passes the web layer and reaches the game under it.
    web->setFrame(Rect(0, 480, 540, 480));  // the upper half, in design units from the bottom
    settle();
    click(300, 800);
    ASSERT_TRUE(waitFor([&] { return game.touches.size() == 2; }));
    EXPECT_NEAR(game.touches[1].y, 800, 1);
    EXPECT_EQ(log.native.size(), 1u);
    EXPECT_GE(game.times[1], game.times[0]);
    EXPECT_LE(game.times[1], game.frameStarts[1] + kStampStep);
    mHost->setBeforeFrame(nullptr);
    mHost->saveWindowScreenshot(std::string(QUILMORA_TEST_OUTPUT) + "/desktop_layers.png");
}

TEST_F(DesktopShell, EscapeAndBackspaceAreTheBackKeyAndTheWindowsHidingIsReported) {
    GameLog game;
    runGameScene(game);
    int left = 0, returned = 0;
    Application::setOnLeftScreen([&] { ++left; });
    Application::setOnReturned([&] { ++returned; });
    settle();  // the scene is on
    const std::string window = std::to_string(mHost->windowId());
    xdotool("windowfocus --sync " + window + " key Escape BackSpace");
    ASSERT_TRUE(waitFor([&] { return game.keys.size() >= 4; }));
    const std::vector<std::pair<int, bool>> expected{{6, true}, {6, false}, {6, true}, {6, false}};
    EXPECT_EQ(game.keys, expected);

    xdotool("windowunmap --sync " + window);
    ASSERT_TRUE(waitFor([&] { return left == 1; }));
    EXPECT_FALSE(mHost->isOnScreen());
    xdotool("windowmap --sync " + window);
    ASSERT_TRUE(waitFor([&] { return returned == 1; }));
    Application::setOnLeftScreen(nullptr);
    Application::setOnReturned(nullptr);
}

TEST_F(DesktopShell, FailedRefusedAndPastLoads) {
    ViewLog log;
    WebView* web = view(log);
    ASSERT_NE(web, nullptr);
    web->loadURL(mServer.url("/titled/first"));
    ASSERT_TRUE(waitFor([&] { return log.finished.size() == 1 && web->getTitle() == "first"; }));
    web->loadURL(mServer.url("/titled/second"));
    ASSERT_TRUE(waitFor([&] { return log.finished.size() == 2 && web->getTitle() == "second"; }));

    // A server that refuses the connection: the failure is reported, nothing is finished.
    const int port = closedPort();
    const std::string refused = "http://127.0.0.1:" + std::to_string(port) + "/";
    web->loadURL(refused);
    ASSERT_TRUE(waitFor([&] { return !log.failed.empty(); }));
    EXPECT_EQ(log.failed[0].first, refused);
    EXPECT_EQ(log.failed[0].second, WebView::kErrorCannotConnect);

    // A load the game itself refuses is neither finished nor failed; the page stays.
    web->setOnShouldStartLoading([](WebView*, const std::string& url) { return url.find("third") == std::string::npos; });
    web->loadURL(mServer.url("/titled/third"));
    settle();
    settle();
    EXPECT_EQ(log.finished.size(), 2u);
    EXPECT_EQ(log.failed.size(), 1u);
    EXPECT_EQ(web->getTitle(), "second");

    // Back goes to the first page; after clearing the history there is no way back.
    ASSERT_TRUE(web->canGoBack());
    web->goBack();
    ASSERT_TRUE(waitFor([&] { return web->getTitle() == "first"; }));
    web->loadURL(mServer.url("/titled/fourth"));
    ASSERT_TRUE(waitFor([&] { return web->getTitle() == "fourth"; }));
    web->clearHistory();
    EXPECT_FALSE(web->canGoBack());
    web->loadURL(mServer.url("/titled/fifth"));
    ASSERT_TRUE(waitFor([&] { return web->getTitle() == "fifth"; }));
    EXPECT_TRUE(web->canGoBack());
    web->goBack();
    ASSERT_TRUE(waitFor([&] { return web->getTitle() == "fourth"; }));
    EXPECT_FALSE(web->canGoBack());
}

}  // namespace

TEST_F(DesktopShell, ACopiedTextIsOnTheClipboardAndACaptureHoldsTheGameFrame) {
    const std::string text = "【quilmora U リザルト】 \nT\nスコア:123456 \nRank:A \n#quilmora\nhttps://q.example/info/";
    ASSERT_TRUE(Application::getInstance().copyText(text));
    gchar* pasted = gtk_clipboard_wait_for_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(std::string(pasted), text);
    g_free(pasted);

    GameLog game;
    runGameScene(game);
    Image capture;
    Director::getInstance()->captureNextFrame([&capture](const Image& frame) { capture = frame; });
    ASSERT_TRUE(waitFor([&] { return !capture.empty(); }));
    ASSERT_EQ(capture.width, 540);
    ASSERT_EQ(capture.height, 960);
    // The red square fills the top-left quarter, first row at the top.
    EXPECT_EQ(capture.pixelRGBA(100, 100), 0xff0000ffu);
    EXPECT_EQ(capture.pixelRGBA(400, 700) & 0xffu, 0u);
}
