// Fault run: client processes play and publish against the service while clients are killed
// (by themselves at chosen points, or from outside) and the service is killed and restarted.
// Afterwards every balance must equal its start plus the committed transactions, no
// transaction may be closed twice, and every result sent must be stored once or still pending.
// QM_FAULT_SEED picks the schedule of faults (printed with every run, so a failing one can be
// replayed); the moments of the kills still fall where the machine's timing puts them.
// With QUILMORA_TEST_POSTGRES the data is in PostgreSQL, two service processes share it (each
// client speaks to one of them) and the database server itself is restarted too.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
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
#include "tests/service/TestDatabase.h"
#include "engine/core/Log.h"
#include "service/src/Database.h"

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

std::string readText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Starts the service on `port` and waits until it says it listens. Another process may have
// taken the port while the killed service was down, and a connection that succeeds would then
// reach that process: only the service's own line counts, and a start that fails is retried
// for a while. -1 when the service did not come up.
pid_t startService(int port, const std::string& dataDir, const std::string& database, const std::string& outPath) {
    for (int attempt = 0; attempt < 25; ++attempt) {
        truncate(outPath.c_str(), 0);
        pid_t pid = fork();
        if (pid == 0) {
            int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            int null = open("/dev/null", O_WRONLY);
            dup2(out, 1);
            dup2(null, 2);
            std::string p = std::to_string(port);
            if (database.empty()) {
                execl(QUILMORA_SERVICE_BINARY, "quilmora-service", "--port", p.c_str(), "--data-dir",
                      dataDir.c_str(), static_cast<char*>(nullptr));
            } else {
                execl(QUILMORA_SERVICE_BINARY, "quilmora-service", "--port", p.c_str(), "--data-dir",
                      dataDir.c_str(), "--database", database.c_str(), static_cast<char*>(nullptr));
            }
            _exit(127);
        }
        for (int i = 0; i < 1000; ++i) {
            if (readText(outPath).find("listening on") != std::string::npos) return pid;
            if (waitpid(pid, nullptr, WNOHANG) == pid) break;
            usleep(10000);
        }
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        usleep(200000);
    }
    std::fprintf(stderr, "fault run: the service did not start on port %d\n", port);
    return -1;
}

void appendLine(const std::string& path, const std::string& line) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    std::string text = line + "\n";
    if (write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) std::perror("journal");
    fsync(fd);
    close(fd);
}

// One line of a client's journal: the account that sent it and a score or an evaluation point.
// The account is written with every line because a client killed after its account was saved
// but before it could note the account anywhere else keeps that account in its next lives.
struct JournalLine {
    std::string uid;
    int number = 0;
};

void appendJournal(const std::string& path, const std::string& uid, int number) {
    appendLine(path, uid + " " + std::to_string(number));
}

std::vector<JournalLine> readJournal(const std::string& path) {
    std::vector<JournalLine> entries;
    std::istringstream lines(readText(path));
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        JournalLine entry;
        if (fields >> entry.uid >> entry.number) entries.push_back(entry);
    }
    return entries;
}

int evaluationsGiven(const std::string& dir) {
    return static_cast<int>(readJournal(dir + "/evaluated").size());
}

// Where a client may end itself.
enum FaultPoint {
    NONE,
    AFTER_BEGIN,
    BEFORE_RESULT_REPLY,
    DURING_RESEND,
    BEFORE_CLOSE_REPLY,
    EVALUATION_NOT_YET_SENT,
    BEFORE_EVALUATION_REPLY
};

// Runs one batch to its end (or for at most 5 s).
bool run(QMWebAPI* api, FaultPoint point = NONE, FaultPoint here = NONE) {
    auto finished = std::make_shared<bool>(false);
    api->submit([finished](bool) { *finished = true; });
    if (point != NONE && point == here) raise(SIGKILL);
    return pumpUntil([finished] { return *finished; }, 5);
}

// One life of a client process. With `endsAfterAccount` a life that makes the account ends as
// soon as the account is saved, before it does anything else.
void clientLife(const std::string& dir, int port, const std::string& chart, unsigned seed, bool publisher,
                bool endsAfterAccount) {
    engine::setLogSink([](const std::string&) {});
    engine::FileUtils::getInstance().setWritablePath(dir + "/");
    setenv("QUILMORA_SERVICE_ROOT", ("http://127.0.0.1:" + std::to_string(port) + "/").c_str(), 1);
    QMWebAPI::initBaseAddresses();
    std::mt19937 rng(seed);
    FaultPoint fault = static_cast<FaultPoint>(rng() % 8 < 4 ? 1 + rng() % 6 : 0);
    int faultOp = static_cast<int>(rng() % kOpsPerLife);

    if (UserData::getUid().empty()) {
        QMWebAPI* api = QMWebAPI::create();
        api->createAccount("player", nullptr);
        run(api);
        if (UserData::getUid().empty()) _exit(3);
        if (endsAfterAccount) raise(SIGKILL);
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

    std::set<int> sentScores;
    for (const JournalLine& line : readJournal(dir + "/sent")) sentScores.insert(line.number);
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
        // A client never sends a score twice, so that two rows of one score are one play stored twice.
        int score = static_cast<int>(rng() % 1000000);
        while (sentScores.count(score) > 0) score = static_cast<int>(rng() % 1000000);
        sentScores.insert(score);
        QMWebAPI* result = QMWebAPI::create();
        result->store_results(chart, score, 5, nullptr);
        // Sent from here on: the result is in the pending list and handed to the network.
        appendJournal(dir + "/sent", UserData::getUid(), score);
        run(result, f, BEFORE_RESULT_REPLY);
        if (rng() % 2 == 0) {
            // Every evaluation of a client has its own point (its count so far), so the check can
            // tell the newest from an older one that a resend brought back.
            int point = evaluationsGiven(dir) % 101;
            QMWebAPI* evaluation = QMWebAPI::create();
            evaluation->evaluation_regist(chart, point);
            appendJournal(dir + "/evaluated", UserData::getUid(), point);
            if (f == EVALUATION_NOT_YET_SENT) raise(SIGKILL);
            run(evaluation, f, BEFORE_EVALUATION_REPLY);
        }
        QMWebAPI* close = QMWebAPI::create();
        rng() % 2 ? close->commit_coin() : close->rollback_coin();
        run(close, f, BEFORE_CLOSE_REPLY);
    }
    _exit(0);
}

pid_t spawnClient(const std::string& dir, int port, const std::string& chart, unsigned seed, bool publisher,
                  bool endsAfterAccount) {
    pid_t pid = fork();
    if (pid == 0) clientLife(dir, port, chart, seed, publisher, endsAfterAccount);
    return pid;
}

Json networkRecord(const std::string& dir) {
    Json::object store = SimpleSave::decode(readText(dir + "/" + SimpleSave::FILE_NAME), GameKeys::saveKey());
    return store["5"];
}

// Between lives, the service must hold a client's newest evaluation, or it must still be pending
// in the client's save. A client ended between listing an evaluation and writing its journal
// line gave one more, which its next life gives again with the same point.
void checkNewestEvaluation(int client, const std::string& dir, const std::string& database,
                           const std::string& chart, std::set<std::pair<int, int>>& lost) {
    std::vector<JournalLine> given = readJournal(dir + "/evaluated");
    if (given.empty()) return;
    const std::string& uid = given.back().uid;
    int last = given.back().number;
    std::set<int> newest{last, (last + 1) % 101};
    bool kept = false;
    Json network = networkRecord(dir);
    for (const Json& e : network[NetWorkData::KEY_MISS_EVALUATION].array_items()) {
        kept = kept || newest.count(e["evalution_point"].int_value()) > 0;
    }
    service::Database db;
    std::string error;
    int storedPoint = -1;
    if (db.open(database, error)) {
        auto rows = db.query("SELECT point FROM evaluations WHERE uid = ? AND yid = ?", {uid, chart});
        if (!rows.empty()) storedPoint = static_cast<int>(rows[0].integer(0));
    }
    if (kept || newest.count(storedPoint) > 0) return;
    if (lost.insert({client, last}).second) {
        std::fprintf(stderr,
                     "fault run: client %d (%s) gave %d last; the service holds %d, nothing is pending\n",
                     client, uid.c_str(), last, storedPoint);
    }
}
// Rows of `score` stored for the account `uid`.
int storedResults(service::Database& db, const std::string& uid, int score) {
    auto rows = db.query("SELECT COUNT(*) FROM results WHERE uid = ? AND score = ?", {uid, score});
    return rows.empty() ? 0 : static_cast<int>(rows[0].integer(0));
}

// The serial numbers under which `uid` holds `score`, for the report of a result stored twice.
std::string serialsOf(service::Database& db, const std::string& uid, int score) {
    std::string serials;
    for (const service::SqlRow& r :
         db.query("SELECT play_serial_no FROM results WHERE uid = ? AND score = ? ORDER BY 1", {uid, score})) {
        serials += r.text(0) + " ";
    }
    return serials;
}

// The accounts that hold a result of `score`, for the report of a result missing from its own.
std::string accountsHolding(service::Database& db, int score) {
    std::string uids;
    for (const service::SqlRow& r : db.query("SELECT uid FROM results WHERE score = ?", {score})) uids += r.text(0) + " ";
    return uids.empty() ? "none" : uids;
}
}  // namespace

int main() {
    // QM_FAULT_ROUNDS gives a longer run; the default keeps the test suite quick.
    const char* roundsText = std::getenv("QM_FAULT_ROUNDS");
    const int kRounds = roundsText ? std::atoi(roundsText) : 30;
    const char* seedText = std::getenv("QM_FAULT_SEED");
    const unsigned seed = seedText ? static_cast<unsigned>(std::strtoul(seedText, nullptr, 10)) : 20261222u;
    std::printf("fault run: seed %u, %s\n", seed, service_test::usingPostgres() ? "PostgreSQL" : "SQLite");
    std::fflush(stdout);
    TempDir tmp;
    std::string data = tmp.path() + "/service";
    const std::string database = service_test::testDatabase();
    const std::string target = database.empty() ? data + "/quilmora.db" : database;
    const char* restartDatabase = std::getenv("QUILMORA_TEST_POSTGRES_RESTART");
    // Several processes share PostgreSQL; SQLite is served by one.
    const int processes = database.empty() ? 1 : 2;
    std::vector<int> ports;
    std::vector<pid_t> services;
    for (int s = 0; s < processes; ++s) {
        ports.push_back(freePort());
        std::string out = tmp.path() + "/service" + std::to_string(s) + ".out";
        services.push_back(startService(ports.back(), data, database, out));
        if (services.back() < 0) return 1;
    }
    const int port = ports[0];
    std::mt19937 rng(seed);
    int faults = 0;
    // (client, point) of every newest evaluation found neither stored nor pending.
    std::set<std::pair<int, int>> lostEvaluations;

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
        // The last client is always killed right after its account is saved: its later lives use
        // that account although nothing else of its first life remains.
        for (int i = 0; i < kClients; ++i)
            clients.push_back(spawnClient(dirs[i], ports[i % processes], chart, rng(), i == 0, i == kClients - 1));
        if (rng() % 10 < 3) {
            usleep(rng() % 150000);
            int s = static_cast<int>(rng() % processes);
            kill(services[s], SIGKILL);
            waitpid(services[s], nullptr, 0);
            ++faults;
            usleep(50000);
            services[s] = startService(ports[s], data, database, tmp.path() + "/service" + std::to_string(s) + ".out");
            if (services[s] < 0) {
                for (pid_t c : clients) kill(c, SIGKILL);
                return 1;
            }
        }
        // The database server goes down under the running services and comes back.
        if (restartDatabase && rng() % 10 < 2) {
            usleep(rng() % 150000);
            if (system(restartDatabase) != 0) {
                std::fprintf(stderr, "fault run: the database did not come back\n");
                for (pid_t c : clients) kill(c, SIGKILL);
                return 1;
            }
            ++faults;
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
        for (int i = 0; i < kClients; ++i) checkNewestEvaluation(i, dirs[i], target, chart, lostEvaluations);
    }
    // A last quiet boot of every client settles what the faults left open and resends.
    for (int i = 0; i < kClients; ++i) {
        pid_t pid = fork();
        if (pid == 0) {
            engine::setLogSink([](const std::string&) {});
            engine::FileUtils::getInstance().setWritablePath(dirs[i] + "/");
            setenv("QUILMORA_SERVICE_ROOT", ("http://127.0.0.1:" + std::to_string(ports[i % processes]) + "/").c_str(), 1);
            QMWebAPI::initBaseAddresses();
            QMWebAPI* api = QMWebAPI::create();
            api->bootAccount(nullptr);
            api->upload_miss_datas();
            run(api);
            _exit(0);
        }
        waitpid(pid, nullptr, 0);
    }
    for (pid_t s : services) {
        kill(s, SIGTERM);
        waitpid(s, nullptr, 0);
    }

    int violations = 0;
    service::Database db;
    std::string error;
    if (!db.open(target, error)) {
        std::fprintf(stderr, "fault run: the database cannot be read: %s\n", error.c_str());
        return 1;
    }
    auto count = [&](const char* sql) {
        bool ok = false;
        auto rows = db.query(sql, {}, &ok);
        return ok && !rows.empty() ? static_cast<int>(rows[0].integer(0)) : -1;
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
    int given = 0, evaluationsPending = 0;
    for (int i = 0; i < kClients; ++i) {
        std::multiset<int> pendingScores;
        Json network = networkRecord(dirs[i]);
        for (const Json& e : network[NetWorkData::KEY_MISS_RESULTS].array_items()) {
            pendingScores.insert(e["score"].int_value());
        }
        pending += static_cast<int>(pendingScores.size());
        for (const JournalLine& result : readJournal(dirs[i] + "/sent")) {
            ++sent;
            int n = storedResults(db, result.uid, result.number);
            if (n > 1) {
                duplicates += n - 1;
                std::fprintf(stderr, "fault run: client %d (%s) sent %d once; stored under the serial numbers %s\n",
                             i, result.uid.c_str(), result.number, serialsOf(db, result.uid, result.number).c_str());
            }
            if (n == 0 && pendingScores.count(result.number) == 0) {
                ++lost;
                std::fprintf(stderr, "fault run: client %d (%s) sent %d; not pending, stored under: %s\n", i,
                             result.uid.c_str(), result.number, accountsHolding(db, result.number).c_str());
            }
        }

        given += evaluationsGiven(dirs[i]);
        evaluationsPending +=
            static_cast<int>(network[NetWorkData::KEY_MISS_EVALUATION].array_items().size());
        checkNewestEvaluation(i, dirs[i], target, chart, lostEvaluations);
    }
    int evaluationsLost = static_cast<int>(lostEvaluations.size());
    // A result stored twice inflates play counts and rankings.
    violations += lost + duplicates + evaluationsLost;
    std::printf(
        "fault run: %d rounds, %d faults injected, %d transactions, %d results sent, %d stored rows,"
        " %d still pending, %d duplicates\n",
        kRounds, faults, transactions, sent, stored, pending, duplicates);
    std::printf("fault run: %d evaluations given, %d still pending\n", given, evaluationsPending);
    std::printf(
        "fault run: violations %d (balances %d, closed twice %d, results lost %d, results stored twice %d,"
        " newest evaluations lost %d)\n",
        violations, badBalances, closedTwice, lost, duplicates, evaluationsLost);
    bool passed = violations == 0 && sent > 0 && given > 0;
    if (!passed) std::printf("fault run: failed; QM_FAULT_SEED=%u replays this schedule of faults\n", seed);
    return passed ? 0 : 1;
}
