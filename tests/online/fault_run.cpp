// Fault run: client processes play and publish against the service while clients are killed
// (by themselves at chosen points, or from outside) and the service is killed and restarted.
// Afterwards every balance must equal its start plus the committed transactions, no
// transaction may be closed twice, and every result sent must be stored or still pending.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Classes/GameBM/VazadeData.h"
#include "Classes/data/EditData.h"
#include "Classes/data/GameKeys.h"
#include "Classes/data/NetWorkData.h"
#include "Classes/data/SimpleSave.h"
#include "Classes/data/UserData.h"
#include "Classes/online/OnlineHooks.h"
#include "OnlineFixture.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"

using namespace online_test;

namespace {
constexpr int kClients = 4;
constexpr int kOpsPerLife = 5;

int freePort() {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    socklen_t len = sizeof(a);
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    close(s);
    return ntohs(a.sin_port);
}

bool accepting(int port) {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = connect(s, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0;
    close(s);
    return ok;
}

pid_t startService(int port, const std::string& dataDir) {
    pid_t pid = fork();
    if (pid == 0) {
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        std::string p = std::to_string(port);
        execl(QUILMORA_SERVICE_BINARY, "quilmora-service", "--port", p.c_str(), "--data-dir", dataDir.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    for (int i = 0; i < 500 && !accepting(port); ++i) usleep(10000);
    return pid;
}

void appendLine(const std::string& path, const std::string& line) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    std::string text = line + "\n";
    if (write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) std::perror("journal");
    fsync(fd);
    close(fd);
}

std::string readText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Where a client may end itself.
enum FaultPoint { NONE, AFTER_BEGIN, BEFORE_RESULT_REPLY, DURING_RESEND, BEFORE_CLOSE_REPLY };

// Runs one batch to its end (or for at most 5 s).
bool run(QMWebAPI* api, FaultPoint point = NONE, FaultPoint here = NONE) {
    auto finished = std::make_shared<bool>(false);
    api->submit([finished](bool) { *finished = true; });
    if (point != NONE && point == here) raise(SIGKILL);
    return pumpUntil([finished] { return *finished; }, 5);
}

// One life of a client process.
void clientLife(const std::string& dir, int port, const std::string& chart, unsigned seed, bool publisher) {
    engine::setLogSink([](const std::string&) {});
    engine::FileUtils::getInstance().setWritablePath(dir + "/");
    setenv("QUILMORA_SERVICE_ROOT", ("http://127.0.0.1:" + std::to_string(port) + "/").c_str(), 1);
    QMWebAPI::initBaseAddresses();
    std::mt19937 rng(seed);
    FaultPoint fault = static_cast<FaultPoint>(rng() % 8 < 4 ? 1 + rng() % 4 : 0);
    int faultOp = static_cast<int>(rng() % kOpsPerLife);

    if (UserData::getUid().empty()) {
        QMWebAPI* api = QMWebAPI::create();
        api->createAccount("player", nullptr);
        run(api);
        if (UserData::getUid().empty()) _exit(3);
        appendLine(dir + "/uid", UserData::getUid());
    }
    QMWebAPI* boot = QMWebAPI::create();
    boot->bootAccount(nullptr);
    run(boot);
    // An empty resend batch sends nothing and never finishes: only wait for a real one.
    if (!NetWorkData::getMissResults().empty() || !NetWorkData::getMissEvaluation().empty()) {
        QMWebAPI* resend = QMWebAPI::create();
        resend->upload_miss_datas();
        run(resend, fault, DURING_RESEND);
    }

    for (int op = 0; op < kOpsPerLife; ++op) {
        FaultPoint f = op == faultOp ? fault : NONE;
        if (publisher && rng() % 3 == 0) {
            bool paid = EditData::getUploadFreeTime() > NetWorkData::getServerTime();
            bool opened = !paid;
            if (paid) {
                QMWebAPI* api = QMWebAPI::create();
                api->bigin_upload(EditData::getUploadCoinValue(), [&](int, bool ok) { opened = ok; });
                run(api, f, AFTER_BEGIN);
            }
            if (!opened) continue;
            bool uploaded = false;
            QMWebAPI* up = QMWebAPI::create();
            up->upload_vazade("video" + std::to_string(rng() % 100), "1,1000,384,0\n", 60, 12, "chart",
                              [&](int, bool ok, Json) { uploaded = ok; });
            run(up);
            if (paid) {
                QMWebAPI* close = QMWebAPI::create();
                uploaded ? close->commit_coin() : close->rollback_coin();
                run(close, f, BEFORE_CLOSE_REPLY);
            }
            continue;
        }
        int stat = 0;
        QMWebAPI* begin = QMWebAPI::create();
        begin->begin_play(chart, publisher ? 0 : -10, [&](int, bool, int s) { stat = s; });
        run(begin);
        if (f == AFTER_BEGIN && stat == 1) raise(SIGKILL);
        if (stat == 2) {
            QMWebAPI* recover = QMWebAPI::create();
            NetWorkData::getTransactionCoin() < 0 ? recover->commit_coin() : recover->rollback_coin();
            run(recover);
            continue;
        }
        if (stat != 1) continue;
        int score = static_cast<int>(rng() % 1000000);
        QMWebAPI* result = QMWebAPI::create();
        result->store_results(chart, score, 5, nullptr);
        // Sent from here on: the result is in the pending list and handed to the network.
        appendLine(dir + "/sent", std::to_string(score));
        run(result, f, BEFORE_RESULT_REPLY);
        QMWebAPI* close = QMWebAPI::create();
        rng() % 2 ? close->commit_coin() : close->rollback_coin();
        run(close, f, BEFORE_CLOSE_REPLY);
    }
    _exit(0);
}

pid_t spawnClient(const std::string& dir, int port, const std::string& chart, unsigned seed, bool publisher) {
    pid_t pid = fork();
    if (pid == 0) clientLife(dir, port, chart, seed, publisher);
    return pid;
}

std::vector<Json> pendingResults(const std::string& dir) {
    Json::object store = SimpleSave::decode(readText(dir + "/" + SimpleSave::FILE_NAME), GameKeys::saveKey());
    return store["5"][NetWorkData::KEY_MISS_RESULTS].array_items();
}
}  // namespace

int main() {
    // QM_FAULT_ROUNDS gives a longer run; the default keeps the test suite quick.
    const char* roundsText = std::getenv("QM_FAULT_ROUNDS");
    const int kRounds = roundsText ? std::atoi(roundsText) : 30;
    TempDir tmp;
    std::string data = tmp.path() + "/service";
    int port = freePort();
    pid_t service = startService(port, data);
    std::mt19937 rng(20261222);
    int faults = 0;

    // The publisher (client 0) makes the account and the chart everyone plays.
    std::vector<std::string> dirs;
    for (int i = 0; i < kClients; ++i) {
        dirs.push_back(tmp.path() + "/client" + std::to_string(i));
        mkdir(dirs.back().c_str(), 0700);
    }
    pid_t setup = fork();
    if (setup == 0) {
        engine::setLogSink([](const std::string&) {});
        resetClient(dirs[0], port);
        QMWebAPI* api = QMWebAPI::create();
        api->createAccount("publisher", nullptr);
        run(api);
        appendLine(dirs[0] + "/uid", UserData::getUid());
        QMWebAPI* up = QMWebAPI::create();
        up->upload_vazade("video0", "1,1000,384,0\n", 60, 12, "the chart", [&](int, bool, Json reply) {
            appendLine(dirs[0] + "/../chart", reply["yid"].string_value());
        });
        run(up);
        _exit(0);
    }
    waitpid(setup, nullptr, 0);
    std::string chart = readText(tmp.path() + "/chart");
    chart = chart.substr(0, chart.find('\n'));
    if (chart.empty()) {
        std::fprintf(stderr, "fault run: no chart was published\n");
        return 1;
    }

    for (int round = 0; round < kRounds; ++round) {
        std::vector<pid_t> clients;
        for (int i = 0; i < kClients; ++i)
            clients.push_back(spawnClient(dirs[i], port, chart, rng(), i == 0));
        if (rng() % 10 < 3) {
            usleep(rng() % 150000);
            kill(service, SIGKILL);
            waitpid(service, nullptr, 0);
            ++faults;
            usleep(50000);
            service = startService(port, data);
        }
        if (rng() % 10 < 3) {
            usleep(rng() % 100000);
            kill(clients[rng() % kClients], SIGKILL);
            ++faults;
        }
        for (pid_t c : clients) {
            int status = 0;
            waitpid(c, &status, 0);
            if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) ++faults;
        }
    }
    // A last quiet boot of every client settles what the faults left open and resends.
    for (int i = 0; i < kClients; ++i) {
        pid_t pid = fork();
        if (pid == 0) {
            engine::setLogSink([](const std::string&) {});
            engine::FileUtils::getInstance().setWritablePath(dirs[i] + "/");
            setenv("QUILMORA_SERVICE_ROOT", ("http://127.0.0.1:" + std::to_string(port) + "/").c_str(), 1);
            QMWebAPI::initBaseAddresses();
            QMWebAPI* api = QMWebAPI::create();
            api->bootAccount(nullptr);
            api->upload_miss_datas();
            run(api);
            _exit(0);
        }
        waitpid(pid, nullptr, 0);
    }
    kill(service, SIGTERM);
    waitpid(service, nullptr, 0);

    int violations = 0;
    sqlite3* db = nullptr;
    sqlite3_open((data + "/quilmora.db").c_str(), &db);
    auto count = [&](const char* sql) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
        int n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : -1;
        sqlite3_finalize(st);
        return n;
    };
    int badBalances = count(
        "SELECT COUNT(*) FROM accounts a WHERE a.coins != a.start_coins + (SELECT COALESCE(SUM(amount), 0)"
        " FROM coin_transactions t WHERE t.uid = a.uid AND t.state = 'committed')");
    int closedTwice = count(
        "SELECT COUNT(*) FROM coin_transactions WHERE close_count > 1 OR"
        " (state != 'open' AND close_count != 1)");
    int transactions = count("SELECT COUNT(*) FROM coin_transactions");
    int stored = count("SELECT COUNT(*) FROM results");
    violations += badBalances + closedTwice;

    int sent = 0, lost = 0, pending = 0, duplicates = 0;
    for (int i = 0; i < kClients; ++i) {
        std::string uid = readText(dirs[i] + "/uid");
        uid = uid.substr(0, uid.find('\n'));
        std::multiset<int> pendingScores;
        for (const Json& e : pendingResults(dirs[i])) pendingScores.insert(e["score"].int_value());
        pending += static_cast<int>(pendingScores.size());
        std::istringstream lines(readText(dirs[i] + "/sent"));
        std::string line;
        while (std::getline(lines, line)) {
            ++sent;
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM results WHERE uid = ? AND score = ?", -1, &st,
                               nullptr);
            sqlite3_bind_text(st, 1, uid.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(st, 2, std::stoi(line));
            int n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : 0;
            sqlite3_finalize(st);
            if (n > 1) duplicates += n - 1;
            if (n == 0 && pendingScores.count(std::stoi(line)) == 0) ++lost;
        }
    }
    violations += lost;
    sqlite3_close(db);
    std::printf(
        "fault run: %d rounds, %d faults injected, %d transactions, %d results sent, %d stored rows,"
        " %d still pending, %d duplicates\n",
        kRounds, faults, transactions, sent, stored, pending, duplicates);
    std::printf("fault run: violations %d (balances %d, closed twice %d, results lost %d)\n", violations,
                badBalances, closedTwice, lost);
    return violations == 0 && sent > 0 ? 0 : 1;
}
