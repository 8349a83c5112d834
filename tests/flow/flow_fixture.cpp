/*
 * Runs a whole game inside a test, against a service with threads of its own. SetUp starts the
 * service, empties the save, makes the host and then points the game at the service's port;
 * TearDown takes these apart in a fixed order. In between, the game moves only when a frame is
 * stepped through mHooks, so a request is submitted with callbacks that set local flags and
 * runUntil steps frames until they are set. The helpers that look at the screen or the dialog walk
 * the running scene anew on each call and keep no pointers.
 */
#include "flow_fixture.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <thread>

#include "Classes/DDSystem/RuraZizoredor.h"
#include "Classes/app/GameModules.h"
#include "Classes/data/EditData.h"
#include "Classes/data/FlagData.h"
#include "Classes/data/GameSetting.h"
#include "Classes/data/LockManager.h"
#include "Classes/data/NetWorkData.h"
#include "Classes/data/SimpleSave.h"
#include "Classes/data/UserData.h"
#include "Classes/online/QMWebAPI.h"
#include "Classes/platform/GooglePlayGamesServices.h"
#include "Classes/screens/SelectScene.h"
#include "Classes/ui/AlertView.h"
#include "Classes/ui/CommonLayer.h"
#include "Classes/ui/ContextLayer.h"
#include "Classes/ui/LWFHelperNode.h"
#include "Classes/web/URLCommand.h"
#include "engine/backends/headless/SimulatedWeb.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Ref.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "tests/play_games_account.h"

void FlowFixture::SetUp() {
    mService = std::make_unique<online_test::ServiceUnderTest>(mDir.path());
    const int coins = startCoins();
    // Runs when the service starts. The coins are set first, so a fixture's configureService can
    // still change them.
    mService->configure = [this, coins](service::ServiceOptions& o) {
        o.startCoins = coins;
        configureService(o);
    };
    ASSERT_TRUE(mService->start());
    // Comes before the save is touched, so that the save deleted and rewritten next is the one in
    // the test's own folder.
    engine::FileUtils::getInstance().setWritablePath(mDir.path() + "/");
    SimpleSave::getInstance()->deleteSave();
    SimpleSave::getInstance()->forceUpdate(Json());
    makeHost();
    // A failed assertion in makeHost returns from makeHost alone, so SetUp has to look for it; a
    // host may also skip the test there.
    if (HasFatalFailure() || IsSkipped()) return;
    engine::Director::getInstance()->setDesignResolutionSize(1080, 1920, engine::ResolutionPolicy::FIXED_WIDTH);
    // The port is known only once the service has started, and the address has to be in place
    // before the game modules are installed.
    setenv("QUILMORA_SERVICE_ROOT", ("http://127.0.0.1:" + std::to_string(mService->port()) + "/").c_str(), 1);
    gUseTestPlayGamesAccount(mDir.path());
    gInstallGameModules();
}

void FlowFixture::makeHost() {
    mHost = engine::headless::HeadlessHost::create(kFrameWidth, kFrameHeight);
    ASSERT_TRUE(mHost);
    // The service takes tokens made near its own time only.
    mHost->getClock().setEpoch(double(std::time(nullptr)));
    engine::headless::SimulatedWeb::getInstance().install();
    // The hooks keep this plain pointer and do not own the host, so they are usable only as long
    // as mHost lives.
    engine::headless::HeadlessHost* host = mHost.get();
    mHooks.stepFrame = [host] { host->stepFrame(); };
    mHooks.queueInput = [host](const engine::headless::InputEvent& event) { host->queueInput(event); };
    mHooks.frameCount = [host] { return host->getFrameCount(); };
    mHooks.saveScreenshot = [host](const std::string& path) { return host->saveScreenshot(path); };
    mHooks.recorder = &host->getApplication();
}

void FlowFixture::dropHost() {
    // The hooks go first, because they point into the host that is destroyed next.
    mHooks = Host();
    mHost.reset();
}

void FlowFixture::TearDown() {
    // The next test installs its own client, with its own account.
    GooglePlayGamesServices::shutdown();
    engine::Director::getInstance()->reset();
    // A play still running when the test ended.
    if (RuraZizoredor::ddmThis) RuraZizoredorDispose();
    CommonLayer::resetStatic();
    dropHost();
    // Releases the objects still waiting in the pool while the service is running, instead of
    // leaving them to the next test.
    engine::AutoreleasePool::current().drain();
    mService.reset();
    // Back to the closed address the test run gives.
    setenv("QUILMORA_SERVICE_ROOT", "http://127.0.0.1:1/", 1);
    // Makes the API take up the address just set, so that it does not stay on the port of the
    // stopped service.
    QMWebAPI::initBaseAddresses();
}

// The condition is tested before each step, so one that already holds costs no frame. Both limits
// are needed: wall time for slow answers, and 1200 frames for a game that runs faster than real
// time. The pauses for 1200 frames add up to only 0.36 s, so the frame limit can come well before
// the ten seconds.
bool FlowFixture::runUntil(const std::function<bool()>& done, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (int frame = 0; !done(); ++frame) {
        if (std::chrono::steady_clock::now() > end || frame > 20 * 60) return false;
        mHooks.stepFrame();
        // Gives the service's threads a chance to answer between two frames.
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    return true;
}

void FlowFixture::frames(int count) {
    for (int i = 0; i < count; ++i) mHooks.stepFrame();
}

// The account is created in one request and booted in a second, which is sent only after the first
// has succeeded. In both, one flag tells that the answer has come and another that it was a
// success.
void FlowFixture::signUp(const std::string& name) {
    bool created = false, booted = false, answered = false;
    QMWebAPI* api = QMWebAPI::create();
    api->createAccount(name, [&](int, bool ok) { created = ok; });
    api->submit([&](bool) { answered = true; });
    ASSERT_TRUE(runUntil([&] { return answered; }));
    ASSERT_TRUE(created);
    // The flag is used again for the second request; left true, it would end the next wait at
    // once.
    answered = false;
    api = QMWebAPI::create();
    api->bootAccount([&](int, bool ok, Json) { booted = ok; });
    api->submit([&](bool) { answered = true; });
    ASSERT_TRUE(runUntil([&] { return answered; }));
    ASSERT_TRUE(booted) << mLog.text();
}

// Returns an empty id when the service refuses the chart, so callers can tell failure by that.
std::string FlowFixture::publishChart(const std::string& media) {
    std::string yid;
    bool answered = false;
    QMWebAPI* api = QMWebAPI::create();
    api->upload_vazade(media, "1,1000,384,0\n1,2000,200,0\n", 95, 24, "a chart",
                       [&](int, bool ok, Json reply) { yid = ok ? reply["yid"].string_value() : ""; });
    api->submit([&](bool) { answered = true; });
    EXPECT_TRUE(runUntil([&] { return answered; }));
    return yid;
}

void FlowFixture::sendCommand(const std::string& json) {
    URLCommand dispatcher;
    // The JSON is encoded because it travels as part of an address. No web view is passed, as the
    // command does not come from a real page.
    dispatcher.shouldStartLoadWithRequest(nullptr, "native:" + QMWebAPI::urlEncode(json));
    frames(1);
}

// With a frame 540 wide the scale is 0.5, so the screen's centre (540, 960) becomes the pixel
// (270, 480).
void FlowFixture::tap(float x, float yDown) {
    // Design points to frame pixels: the design width fills the frame, y counted from the top.
    const float scale = float(kFrameWidth) / 1080;
    const engine::Vec2 point(x * scale, yDown * scale);
    using Kind = engine::headless::InputEvent::Kind;
    mHooks.queueInput(engine::headless::InputEvent::touch(Kind::TOUCH_DOWN, mHooks.frameCount() + 1, 0, point));
    mHooks.stepFrame();
    // The frame count is read again after the step, so the finger lifts in a later frame than it
    // came down.
    mHooks.queueInput(engine::headless::InputEvent::touch(Kind::TOUCH_UP, mHooks.frameCount() + 1, 0, point));
    frames(2);
}

void FlowFixture::show(engine::Scene* scene) {
    ASSERT_TRUE(scene);
    engine::Director::getInstance()->runWithScene(scene);
    frames(2);
}

// Looks at the direct children of the running scene and takes the first that is a ContextLayer;
// nullptr when no scene runs or none fits.
ContextLayer* FlowFixture::screen() const {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (!scene) return nullptr;
    for (engine::Node* child : scene->getChildren())
        if (auto* layer = dynamic_cast<ContextLayer*>(child)) return layer;
    return nullptr;
}

std::string FlowFixture::shownChart() const {
    auto* select = dynamic_cast<SelectScene*>(screen());
    if (!select) return "";
    const std::string& opened = select->getStartAddress();
    const size_t at = opened.find("/verbose/");
    if (at == std::string::npos) return "";
    // "/verbose/" is 9 characters long, so the id starts at at + 9 and ends before the next slash:
    // in "x/verbose/abc/t" at is 1, the id starts at 10, the slash is at 13 and the length is 13 -
    // 10 = 3. Without a closing slash the length is huge and substr stops at the end of the text.
    return opened.substr(at + 9, opened.find('/', at + 9) - at - 9);
}

std::string FlowFixture::screenName() const {
    ContextLayer* layer = screen();
    return layer ? layer->getMyJobCategoryName() : "";
}

// Searches the whole tree with a stack, later children first. A dialog that is already closing is
// passed over, so it counts as gone while it is still in the scene.
AlertView* FlowFixture::alert() const {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (!scene) return nullptr;
    std::vector<engine::Node*> open(scene->getChildren().begin(), scene->getChildren().end());
    while (!open.empty()) {
        engine::Node* node = open.back();
        open.pop_back();
        if (auto* view = dynamic_cast<AlertView*>(node)) {
            if (!view->isClosing()) return view;
        }
        open.insert(open.end(), node->getChildren().begin(), node->getChildren().end());
    }
    return nullptr;
}

std::string FlowFixture::alertMessage() const {
    AlertView* view = alert();
    return view ? view->getNode()->getMovie()->getText("txt_popup") : "";
}

void FlowFixture::pressAlertButton(AlertButton button) {
    const std::string panel = AlertNode::panelFor(alertMessage());
    // The buttons lie 100 above the lower edge of a panel centred at 960, so the height decides
    // where to tap: 620 gives 960 + 310 - 100 = 1170, 900 gives 1310 and 1360 gives 1540.
    const float height = panel == "native_popup_s" ? 620 : panel == "native_popup_m" ? 900 : 1360;
    // One button sits in the middle; of two, OK is on the right and cancel on the left.
    const float x = button == AlertButton::ONLY ? 540 : button == AlertButton::OK ? 740 : 340;
    // Waits for the dialog's entry to finish before the tap; the frames after the tap let its
    // closing run.
    frames(30);
    tap(x, 960 + height / 2 - 100);
    frames(30);
}

bool FlowFixture::beginPlay(const std::string& yid, int pay) {
    bool answered = false, opened = false;
    QMWebAPI* api = QMWebAPI::create();
    api->begin_play(yid, pay, [&](int, bool ok, int) { opened = ok; });
    api->submit([&](bool) { answered = true; });
    // The wait must stand on the left: the result is set by a callback during it, and a timeout
    // gives false without reading it.
    return runUntil([&] { return answered; }) && opened;
}

// Sends the same request as the second half of signUp, but reports failure to the caller instead
// of failing the test.
bool FlowFixture::boot() {
    bool answered = false, booted = false;
    QMWebAPI* api = QMWebAPI::create();
    api->bootAccount([&](int, bool ok, Json) { booted = ok; });
    api->submit([&](bool) { answered = true; });
    return runUntil([&] { return answered; }) && booted;
}

void FlowFixture::screenshot(const std::string& name) {
    const char* folder = std::getenv("QUILMORA_FLOW_SHOTS");
    // An empty variable counts as unset, so no picture is written to the root folder.
    if (!folder || !*folder) return;
    mHooks.saveScreenshot(std::string(folder) + "/" + name + ".png");
}
