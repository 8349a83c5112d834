#include <gtest/gtest.h>
#include <httplib.h>
#include <stdlib.h>

#include <string>

#include "engine/json/Json.h"
#include "protocol/TokenCipher.h"
#include "service/src/QuilmoraService.h"

namespace {

const std::string kKey = "0123456789abcdefghijklmnopqrstuv";

class ServiceRules : public ::testing::Test {
  protected:
    void SetUp() override {
        char dir[] = "/tmp/qm_service_XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        mDir = dir;
        service::ServiceOptions o;
        o.port = 0;
        o.dataDir = mDir;
        o.tokenKey = kKey;
        o.clock = [this] { return mNow; };
        o.logSink = [](const std::string&) {};
        mService = std::make_unique<service::QuilmoraService>(o);
        std::string error;
        ASSERT_TRUE(mService->start(error)) << error;
        mClient = std::make_unique<httplib::Client>("127.0.0.1", mService->port());
    }
    void TearDown() override {
        mService.reset();
        std::string cmd = "rm -rf " + mDir;
        ASSERT_EQ(system(cmd.c_str()), 0);
    }

    Json call(const std::string& path, httplib::Params params, int* status = nullptr) {
        auto res = mClient->Post(("/rc/13/" + path).c_str(), params);
        if (!res) return Json();
        if (status) *status = res->status;
        std::string err;
        return Json::parse(res->body, err);
    }
    std::string token(const std::string& uid, double at) { return token::sealStamped(uid, long(at), kKey); }
    std::string account(const char* name) {
        Json r = call("account.json/create/", {{"username", name}});
        return r["uid"].string_value();
    }
    // A published chart of `owner`, free upload.
    std::string chart(const std::string& owner) {
        Json r = call("vazade.json/upload_youtube_vazade/", {{"uid", token(owner, mNow)},
                                                             {"vid", "video1"},
                                                             {"vazade_data", "1,1000,384,0\n"},
                                                             {"vazade_duration", "90"},
                                                             {"vazade_level", "20"},
                                                             {"comment", "hello"}});
        return r["yid"].string_value();
    }

    double mNow = 1800000000;
    std::string mDir;
    std::unique_ptr<service::QuilmoraService> mService;
    std::unique_ptr<httplib::Client> mClient;
};

TEST_F(ServiceRules, TokensThatAreNotFreshWellFormedAndKnownAreRefusedWithoutData) {
    std::string uid = account("alice");
    ASSERT_FALSE(uid.empty());
    std::string good = token(uid, mNow);
    std::string altered = good;
    altered[5] = altered[5] == 'A' ? 'B' : 'A';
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
    for (const Case& c : cases) {
        Json r = call("account.json/boot/", {{"uid", c.token}});
        EXPECT_EQ(r["stat"].int_value(), c.stat) << c.what;
        if (c.stat != 1) {
            EXPECT_EQ(r["QM"]["coin"].int_value(), -1) << c.what;
            EXPECT_TRUE(r["uname"].is_null()) << c.what;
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
    EXPECT_EQ(commit["QM"]["coin"].int_value(), 90);
    // Resent closes of either kind succeed and move nothing.
    for (const char* path :
         {"account.json/commit_coin_transaction/", "account.json/rollback_coin_transaction/"}) {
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
    EXPECT_EQ(call("account.json/begin_coin_transaction_to_play/",
                   {{"uid", token(alice, mNow)}, {"yid", yid}, {"pay_amount", "-10"}})["stat"]
                  .int_value(),
              6);
}

TEST_F(ServiceRules, APlayThatCostsMoreThanTheBalanceIsRefused) {
    service::ServiceOptions o;
    std::string alice = account("alice"), bob = account("bob");
    std::string yid = chart(alice);
    for (int i = 0; i < 10; ++i) {
        Json b = call("account.json/begin_coin_transaction_to_play/",
                      {{"uid", token(bob, mNow)}, {"yid", yid}, {"pay_amount", "-10"}});
        ASSERT_EQ(b["stat"].int_value(), 1);
        call("account.json/commit_coin_transaction/",
             {{"uid", token(bob, mNow)}, {"transaction_id", b["transaction_id"].string_value()}});
    }
    Json broke = call("account.json/begin_coin_transaction_to_play/",
                      {{"uid", token(bob, mNow)}, {"yid", yid}, {"pay_amount", "-10"}});
    EXPECT_EQ(broke["stat"].int_value(), 4);
    EXPECT_EQ(broke["QM"]["coin"].int_value(), 0);
}

TEST_F(ServiceRules, AResultIsStoredOncePerSerialNumberAndRanked) {
    std::string alice = account("alice"), bob = account("bob");
    std::string yid = chart(alice);
    auto store = [&](const std::string& uid, const char* score, const char* serial) {
        return call("account.json/store_results/", {{"uid", token(uid, mNow)},
                                                    {"yid", yid},
                                                    {"score", score},
                                                    {"rank", "5"},
                                                    {"play_serial_no", serial}});
    };
    EXPECT_EQ(store(alice, "500", "0")["my_ranking"].int_value(), 1);
    Json bobFirst = store(bob, "900", "0");
    EXPECT_TRUE(bobFirst["stored"].bool_value());
    EXPECT_EQ(bobFirst["my_ranking"].int_value(), 1);
    Json resent = store(bob, "900", "0");
    EXPECT_EQ(resent["stat"].int_value(), 1);
    EXPECT_FALSE(resent["stored"].bool_value());
    EXPECT_EQ(store(alice, "400", "1")["my_ranking"].int_value(), 2);
    Json info = call("vazade.json/download_youtube_vazade/", {{"uid", token(alice, mNow)}, {"yid", yid}});
    EXPECT_EQ(info["vazade_info"]["best_score"].int_value(), 500);
    EXPECT_EQ(info["vazade_info"]["high_score"].int_value(), 900);
    EXPECT_EQ(store(bob, "1", "-1")["stat"].int_value(), 3);
}

TEST_F(ServiceRules, OutsideTextIsStoredAsTextNeverAsSql) {
    const char* name = "x'); DROP TABLE accounts; --";
    std::string uid = account(name);
    ASSERT_FALSE(uid.empty());
    Json boot = call("account.json/boot/", {{"uid", token(uid, mNow)}});
    EXPECT_EQ(boot["uname"].string_value(), name);
    EXPECT_EQ(call("account.json/create/", {{"username", ""}})["stat"].int_value(), 3);
}

TEST_F(ServiceRules, SwitchesAnswerMaintenanceAndForcedUpdate) {
    std::string uid = account("alice");
    auto sw = mClient->Post("/operator/switch", httplib::Params{{"maintenance", "1"}});
    ASSERT_TRUE(sw);
    int status = 0;
    Json r = call("account.json/boot/", {{"uid", token(uid, mNow)}}, &status);
    EXPECT_EQ(status, 503);
    EXPECT_TRUE(r["QM"].is_object());
    mClient->Post("/operator/switch", httplib::Params{{"maintenance", "0"}, {"force_update", "1"}});
    r = call("account.json/boot/", {{"uid", token(uid, mNow)}}, &status);
    EXPECT_EQ(status, 200);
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
    EXPECT_EQ(second["next_free_upload_time"].int_value(), 1800000000 + 86400);
    Json begin = call("account.json/begin_coin_transaction_to_upload/",
                      {{"uid", token(alice, mNow)}, {"pay_amount", "-50"}});
    ASSERT_EQ(begin["stat"].int_value(), 1);
    Json paid = call("vazade.json/upload_youtube_vazade/", {{"uid", token(alice, mNow)},
                                                            {"vid", "video2"},
                                                            {"vazade_data", "1,1000,384,0\n"},
                                                            {"vazade_duration", "90"},
                                                            {"vazade_level", "20"},
                                                            {"comment", std::string("bad\x01")}});
    EXPECT_EQ(paid["stat"].int_value(), 88);
}

}  // namespace
