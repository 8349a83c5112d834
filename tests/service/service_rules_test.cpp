/*
 * Runs the service inside the test process and checks its rules for tokens, coins, results,
 * achievements, uploads, the operator's switch and static files through real HTTP requests. Before
 * each test the fixture starts a new service with its own folder and connects a client to the port
 * it got. The service and the token helper share one clock value, so ages and times in replies are
 * exact. Tests mostly create accounts, let one upload a chart, then post calls with newly sealed
 * tokens. In the JSON replies "stat" tells the outcome and "QM" carries the coin balance.
 */
#include <gtest/gtest.h>
#include <httplib.h>
#include <stdlib.h>

#include <algorithm>
#include <mutex>
#include <string>

#include "TestDatabase.h"
#include "engine/json/Json.h"
#include "protocol/AchievementTable.h"
#include "protocol/TokenCipher.h"
#include "service/src/QuilmoraService.h"

namespace {

const std::string kKey = "0123456789abcdefghijklmnopqrstuv";
const std::string kOperatorSecret = "the operator's own secret";

class ServiceRules : public ::testing::Test {
  protected:
    void SetUp() override {
        char dir[] = "/tmp/qm_service_XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        mDir = dir;
        service::ServiceOptions o;
        // Port 0 lets the system choose. The real number is known only after start(), which is why
        // the client is created last.
        o.port = 0;
        o.dataDir = mDir;
        o.database = service_test::testDatabase();
        o.tokenKey = kKey;
        // The service asks for the time through this function, so it reads the same mNow that the
        // tests seal into their tokens. It captures the fixture, as the log sink does, so the
        // service must not outlive it.
        o.clock = [this] { return mNow; };
        o.operatorSecret = kOperatorSecret;
        // The service may log from its own threads while a test reads, hence the lock. One newline
        // is added per line, so counting newlines counts log lines.
        o.logSink = [this](const std::string& line) {
            std::lock_guard<std::mutex> lock(mLogMutex);
            mLog += line + "\n";
        };
        mService = std::make_unique<service::QuilmoraService>(o);
        std::string error;
        ASSERT_TRUE(mService->start(error)) << error;
        mClient = std::make_unique<httplib::Client>("127.0.0.1", mService->port());
    }
    void TearDown() override {
        // The service goes first: it works in the folder removed next, and its clock and log sink
        // use fields of this fixture.
        mService.reset();
        std::string cmd = "rm -rf " + mDir;
        ASSERT_EQ(system(cmd.c_str()), 0);
    }

    // Posts the parameters and returns the parsed reply. Without a reply the result is a null Json
    // and neither status nor body is written, so a caller must give them a starting value. A field
    // missing from the reply reads as 0 or as empty text, which is why tests look for a definite
    // stat.
    Json call(const std::string& path, httplib::Params params, int* status = nullptr, std::string* body = nullptr) {
        auto res = mClient->Post(("/rc/13/" + path).c_str(), params);
        if (!res) return Json();
        if (status) *status = res->status;
        if (body) *body = res->body;
        std::string err;
        return Json::parse(res->body, err);
    }
    std::string log() {
        std::lock_guard<std::mutex> lock(mLogMutex);
        return mLog;
    }
    // The stamp is in whole seconds; a fraction in `at` is cut off.
    std::string token(const std::string& uid, double at) { return token::sealStamped(uid, long(at), kKey); }
    // Gives the new user id, or empty text when the account was refused; tests that depend on it
    // assert that it is not empty.
    std::string account(const char* name) {
        Json r = call("account.json/create/", {{"username", name}});
        return r["uid"].string_value();
    }
    // A published chart of `owner`, free upload.
    std::string chart(const std::string& owner) {
        // This uses up the owner's free upload. The clock stands still during a test, so a second
        // call for the same owner would need a paid transaction.
        Json r = call("vazade.json/upload_youtube_vazade/", {{"uid", token(owner, mNow)},
                                                             {"vid", "video1"},
                                                             {"vazade_data", "1,1000,384,0\n"},
                                                             {"vazade_duration", "90"},
                                                             {"vazade_level", "20"},
                                                             {"comment", "hello"}});
        return r["yid"].string_value();
    }

    // Still below 2147483647, also with a day added, so times in replies can be read with
    // int_value().
    double mNow = 1800000000;
    std::mutex mLogMutex;
    std::string mLog;
    std::string mDir;
    std::unique_ptr<service::QuilmoraService> mService;
    std::unique_ptr<httplib::Client> mClient;
};

TEST_F(ServiceRules, TokensThatAreNotFreshWellFormedAndKnownAreRefusedWithoutData) {
    std::string uid = account("alice");
    ASSERT_FALSE(uid.empty());
    std::string good = token(uid, mNow);
    std::string altered = good;
    // The new letter differs from the old one whatever that was: an 'A' becomes 'B', anything else
    // becomes 'A'.
    altered[5] = altered[5] == 'A' ? 'B' : 'A';
    // Tokens are accepted up to and including 300 seconds of age, so 301 is the first refused one;
    // 61 seconds ahead is refused as well. The last two cases are properly sealed and fresh, so
    // only the id inside them can be the reason for stat 9.
    struct Case {
        const char* what;
        std::string token;
        int stat;
    } cases[] = {
        {"fresh", good, 1},
        {"at the age limit", token(uid, mNow - 300), 1},
        {"too old", token(uid, mNow - 301), 9},
        {"too far ahead", token(uid, mNow + 61), 9},
        {"empty", "", 9},
        {"plain id", uid, 9},
        {"altered", altered, 9},
        {"other key", token::sealStamped(uid, long(mNow), "vutsrqponmlkjihgfedcba9876543210"), 9},
        {"empty id", token("", mNow), 9},
        {"unknown id", token("0000", mNow), 9},
    };
    // Holds the first refused body; the later ones must equal it byte for byte. This works because
    // the clock is fixed: a running one would change the time inside "QM" between two requests.
    std::string refusal;
    for (const Case& c : cases) {
        std::string body;
        Json r = call("account.json/boot/", {{"uid", c.token}}, nullptr, &body);
        EXPECT_EQ(r["stat"].int_value(), c.stat) << c.what;
        if (c.stat != 1) {
            // A refusal shows -1 coins, which cannot be mistaken for an empty purse of 0.
            EXPECT_EQ(r["QM"]["coin"].int_value(), -1) << c.what;
            EXPECT_TRUE(r["uname"].is_null()) << c.what;
            // Every refusal reads the same: none tells that the account exists or not.
            if (refusal.empty()) refusal = body;
            EXPECT_EQ(body, refusal) << c.what;
        }
    }
}

TEST_F(ServiceRules, CoinsMoveOnlyOnceThroughTransactions) {
    std::string alice = account("alice"), bob = account("bob");
    std::string yid = chart(alice);
    ASSERT_FALSE(yid.empty());
    auto tb = [&] { return token(bob, mNow); };
    // The price is the chart's own; a client cannot pick what it pays or earns.
    EXPECT_EQ(call("account.json/begin_coin_transaction_to_play/",
                   {{"uid", tb()}, {"yid", yid}, {"pay_amount", "50"}})["stat"]
                  .int_value(),
              6);
    Json begin = call("account.json/begin_coin_transaction_to_play/",
                      {{"uid", tb()}, {"yid", yid}, {"pay_amount", "-10"}});
    ASSERT_EQ(begin["stat"].int_value(), 1);
    std::string id = begin["transaction_id"].string_value();
    // A player has one open play at a time. Asking again gives stat 2 with the same id, so a
    // client that lost the first reply can go on with it.
    Json again = call("account.json/begin_coin_transaction_to_play/",
                      {{"uid", tb()}, {"yid", yid}, {"pay_amount", "-10"}});
    EXPECT_EQ(again["stat"].int_value(), 2);
    EXPECT_EQ(again["transaction_id"].string_value(), id);
    // Another player cannot close it.
    EXPECT_EQ(call("account.json/commit_coin_transaction/",
                   {{"uid", token(alice, mNow)}, {"transaction_id", id}})["stat"]
                  .int_value(),
              7);
    Json commit = call("account.json/commit_coin_transaction/", {{"uid", tb()}, {"transaction_id", id}});
    EXPECT_EQ(commit["stat"].int_value(), 1);
    // A new account holds 100 coins; 100 - 10 = 90.
    EXPECT_EQ(commit["QM"]["coin"].int_value(), 90);
    // Resent closes of either kind succeed and move nothing.
    for (const char* path :
         {"account.json/commit_coin_transaction/", "account.json/rollback_coin_transaction/"}) {
        // The first close decides. A rollback after the commit also answers stat 1, but the state
        // stays "committed" and the 10 coins are not returned.
        Json r = call(path, {{"uid", tb()}, {"transaction_id", id}});
        EXPECT_EQ(r["stat"].int_value(), 1) << path;
        EXPECT_EQ(r["transaction_state"].string_value(), "committed") << path;
        EXPECT_EQ(r["QM"]["coin"].int_value(), 90) << path;
    }
    // A rolled back play costs nothing; the author's own chart is free.
    Json second = call("account.json/begin_coin_transaction_to_play/",
                       {{"uid", tb()}, {"yid", yid}, {"pay_amount", "-10"}});
    Json rollback = call("account.json/rollback_coin_transaction/",
                         {{"uid", tb()}, {"transaction_id", second["transaction_id"].string_value()}});
    EXPECT_EQ(rollback["QM"]["coin"].int_value(), 90);
    // The same -10 that bob may pay is refused for alice, because her price for her own chart is
    // not 10.
    EXPECT_EQ(call("account.json/begin_coin_transaction_to_play/",
                   {{"uid", token(alice, mNow)}, {"yid", yid}, {"pay_amount", "-10"}})["stat"]
                  .int_value(),
              6);
}

TEST_F(ServiceRules, APlayThatCostsMoreThanTheBalanceIsRefused) {
    service::ServiceOptions o;
    std::string alice = account("alice"), bob = account("bob");
    std::string yid = chart(alice);
    // Ten plays at 10 coins take the 100 coins of a new account down to 0. Each must be committed
    // before the next begins, otherwise begin would report the open one with stat 2 and the
    // assertion would fail.
    for (int i = 0; i < 10; ++i) {
        Json b = call("account.json/begin_coin_transaction_to_play/",
                      {{"uid", token(bob, mNow)}, {"yid", yid}, {"pay_amount", "-10"}});
        ASSERT_EQ(b["stat"].int_value(), 1);
        call("account.json/commit_coin_transaction/",
             {{"uid", token(bob, mNow)}, {"transaction_id", b["transaction_id"].string_value()}});
    }
    Json broke = call("account.json/begin_coin_transaction_to_play/",
                      {{"uid", token(bob, mNow)}, {"yid", yid}, {"pay_amount", "-10"}});
    // The eleventh play is refused at the start with stat 4, so the balance stays at 0 and does
    // not go to -10.
    EXPECT_EQ(broke["stat"].int_value(), 4);
    EXPECT_EQ(broke["QM"]["coin"].int_value(), 0);
}

TEST_F(ServiceRules, AResultIsStoredOncePerSerialNumberAndRanked) {
    std::string alice = account("alice"), bob = account("bob");
    std::string yid = chart(alice);
    // Only score and serial number vary. A resend is therefore the same pair again, and a conflict
    // is a known number with another score.
    auto store = [&](const std::string& uid, const char* score, const char* serial) {
        return call("account.json/store_results/", {{"uid", token(uid, mNow)},
                                                    {"yid", yid},
                                                    {"score", score},
                                                    {"rank", "5"},
                                                    {"play_serial_no", serial}});
    };
    // Serial numbers count per player: alice and bob both start with 0 without getting in each
    // other's way.
    EXPECT_EQ(store(alice, "500", "0")["my_ranking"].int_value(), 1);
    Json bobFirst = store(bob, "900", "0");
    EXPECT_TRUE(bobFirst["stored"].bool_value());
    EXPECT_EQ(bobFirst["my_ranking"].int_value(), 1);
    Json resent = store(bob, "900", "0");
    // A resend counts as success, so the client can stop repeating it, while stored tells that
    // nothing was added.
    EXPECT_EQ(resent["stat"].int_value(), 1);
    EXPECT_FALSE(resent["stored"].bool_value());
    // A weaker result is stored too, but the ranking goes by the best one: alice stays at 500,
    // behind bob's 900.
    EXPECT_EQ(store(alice, "400", "1")["my_ranking"].int_value(), 2);
    Json info = call("vazade.json/download_youtube_vazade/", {{"uid", token(alice, mNow)}, {"yid", yid}});
    // best_score belongs to the player who asks, high_score to the whole chart.
    EXPECT_EQ(info["vazade_info"]["best_score"].int_value(), 500);
    EXPECT_EQ(info["vazade_info"]["high_score"].int_value(), 900);
    EXPECT_EQ(store(bob, "1", "-1")["stat"].int_value(), 3);
    // Another result under a taken number is another play: refused with the next free number,
    // stored once resent under it.
    Json taken = store(bob, "901", "0");
    EXPECT_EQ(taken["stat"].int_value(), 10);
    // Bob has stored a result only under 0, so 1 is free; the refused -1 took no number.
    EXPECT_EQ(taken["next_play_serial_no"].int_value(), 1);
    EXPECT_TRUE(store(bob, "901", "1")["stored"].bool_value());
    info = call("vazade.json/download_youtube_vazade/", {{"uid", token(bob, mNow)}, {"yid", yid}});
    EXPECT_EQ(info["vazade_info"]["best_score"].int_value(), 901);
}

TEST_F(ServiceRules, OnlyTheGamesOwnAchievementsPayTheirRewardOncePerAccount) {
    std::string alice = account("alice");
    auto report = [&](const std::string& id) {
        return call("achievement.json/store/", {{"uid", token(alice, mNow)}, {"achievement_id", id}});
    };
    // The invented ids below are built from a real one, so each differs from it in one respect:
    // only its first 16 characters, a wrong ending, a wrong first letter or one letter too many.
    const std::string first = protocol::achievementId(0);
    struct Case {
        const char* what;
        std::string id;
    } invented[] = {
        {"a plain word", "first_play"},
        {"the prefix alone", first.substr(0, 16)},
        {"an unknown suffix", first.substr(0, 16) + "ZZ"},
        {"another prefix", "X" + first.substr(1)},
        {"a longer id", first + "Q"},
        {"empty", ""},
    };
    for (const Case& c : invented) {
        Json r = report(c.id);
        EXPECT_EQ(r["stat"].int_value(), 3) << c.what;
        // The balance is still the starting 100, so a refused id pays nothing.
        EXPECT_EQ(r["QM"]["coin"].int_value(), 100) << c.what;
    }
    // These replies are not looked at. The exact balances in the next loop show that fifty unknown
    // ids neither pay nor keep the real ones from paying.
    for (int i = 0; i < 50; ++i) report("invented" + std::to_string(i));
    for (size_t key = 0; key < protocol::kAchievementCount; ++key) {
        Json r = report(protocol::achievementId(key));
        EXPECT_EQ(r["reward"].int_value(), 10) << key;
        // The first reward gives 100 + 10 = 110, and each further one adds 10: key 5 gives 160.
        EXPECT_EQ(r["QM"]["coin"].int_value(), 110 + 10 * static_cast<int>(key)) << key;
    }
    Json again = report(protocol::achievementId(5));
    EXPECT_EQ(again["stat"].int_value(), 1);
    // A repeated report succeeds with a reward of 0, so resending is harmless to the client and
    // earns nothing.
    EXPECT_EQ(again["reward"].int_value(), 0);
    // 400 is 100 + 30 * 10, so it fits a table of 30 achievements; change it along with the table.
    EXPECT_EQ(again["QM"]["coin"].int_value(), 400);
    // Another account earns its own rewards.
    EXPECT_EQ(call("achievement.json/store/", {{"uid", token(account("bob"), mNow)}, {"achievement_id", first}})
                  ["reward"].int_value(),
              10);
}

TEST_F(ServiceRules, NoReplyCarriesAnotherPlayersUserId) {
    std::string alice = account("alice"), bob = account("bob");
    std::string yid = chart(alice);
    Json aliceBoot = call("account.json/boot/", {{"uid", token(alice, mNow)}});
    auto tb = [&] { return token(bob, mNow); };
    std::string replies;
    // Sends a call as bob and keeps its raw body. The check at the end searches whole bodies, so
    // it also finds an id in a field that no test reads by name.
    auto as = [&](const char* path, httplib::Params params) {
        std::string body;
        params.emplace("uid", tb());
        Json r = call(path, params, nullptr, &body);
        replies += std::string(path) + ": " + body + "\n";
        return r;
    };
    Json info = as("vazade.json/download_youtube_vazade/", {{"yid", yid}});
    // Others know the author by the game id. It must equal the one alice gets from her own boot,
    // or the two could not be matched.
    EXPECT_EQ(info["vazade_info"]["composer_id"].string_value(), aliceBoot["game_id"].string_value());
    Json begin = as("account.json/begin_coin_transaction_to_play/", {{"yid", yid}, {"pay_amount", "-10"}});
    as("account.json/store_results/", {{"yid", yid}, {"score", "10"}, {"rank", "5"}, {"play_serial_no", "0"}});
    as("vazade.json/evaluation_regist/", {{"vazade_id", yid}, {"evalution_point", "80"}});
    as("account.json/commit_coin_transaction/", {{"transaction_id", begin["transaction_id"].string_value()}});
    // Each path gets the same mixed set of parameters and its stat is not checked: a refusal is a
    // reply too, and must not carry the id either.
    for (const char* path : {"account.json/boot/", "notification.json/new_badge/", "notification.json/new_toast/",
                             "vazade.json/charge/", "applilink.json/banner_info_regist/", "info.json/read/",
                             "profile.json/set_present", "account.json/change_trend_setting",
                             "account.json/begin_coin_transaction_to_upload/", "account.json/rollback_coin_transaction/",
                             "vazade.json/upload_youtube_vazade/", "achievement.json/store/"}) {
        as(path, {{"yid", yid}, {"type", "sns"}, {"news_id", "n1"}, {"timing_msec", "5"}, {"pay_amount", "-50"}});
    }
    // The pages bob sees of alice's chart name her, never by her user id.
    const std::string v = "/rc/13/", t = tb();
    for (const std::string& page : {v + "vazade/search_youtube_vazade/" + t + "/", v + "vazade/favorite_list/" + t + "/",
                                    v + "youtube/detail/" + t + "/verbose/" + yid + "/",
                                    v + "ranking/ranking_around/" + t + "/" + yid + "/0/0/result/"}) {
        auto res = mClient->Get(page.c_str());
        ASSERT_TRUE(res) << page;
        EXPECT_EQ(res->status, 200) << page;
        replies += page + ": " + res->body + "\n";
    }
    // Finding the name first shows that alice's data did reach bob. Without this, empty replies
    // would pass the next check as well.
    EXPECT_NE(replies.find("alice"), std::string::npos);
    EXPECT_EQ(replies.find(alice), std::string::npos) << replies;
}

TEST_F(ServiceRules, APaidUploadSpendsItsTransactionOnceAndForGood) {
    std::string alice = account("alice");
    // Uses up the free upload, so the uploads below depend on a paid transaction.
    ASSERT_FALSE(chart(alice).empty());
    auto upload = [&](const char* vid) {
        return call("vazade.json/upload_youtube_vazade/", {{"uid", token(alice, mNow)},
                                                           {"vid", vid},
                                                           {"vazade_data", "1,1000,384,0\n"},
                                                           {"vazade_duration", "90"},
                                                           {"vazade_level", "20"},
                                                           {"comment", "paid"}});
    };
    Json begin = call("account.json/begin_coin_transaction_to_upload/",
                      {{"uid", token(alice, mNow)}, {"pay_amount", "-50"}});
    ASSERT_EQ(begin["stat"].int_value(), 1);
    std::string id = begin["transaction_id"].string_value();
    // The upload sends no transaction id: the service finds the player's open transaction itself
    // and closes it, which takes the balance from 100 to 50.
    Json paid = upload("video2");
    EXPECT_EQ(paid["stat"].int_value(), 1);
    EXPECT_EQ(paid["QM"]["coin"].int_value(), 50);
    // Spent with the upload: a rollback finds it committed and gives nothing back.
    Json rollback = call("account.json/rollback_coin_transaction/", {{"uid", token(alice, mNow)}, {"transaction_id", id}});
    EXPECT_EQ(rollback["stat"].int_value(), 1);
    EXPECT_EQ(rollback["transaction_state"].string_value(), "committed");
    EXPECT_EQ(rollback["QM"]["coin"].int_value(), 50);
    // And it pays for nothing more.
    Json second = upload("video3");
    // The 50 coins left would cover another upload, yet it is refused: only an open transaction
    // pays, not the balance by itself.
    EXPECT_EQ(second["stat"].int_value(), 4);
    EXPECT_EQ(second["QM"]["coin"].int_value(), 50);
    // A late commit from the client is accepted and takes no second 50 coins.
    EXPECT_EQ(call("account.json/commit_coin_transaction/", {{"uid", token(alice, mNow)}, {"transaction_id", id}})
                  ["QM"]["coin"].int_value(),
              50);
}

TEST_F(ServiceRules, NamesAndCommentsMustBeUtf8) {
    struct Case {
        const char* what;
        std::string name;
        int stat;
    } cases[] = {
        {"Japanese", "\xe3\x81\x82\xe3\x81\x84\xe3\x81\x86", 1},
        {"a stray byte", "bob\xff", 3},
        {"a cut character", "bob\xe3\x81", 3},
        {"an overlong slash", "\xc0\xaf", 3},
    };
    for (const Case& c : cases) {
        Json r = call("account.json/create/", {{"username", c.name}});
        EXPECT_EQ(r["stat"].int_value(), c.stat) << c.what;
        if (c.stat == 1) {
            Json boot = call("account.json/boot/", {{"uid", token(r["uid"].string_value(), mNow)}});
            // An accepted name comes back byte for byte.
            EXPECT_EQ(boot["uname"].string_value(), c.name) << c.what;
        }
    }
    std::string alice = account("alice");
    // This is alice's first upload and therefore free, so stat 3 comes from the byte 0xFE in the
    // comment and not from a missing payment.
    Json comment = call("vazade.json/upload_youtube_vazade/", {{"uid", token(alice, mNow)},
                                                               {"vid", "video1"},
                                                               {"vazade_data", "1,1000,384,0\n"},
                                                               {"vazade_duration", "90"},
                                                               {"vazade_level", "20"},
                                                               {"comment", "nice\xfe"}});
    EXPECT_EQ(comment["stat"].int_value(), 3);
}

TEST_F(ServiceRules, ALogLineHoldsOneRequestWhateverItsPath) {
    // Decoded, %0a is a line break and the rest looks like a log line of its own. Written out raw,
    // this one request would appear as two.
    mClient->Get("/rc/13/x%0aquilmora-service:%20POST%20/rc/13/account.json/create/%20200%200.1%20ms");
    std::string lines = log();
    // Exactly one line also means that starting the service logged nothing through the sink.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 1) << lines;
    // The line break appears as %0A and the space as %20, so the path stays on one line and can
    // still be read.
    EXPECT_NE(lines.find("/rc/13/x%0Aquilmora-service:%20POST"), std::string::npos) << lines;
}

TEST_F(ServiceRules, OutsideTextIsStoredAsTextNeverAsSql) {
    // The quote would end a text literal if the name were pasted into a statement. The boot below
    // must find the account and return the name unchanged.
    const char* name = "x'); DROP TABLE accounts; --";
    std::string uid = account(name);
    ASSERT_FALSE(uid.empty());
    Json boot = call("account.json/boot/", {{"uid", token(uid, mNow)}});
    EXPECT_EQ(boot["uname"].string_value(), name);
    EXPECT_EQ(call("account.json/create/", {{"username", ""}})["stat"].int_value(), 3);
}

TEST_F(ServiceRules, SwitchesNeedTheOperatorsSecretAndAnswerMaintenanceAndForcedUpdate) {
    std::string uid = account("alice");
    // The empty entry sends no secret at all. The others differ in the case of the last letter and
    // by one extra character, so a comparison that ignores case or checks only the beginning would
    // fail here.
    for (const char* wrong : {"", "the operator's own secreT", "the operator's own secret!"}) {
        httplib::Params params{{"maintenance", "1"}};
        if (*wrong) params.emplace("secret", wrong);
        auto refused = mClient->Post("/operator/switch", params);
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->status, 403) << wrong;
        EXPECT_FALSE(mService->maintenance()) << wrong;
    }
    auto sw = mClient->Post("/operator/switch", httplib::Params{{"secret", kOperatorSecret}, {"maintenance", "1"}});
    ASSERT_TRUE(sw);
    EXPECT_EQ(sw->status, 200);
    int status = 0;
    Json r = call("account.json/boot/", {{"uid", token(uid, mNow)}}, &status);
    EXPECT_EQ(status, 503);
    // Even with status 503 the body is JSON with a "QM" object, so a client can read it as it
    // reads other replies.
    EXPECT_TRUE(r["QM"].is_object());
    // One request may set several switches; maintenance has to be off for the boot below to get
    // its normal 200.
    mClient->Post("/operator/switch",
                  httplib::Params{{"secret", kOperatorSecret}, {"maintenance", "0"}, {"force_update", "1"}});
    r = call("account.json/boot/", {{"uid", token(uid, mNow)}}, &status);
    EXPECT_EQ(status, 200);
    // A forced update is told inside the body by status 3, while the HTTP status stays 200.
    EXPECT_EQ(r["QM"]["status"].int_value(), 3);
    EXPECT_EQ(r["QM"]["time"].int_value(), 1800000000);
}

TEST_F(ServiceRules, UploadsAreFreeOncePerIntervalAndOtherwisePaid) {
    std::string alice = account("alice");
    ASSERT_FALSE(chart(alice).empty());
    Json second = call("vazade.json/upload_youtube_vazade/", {{"uid", token(alice, mNow)},
                                                              {"vid", "video2"},
                                                              {"vazade_data", "1,1000,384,0\n"},
                                                              {"vazade_duration", "90"},
                                                              {"vazade_level", "20"},
                                                              {"comment", "again"}});
    EXPECT_EQ(second["stat"].int_value(), 4);
    // The wait runs from the free upload at mNow: one day, or 86400 seconds, later is 1800086400.
    EXPECT_EQ(second["next_free_upload_time"].int_value(), 1800000000 + 86400);
    Json begin = call("account.json/begin_coin_transaction_to_upload/",
                      {{"uid", token(alice, mNow)}, {"pay_amount", "-50"}});
    ASSERT_EQ(begin["stat"].int_value(), 1);
    // The transaction is open, so payment is no obstacle. The byte 0x01 is valid UTF-8, which is
    // why the answer is 88 and not the 3 of a malformed comment.
    Json paid = call("vazade.json/upload_youtube_vazade/", {{"uid", token(alice, mNow)},
                                                            {"vid", "video2"},
                                                            {"vazade_data", "1,1000,384,0\n"},
                                                            {"vazade_duration", "90"},
                                                            {"vazade_level", "20"},
                                                            {"comment", std::string("bad\x01")}});
    EXPECT_EQ(paid["stat"].int_value(), 88);
}

}  // namespace

namespace {

TEST_F(ServiceRules, StaticFilesAreServedFromThePublicFolderOnly) {
    // Paths are judged by their form. With the dots resolved or the double slash joined, three of
    // them would name the very file served in the first case, and they still get 404. A folder is
    // not listed, and a zero byte does not cut the name short.
    struct Case {
        const char* path;
        int status;
    } cases[] = {
        {"/rc/ext2/ad/js/tips.js", 200},
        {"/rc/ext2/ad/js/tips.js%00.html", 404},
        {"/rc/ext2/ad/js/../js/tips.js", 404},
        {"/rc/ext2/ad/js/%2e%2e/js/tips.js", 404},
        {"/rc/ext2/ad/js//tips.js", 404},
        {"/rc/ext2/ad/js/", 404},
    };
    for (const Case& c : cases) {
        auto res = mClient->Get(c.path);
        ASSERT_TRUE(res) << c.path;
        EXPECT_EQ(res->status, c.status) << c.path;
    }
    auto whole = mClient->Get("/rc/ext2/ad/js/tips.js");
    auto part = mClient->Get("/rc/ext2/ad/js/tips.js", httplib::Headers{{"Range", "bytes=2-5"}});
    ASSERT_TRUE(whole && part);
    EXPECT_EQ(part->status, 206);
    // Both ends of a byte range are included: 2-5 covers bytes 2, 3, 4 and 5, hence four
    // characters from offset 2.
    EXPECT_EQ(part->body, whole->body.substr(2, 4));
}

}  // namespace
