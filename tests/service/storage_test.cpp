// The storage under the service: the schema versions, the best-score table behind rankings,
// switches shared through the database, the copy of an SQLite database into PostgreSQL, and the
// statement text PostgreSQL receives. Runs against SQLite, and against PostgreSQL in the
// suite's PostgreSQL variant (QUILMORA_TEST_POSTGRES).
#include <gtest/gtest.h>
#include <httplib.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "TestDatabase.h"
#include "engine/json/Json.h"
#include "protocol/TokenCipher.h"
#include "service/src/Database.h"
#include "service/src/PostgresBackend.h"
#include "service/src/QuilmoraService.h"

namespace {

// The services under test and the tokens made below use this same key, so a service can open a
// token the test sealed itself.
const std::string kKey = "0123456789abcdefghijklmnopqrstuv";
// Both the service clock and the token stamps read this fixed time, so a token has no age when it
// arrives, however long a test runs.
const double kNow = 1800000000;

// mkdtemp fills in the X characters in place, which is why the template is a writable array and
// not a pointer to a literal. A failure gives an empty string.
std::string tempDir() {
    char dir[] = "/tmp/qm_storage_XXXXXX";
    return mkdtemp(dir) ? dir : "";
}

// One service process over a given data folder and database.
struct Process {
    // Starts the service at once. A constructor cannot use ASSERT, so a failed start is only
    // recorded here and in `started`; tests assert on that before making calls.
    Process(const std::string& dir, const std::string& database) {
        service::ServiceOptions o;
        // Port 0 lets the system pick a free port, so two processes can run side by side. The
        // client is therefore built after start(), when port() is known.
        o.port = 0;
        o.dataDir = dir;
        o.database = database;
        o.tokenKey = kKey;
        o.clock = [] { return kNow; };
        o.logSink = [](const std::string&) {};
        service = std::make_unique<service::QuilmoraService>(o);
        std::string error;
        started = service->start(error);
        EXPECT_TRUE(started) << error;
        client = std::make_unique<httplib::Client>("127.0.0.1", service->port());
    }
    // Without a response this returns a null Json and leaves *status as it was, so a caller must
    // give status a starting value that no check accepts.
    Json call(const std::string& path, httplib::Params params, int* status = nullptr) {
        auto res = client->Post(("/rc/13/" + path).c_str(), params);
        if (!res) return Json();
        if (status) *status = res->status;
        std::string err;
        return Json::parse(res->body, err);
    }
    std::string token(const std::string& uid) { return token::sealStamped(uid, long(kNow), kKey); }
    std::string account(const char* name) { return call("account.json/create/", {{"username", name}})["uid"].string_value(); }
    // Uploads a small fixed chart as `owner` and returns its yid. Tests that rank results need one
    // first, since store_results names the chart by yid.
    std::string chart(const std::string& owner) {
        return call("vazade.json/upload_youtube_vazade/", {{"uid", token(owner)},
                                                           {"vid", "video1"},
                                                           {"vazade_data", "1,1000,384,0\n"},
                                                           {"vazade_duration", "90"},
                                                           {"vazade_level", "20"},
                                                           {"comment", "hello"}})["yid"]
            .string_value();
    }
    // `serial` identifies the play within one account: a new number stores a new result, and
    // repeating a number resends the old one. The rank sent is the same for every call.
    Json result(const std::string& uid, const std::string& yid, int score, int serial) {
        return call("account.json/store_results/", {{"uid", token(uid)},
                                                    {"yid", yid},
                                                    {"score", std::to_string(score)},
                                                    {"rank", "3"},
                                                    {"play_serial_no", std::to_string(serial)}});
    }
    std::unique_ptr<service::QuilmoraService> service;
    // Declared after the service, so it is destroyed first and its connection closes while the
    // service still exists.
    std::unique_ptr<httplib::Client> client;
    bool started = false;
};

class Storage : public ::testing::Test {
  protected:
    void SetUp() override {
        mDir = tempDir();
        mDatabase = service_test::testDatabase();
    }
    void TearDown() override {
        std::string cmd = "rm -rf " + mDir;
        ASSERT_EQ(system(cmd.c_str()), 0);
    }
    std::string mDir, mDatabase;
};

// The place is one plus the number of other players whose best is strictly higher than the
// caller's own best, not than the score just sent. After b sends 100, b's best is still 700: only
// a's 900 is above it and c's equal 700 does not count, so the place is 2. Comparing the 100
// itself would give 3.
TEST_F(Storage, APlayersPlaceCountsOnlyEachOtherPlayersBestScore) {
    Process p(mDir, mDatabase);
    ASSERT_TRUE(p.started);
    std::string a = p.account("a"), b = p.account("b"), c = p.account("c");
    std::string yid = p.chart(a);
    ASSERT_FALSE(yid.empty());
    // Each row stores one result and names the place it answers; a worse result later keeps
    // the player's best, an equal best shares the place, a resent result changes nothing.
    struct Step {
        const std::string* who;
        int score, serial, place;
    } steps[] = {
        {&a, 500, 0, 1}, {&b, 700, 0, 1}, {&a, 300, 1, 2}, {&c, 700, 0, 1},
        {&a, 900, 2, 1}, {&b, 100, 1, 2}, {&c, 650, 1, 2}, {&c, 650, 1, 2},
    };
    for (const Step& s : steps) {
        Json r = p.result(*s.who, yid, s.score, s.serial);
        // The resent last row must also answer stat 1: a repeat is accepted, not reported as an
        // error.
        EXPECT_EQ(r["stat"].int_value(), 1) << s.score;
        EXPECT_EQ(r["my_ranking"].int_value(), s.place) << "score " << s.score;
    }
}

// The switch is set on one service object and observed only through the other, so the database is
// the only route between them. The other picks it up at its next refresh, hence the waiting.
TEST_F(Storage, ASwitchFlippedInOneProcessReachesAnotherServingTheSameDatabase) {
    Process one(mDir, mDatabase), two(mDir, mDatabase);
    ASSERT_TRUE(one.started && two.started);
    // The account is created before maintenance goes on, because boot needs a uid in both rounds.
    std::string uid = two.account("p");
    for (bool on : {true, false}) {
        one.service->setMaintenance(on);
        int status = 0;
        // Three refresh periods leave room for a slow machine; the loop normally ends sooner.
        auto until = std::chrono::steady_clock::now() +
                     std::chrono::milliseconds(service::QuilmoraService::kSwitchRefreshMs * 3);
        do {
            two.call("account.json/boot/", {{"uid", two.token(uid)}}, &status);
            // Stops as soon as the answer fits the switch: at a 503 when on, at anything else when
            // off. The check after the loop is stricter and wants exactly 200 in the off round.
            if ((status == 503) == on) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        } while (std::chrono::steady_clock::now() < until);
        EXPECT_EQ(status, on ? 503 : 200);
    }
    one.service->setForceUpdate(true);
    // This switch is read straight from the object, so one wait of a full refresh period plus 100
    // ms replaces the polling.
    std::this_thread::sleep_for(std::chrono::milliseconds(service::QuilmoraService::kSwitchRefreshMs + 100));
    EXPECT_TRUE(two.service->forceUpdate());
}

// A database written before the schema had versions: the migration adds the best-score table,
// filled from the stored results, and a second opening changes nothing.
TEST(StorageSchema, AnUnversionedSqliteDatabaseGetsItsBestScoresOnce) {
    std::string dir = tempDir();
    std::string path = dir + "/quilmora.db";
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
    // u1 has three results on c1: 50, 70 and 70, with ranks 3, 2 and 4. The best is 70, and of the
    // two equal ones the rank 4 must be kept, so the migration has to settle ties as well as take
    // the maximum.
    ASSERT_EQ(sqlite3_exec(raw,
                           "CREATE TABLE results (uid TEXT NOT NULL, play_serial_no INTEGER NOT NULL, yid TEXT NOT"
                           " NULL, score INTEGER NOT NULL, rank INTEGER NOT NULL, stored INTEGER NOT NULL,"
                           " PRIMARY KEY (uid, play_serial_no));"
                           "INSERT INTO results VALUES ('u1', 0, 'c1', 50, 3, 0), ('u1', 1, 'c1', 70, 2, 0),"
                           " ('u1', 2, 'c1', 70, 4, 0), ('u2', 0, 'c1', 90, 1, 0), ('u1', 3, 'c2', 10, 0, 0);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(raw);
    struct Best {
        const char *yid, *uid;
        int best, rank;
    } expected[] = {{"c1", "u1", 70, 4}, {"c1", "u2", 90, 1}, {"c2", "u1", 10, 0}};
    // Each round builds a new Database that closes at the end of the round, so the second one
    // opens a file that is already migrated.
    for (int opening = 0; opening < 2; ++opening) {
        service::Database db;
        std::string error;
        ASSERT_TRUE(db.open(path, error)) << error;
        EXPECT_EQ(db.schemaVersion(), 3);
        // Five results make three rows, one for each pair of chart and player.
        EXPECT_EQ(db.query("SELECT COUNT(*) FROM chart_best")[0].integer(0), 3);
        // Still three in the second round: another row would mean a migration step had run again.
        EXPECT_EQ(db.query("SELECT COUNT(*) FROM schema_version")[0].integer(0), 3);
        for (const Best& b : expected) {
            auto rows = db.query("SELECT best, best_rank FROM chart_best WHERE yid = ? AND uid = ?", {b.yid, b.uid});
            ASSERT_EQ(rows.size(), 1u) << b.yid << b.uid;
            EXPECT_EQ(rows[0].integer(0), b.best) << b.yid << b.uid;
            EXPECT_EQ(rows[0].integer(1), b.rank) << b.yid << b.uid;
        }
    }
    std::string cmd = "rm -rf " + dir;
    ASSERT_EQ(system(cmd.c_str()), 0);
}

// The program's migrate command: what one SQLite service held, a PostgreSQL one serves; a
// second copy into the same database is refused rather than doubling rows.
TEST_F(Storage, MigrateMovesAnSqliteServiceIntoPostgresql) {
    if (!service_test::usingPostgres()) GTEST_SKIP() << "needs QUILMORA_TEST_POSTGRES";
    std::string uid, yid;
    {
        // This scope ends the SQLite service before migrate reads its data folder.
        Process lite(mDir, "");
        ASSERT_TRUE(lite.started);
        uid = lite.account("mover");
        std::string author = lite.account("author");
        yid = lite.chart(author);
        // Coins move in two steps: begin returns a transaction_id and commit settles it. The 10
        // coins paid here explain the balance of 90 expected after the copy.
        Json begin = lite.call("account.json/begin_coin_transaction_to_play/",
                               {{"uid", lite.token(uid)}, {"yid", yid}, {"pay_amount", "-10"}});
        lite.call("account.json/commit_coin_transaction/",
                  {{"uid", lite.token(uid)}, {"transaction_id", begin["transaction_id"].string_value()}});
        EXPECT_EQ(lite.result(uid, yid, 800, 0)["my_ranking"].int_value(), 1);
    }
    // The single quotes keep the shell from interpreting characters in the database string, such
    // as & or spaces.
    std::string migrate = std::string(QUILMORA_SERVICE_BINARY) + " migrate --data-dir " + mDir + " --database '" +
                          mDatabase + "' > /dev/null";
    ASSERT_EQ(system(migrate.c_str()), 0);
    // The refusal has to show in the exit status; its message is expected, so stderr is dropped
    // too.
    EXPECT_NE(system((migrate + " 2>/dev/null").c_str()), 0);
    Process pg(mDir, mDatabase);
    ASSERT_TRUE(pg.started);
    Json boot = pg.call("account.json/boot/", {{"uid", pg.token(uid)}});
    EXPECT_EQ(boot["uname"].string_value(), "mover");
    EXPECT_EQ(boot["QM"]["coin"].int_value(), 90);
    std::string other = pg.account("newcomer");
    EXPECT_EQ(pg.result(other, yid, 900, 0)["my_ranking"].int_value(), 1);
    // Serial 1, because serial 0 came over with the copied result and would count as a resend. 850
    // beats the player's own 800 but not the newcomer's 900, so the place is 2.
    EXPECT_EQ(pg.result(uid, yid, 850, 1)["my_ranking"].int_value(), 2);
}

// Works on text alone and needs no server. A bare ? is numbered by its position, while ?1 keeps
// its number so that one value can serve twice. INTEGER becomes BIGINT, and quoted text passes
// through unchanged, even when it contains ? or INTEGER.
TEST(PostgresStatements, PlaceholdersAndColumnTypesAreTranslated) {
    struct Case {
        const char *sqlite, *postgres;
    } cases[] = {
        {"SELECT a FROM t WHERE b = ? AND c = ?", "SELECT a FROM t WHERE b = $1 AND c = $2"},
        {"SELECT a FROM t WHERE b = ?1 OR c = ?1 LIMIT ?2", "SELECT a FROM t WHERE b = $1 OR c = $1 LIMIT $2"},
        {"SELECT '?' FROM t WHERE b LIKE ? ESCAPE '\\'", "SELECT '?' FROM t WHERE b LIKE $1 ESCAPE '\\'"},
        {"CREATE TABLE t (a INTEGER NOT NULL, b TEXT, c INTEGER)", "CREATE TABLE t (a BIGINT NOT NULL, b TEXT, c BIGINT)"},
        {"UPDATE t SET n = 'INTEGER ?' WHERE a = ?", "UPDATE t SET n = 'INTEGER ?' WHERE a = $1"},
    };
    for (const Case& c : cases) EXPECT_EQ(service::PostgresBackend::translate(c.sqlite), c.postgres) << c.sqlite;
}

}  // namespace

namespace {

// Many calls of one account at once through two processes on one database: one open
// transaction at a time, one present per interval, and the balance is the start less what was
// committed.
TEST_F(Storage, ConcurrentCallsOfOneAccountThroughTwoProcessesMoveCoinsOnce) {
    Process one(mDir, mDatabase), two(mDir, mDatabase);
    ASSERT_TRUE(one.started && two.started);
    std::string author = one.account("author"), player = one.account("player");
    std::string yid = one.chart(author);
    ASSERT_FALSE(yid.empty());
    struct Race {
        const char* path;
        httplib::Params params;
        int winners;
    } races[] = {
        {"account.json/begin_coin_transaction_to_play/", {{"yid", yid}, {"pay_amount", "-10"}}, 1},
        {"profile.json/set_present", {{"type", "sns"}}, 1},
    };
    for (const Race& race : races) {
        // Twelve threads add to this count, so it must be atomic.
        std::atomic<int> ok{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < 12; ++t) {
            // t is captured by value because the loop changes it while threads start. The rest is
            // by reference and stays valid because the threads are joined inside the same loop
            // body.
            threads.emplace_back([&, t] {
                // Odd threads call one process and even threads the other, six each, so a lock
                // held inside a single process would not be enough to pass.
                Process& p = t % 2 ? one : two;
                // Each thread has its own client, so the requests can overlap instead of queuing
                // on one connection.
                httplib::Client client("127.0.0.1", p.service->port());
                httplib::Params params = race.params;
                params.emplace("uid", p.token(player));
                auto res = client.Post((std::string("/rc/13/") + race.path).c_str(), params);
                std::string err;
                // Only stat 1 counts as a win; a refusal or a lost connection adds nothing.
                if (res && Json::parse(res->body, err)["stat"].int_value() == 1) ++ok;
            });
        }
        for (std::thread& t : threads) t.join();
        EXPECT_EQ(ok.load(), race.winners) << race.path;
    }
    // 100 at the start and 10 from the one present; the open play moves coins only when committed.
    Json boot = two.call("account.json/boot/", {{"uid", two.token(player)}});
    // A second present would make this 120, and a begin that charged at once would make it 100.
    EXPECT_EQ(boot["QM"]["coin"].int_value(), 110);
}

}  // namespace
