/*
 * Runs the real service inside the test process and drives the game client against it without a
 * window. A test starts ServiceUnderTest first, since resetClient() needs its port, then submits
 * requests and pumps frames until a condition holds. Client work advances only while frames run,
 * so the waiting helpers call runFrame() instead of blocking.
 */
#include "tests/service/TestDatabase.h"
#include "OnlineFixture.h"

#include <stdlib.h>

#include <chrono>
#include <thread>

#include "Classes/data/LockManager.h"
#include "Classes/data/SimpleSave.h"
#include "Classes/online/OnlineHooks.h"
#include "Classes/app/GameModules.h"
#include "Classes/screens/ForceUpdateScene.h"
#include "Classes/screens/MaintenanceScene.h"
#include "Classes/ui/LWFHelperNode.h"
#include "engine/backends/headless/HeadlessGL.h"
#include "engine/core/FileUtils.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "protocol/TokenCipher.h"

namespace online_test {

TempDir::TempDir() {
    // mkdtemp() replaces the X's in place, so this must be a writable array. If it fails, mPath
    // stays empty and the destructor removes nothing.
    char dir[] = "/tmp/qm_online_XXXXXX";
    if (mkdtemp(dir)) mPath = dir;
}

TempDir::~TempDir() {
    if (mPath.empty()) return;
    std::string cmd = "rm -rf '" + mPath + "'";
    if (system(cmd.c_str()) != 0) return;
}

ServiceUnderTest::ServiceUnderTest(const std::string& dataDir)
    : mDataDir(dataDir), mDatabase(service_test::testDatabase()) {}

ServiceUnderTest::~ServiceUnderTest() {
    stop();
}

bool ServiceUnderTest::start() {
    service::ServiceOptions o;
    o.port = mPort;
    o.dataDir = mDataDir;
    o.database = mDatabase;
    o.tokenKey = token::defaultKey();
    o.logSink = [](const std::string&) {};
    if (configure) configure(o);
    mService = std::make_unique<service::QuilmoraService>(o);
    std::string error;
    if (!mService->start(error)) return false;
    // Keeping the port the service reports lets a start after a stop ask for the same one, so the
    // client's address still fits.
    mPort = mService->port();
    return true;
}

void ServiceUnderTest::stop() {
    if (mService) mService->stop();
}

// The first frame sets up the GL context before the old scene is ended. The service root must be
// in the environment before the base addresses are initialised.
void resetClient(const std::string& writableDir, int port) {
    runFrame();
    resetScreen();
    engine::FileUtils::getInstance().setWritablePath(writableDir + "/");
    gResetOnlineHooks();
    gInstallOnlineScreens();
    SimpleSave::getInstance()->deleteSave();
    SimpleSave::getInstance()->forceUpdate(Json());
    setenv("QUILMORA_SERVICE_ROOT", ("http://127.0.0.1:" + std::to_string(port) + "/").c_str(), 1);
    QMWebAPI::initBaseAddresses();
}

void runFrame() {
    // Kept to the end of the process: textures of a scene may still be released at exit.
    static engine::headless::HeadlessGL* gl = [] {
        engine::headless::HeadlessGL* made = engine::headless::HeadlessGL::create(270, 480).release();
        engine::Director::getInstance()->setFrameSize(270, 480);
        return made;
    }();
    if (gl) gl->makeCurrent();
    engine::Director::getInstance()->mainLoop();
}

// The condition is tested before the first frame, and the deadline only between frames, so one
// slow frame can overrun it.
bool pumpUntil(const std::function<bool()>& done, double seconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        runFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

std::string shownTakeover() {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (!scene) return "";
    for (engine::Node* child : scene->getChildren()) {
        if (dynamic_cast<MaintenanceScene*>(child)) return "maintenance";
        if (dynamic_cast<ForceUpdateScene*>(child)) return "forceUpdate";
    }
    return "";
}

void resetScreen() {
    engine::Director::getInstance()->end();
    LockManager::getInstance()->clear(LWFHelperNode::currentJobCategoryName());
}

// True means the request finished, not that it succeeded. The flag is shared because the callback
// may still run after a timeout has ended this call.
bool submitAndWait(QMWebAPI* api, double seconds) {
    auto finished = std::make_shared<bool>(false);
    api->submit([finished](bool) { *finished = true; });
    return pumpUntil([finished] { return *finished; }, seconds);
}

}  // namespace online_test
