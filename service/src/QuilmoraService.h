#pragma once
// The reference online service: the game's call interface over HTTP on one SQLite database.
// Every call path answers JSON with "stat" and the common "QM" block; coins move only through
// transactions; each request's "uid" token is checked before anything is read or written.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "service/src/HttpServer.h"
#include "service/src/RefusedWords.h"

namespace service {

class Database;
class WebPages;

struct ServiceOptions {
    std::string host = "127.0.0.1";
    // 0 picks a free port (see QuilmoraService::port()).
    int port = 8080;
    // Holds the media files, and "quilmora.db" when `database` is empty; created when missing.
    std::string dataDir;
    // A postgresql:// URL, or the path of an SQLite file; empty: DATADIR/quilmora.db.
    std::string database;
    // Static files served beside the calls (tips, pages, media).
    std::string publicDir = QUILMORA_SERVICE_PUBLIC;
    // Sample songs and charts seeded into a fresh database (none when empty; see SampleContent.h).
    std::string samplesDir;
    std::string tokenKey;
    // The secret an operator's switch request must carry ("secret"); the switch is off when empty.
    std::string operatorSecret;
    // Body cap, time limits, workers and connection limits of the HTTP server.
    http::Limits limits;
    // Turn the switches on at start (they are kept in the database, so they stay as the last
    // flip left them when these are false).
    bool maintenance = false;
    bool forceUpdate = false;
    // Sent as "new_version" in every common block.
    std::string newVersion;
    int startCoins = 100;
    // Coins a play of another player's chart costs; a play of one's own chart is free.
    int playPrice = 10;
    // Coins an upload costs before the free upload time.
    int uploadPrice = 50;
    long freeUploadInterval = 24 * 3600;
    int achievementReward = 10;
    int presentReward = 10;
    long snsPresentInterval = 24 * 3600;
    long adPresentInterval = 3600;
    // A token is accepted from tokenMaxAge seconds before the service's clock to tokenMaxAhead
    // seconds after it.
    long tokenMaxAge = 300;
    long tokenMaxAhead = 60;
    // Words a published comment may not hold.
    std::vector<std::string> refusedWords = defaultRefusedWords();
    // Epoch seconds; the system clock when empty.
    std::function<double()> clock;
    // Where the request log lines go; standard error when empty.
    std::function<void(const std::string&)> logSink;
};

class QuilmoraService {
  public:
    explicit QuilmoraService(ServiceOptions options);
    ~QuilmoraService();
    QuilmoraService(const QuilmoraService&) = delete;
    QuilmoraService& operator=(const QuilmoraService&) = delete;

    // Opens the database, binds the port and serves on a thread of its own.
    bool start(std::string& error);
    // Stops serving and closes the database; start() may be called again.
    void stop();
    int port() const { return mPort; }

    // The switches live in the database: a flip here reaches every process serving it within
    // kSwitchRefreshMs. Flipping before start() sets the switch at start.
    void setMaintenance(bool on) { setSwitch("maintenance", mMaintenance, on); }
    void setForceUpdate(bool on) { setSwitch("force_update", mForceUpdate, on); }
    bool maintenance() { return refreshSwitches(), mMaintenance.load(); }
    bool forceUpdate() { return refreshSwitches(), mForceUpdate.load(); }
    static constexpr long kSwitchRefreshMs = 1000;

    struct Call;

  private:
    void installRoutes();
    void handleCall(size_t path, const http::Request& req, http::Response& res);
    void handleOperator(const http::Request& req, http::Response& res);
    long now() const;
    void logLine(const std::string& line);
    void setSwitch(const char* name, std::atomic<bool>& cached, bool on);
    void refreshSwitches(bool now = false);

    ServiceOptions mOptions;
    std::unique_ptr<http::Server> mServer;
    std::unique_ptr<Database> mDb;
    std::unique_ptr<WebPages> mPages;
    // One connection, one writer at a time: every call runs under this lock.
    std::mutex mDbMutex;
    std::mutex mLogMutex;
    int mPort = 0;
    std::atomic<bool> mMaintenance{false};
    std::atomic<bool> mForceUpdate{false};
    // Steady-clock milliseconds of the last reading of the switches.
    std::atomic<long long> mSwitchesRead{0};
};

}  // namespace service
