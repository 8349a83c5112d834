#include "OnlineFixture.h"

#include <stdlib.h>

#include <chrono>
#include <thread>

#include "Classes/data/SimpleSave.h"
#include "Classes/online/OnlineHooks.h"
#include "engine/core/FileUtils.h"
#include "service/protocol/TokenCipher.h"

namespace online_test {

TempDir::TempDir() {
    char dir[] = "/tmp/qm_online_XXXXXX";
    if (mkdtemp(dir)) mPath = dir;
}

TempDir::~TempDir() {
    if (mPath.empty()) return;
    std::string cmd = "rm -rf '" + mPath + "'";
    if (system(cmd.c_str()) != 0) return;
}

ServiceUnderTest::ServiceUnderTest(const std::string& dataDir) : mDataDir(dataDir) {}

ServiceUnderTest::~ServiceUnderTest() { stop(); }

bool ServiceUnderTest::start() {
    service::ServiceOptions o;
    o.port = mPort;
    o.dataDir = mDataDir;
    o.tokenKey = token::defaultKey();
    o.logSink = [](const std::string&) {};
    mService = std::make_unique<service::QuilmoraService>(o);
    std::string error;
    if (!mService->start(error)) return false;
    mPort = mService->port();
    return true;
}

void ServiceUnderTest::stop() {
    if (mService) mService->stop();
}

void resetClient(const std::string& writableDir, int port) {
    engine::FileUtils::getInstance().setWritablePath(writableDir + "/");
    gDiscardMainThreadQueue();
    gResetOnlineHooks();
    gServiceTakeover() = "";
    SimpleSave::getInstance()->deleteSave();
    SimpleSave::getInstance()->forceUpdate(Json());
    setenv("QUILMORA_SERVICE_ROOT", ("http://127.0.0.1:" + std::to_string(port) + "/").c_str(), 1);
    QMWebAPI::initBaseAddresses();
}

bool pumpUntil(const std::function<bool()>& done, double seconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        if (gPumpMainThread() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

bool submitAndWait(QMWebAPI* api, double seconds) {
    auto finished = std::make_shared<bool>(false);
    api->submit([finished](bool) { *finished = true; });
    return pumpUntil([finished] { return *finished; }, seconds);
}

}  // namespace online_test
