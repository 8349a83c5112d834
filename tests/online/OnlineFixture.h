#pragma once
// Shared pieces of the client tests: a temporary folder, the reference service on a free
// loopback port, a clean client state, and waiting for replies on the test's main thread.
#include <functional>
#include <memory>
#include <string>

#include "Classes/online/QMWebAPI.h"
#include "service/src/QuilmoraService.h"

namespace online_test {

class TempDir {
  public:
    TempDir();
    ~TempDir();
    const std::string& path() const { return mPath; }

  private:
    std::string mPath;
};

// The reference service in this process; restart() comes back on the same port and data.
class ServiceUnderTest {
  public:
    explicit ServiceUnderTest(const std::string& dataDir);
    // Options beyond the data folder and the key, applied on every start (coins a new account gets, ...).
    std::function<void(service::ServiceOptions&)> configure;
    ~ServiceUnderTest();
    bool start();
    void stop();
    int port() const { return mPort; }
    service::QuilmoraService& service() { return *mService; }

  private:
    std::string mDataDir;
    std::string mDatabase;
    int mPort = 0;
    std::unique_ptr<service::QuilmoraService> mService;
};

// Finishes main-thread work left by an earlier test, leaves any screen, empties the save store
// and records, puts the hooks back, writes into `writableDir`, and points the client at the
// service on `port`.
void resetClient(const std::string& writableDir, int port);

// One frame of the engine's main loop on a headless GL context (made on first use in a process):
// work posted to the main thread, the pending scene switch and the drawing.
void runFrame();

// Runs frames until `done` holds or `seconds` pass; false on time-out.
bool pumpUntil(const std::function<bool()>& done, double seconds = 10);

// The blocking screen the running scene shows: "maintenance", "forceUpdate" or "".
std::string shownTakeover();
// Leaves the running scene and frees the current screen's lock category, as a fresh start would.
void resetScreen();

// Submits the batch and waits for its done callback; false when it did not come.
bool submitAndWait(QMWebAPI* api, double seconds = 10);

}  // namespace online_test
