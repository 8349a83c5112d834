// The client against the reference service over real HTTP on 127.0.0.1.
#include <gtest/gtest.h>

#include "Classes/GameBM/VazadeData.h"
#include "Classes/data/EditData.h"
#include "Classes/data/FlagData.h"
#include "Classes/data/NetWorkData.h"
#include "Classes/data/UserData.h"
#include "Classes/online/OnlineHooks.h"
#include "OnlineFixture.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "protocol/AchievementTable.h"

using namespace online_test;

namespace {

// Drives the client's web API through whole player stories against a service running in the same
// process, then checks what the client stored locally and what the service hands back. Requests
// are gathered on a QMWebAPI batch, sent by submitting it, and answered while frames are pumped on
// the test's own thread. Callbacks write into locals of the test, so a batch has to be waited for
// before those locals are read. NetWorkData carries the state between batches: the transaction id
// and coin, the serial number, and the lists of results and evaluations still to be sent. Stopping
// and starting the service in mid-test plays the part of a lost connection.
class ClientService : public ::testing::Test {
  protected:
    void SetUp() override {
        // The service has to run before resetClient, because port() is 0 until a start has chosen
        // one. The client's save and the service's data share this one folder.
        mService = std::make_unique<ServiceUnderTest>(mDir.path());
        ASSERT_TRUE(mService->start());
        resetClient(mDir.path(), mService->port());
    }
    // Runs before the fixture's members are destroyed, so pooled objects are released while the
    // service and the folder still exist, and none are carried into the next test.
    void TearDown() override { engine::AutoreleasePool::current().drain(); }

    // Makes an account on this device and boots it.
    void signUp(const char* name) {
        QMWebAPI* api = QMWebAPI::create();
        bool created = false;
        api->createAccount(name, [&](int, bool ok) { created = ok; });
        // A fatal assertion in a helper leaves the helper, not the test that called it. If this
        // one fails, the later failures in that test are consequences.
        ASSERT_TRUE(submitAndWait(api));
        ASSERT_TRUE(created);
        ASSERT_TRUE(boot());
    }
    // Returns the outcome instead of asserting it, because a refused boot is the expected result
    // in one test.
    bool boot() {
        QMWebAPI* api = QMWebAPI::create();
        bool ok = false;
        api->bootAccount([&](int, bool success, Json) { ok = success; });
        // The order matters: the callback sets ok during the wait, so ok must be read after
        // submitAndWait has returned.
        return submitAndWait(api) && ok;
    }
    // Publishes a chart (a free upload) from the current account and returns its id.
    std::string publish() {
        QMWebAPI* api = QMWebAPI::create();
        std::string yid;
        // A refusal gives an empty id, which callers check for. The 24 passed here is the level
        // that a download reports back as vazade_level.
        api->upload_vazade("vid01", "1,1000,384,0\n1,2000,200,0\n", 95, 24, "my first chart",
                           [&](int, bool ok, Json reply) { yid = ok ? reply["yid"].string_value() : ""; });
        // Not an ASSERT, because gtest's fatal assertions need a function that returns void.
        EXPECT_TRUE(submitAndWait(api));
        return yid;
    }
    // Switches the device to another fresh account (the service keeps the first one).
    void otherDevice(const char* name) {
        // Emptying the save store is what makes this another device: the first account's uid is
        // gone from the client, while its account and charts stay in the running service.
        resetClient(mDir.path() + "", mService->port());
        signUp(name);
    }
    // Lets `add` put one or more requests on a fresh batch, then submits it and waits for its end.
    // The batch also ends when the service cannot be reached, so passing here says nothing about
    // whether the requests succeeded; tests read that from callbacks or stored state.
    template <class F>
    void one(F add) {
        QMWebAPI* api = QMWebAPI::create();
        add(api);
        ASSERT_TRUE(submitAndWait(api));
    }

    // Declared before mService so that it is destroyed after it: the service is gone before the
    // folder that holds its data.
    TempDir mDir;
    // Tests may stop and start it freely, since the port stays the same and the client needs no
    // new address.
    std::unique_ptr<ServiceUnderTest> mService;
};

TEST_F(ClientService, SignUpAndBootStoreTheAccountCoinsClockAndUploadTerms) {
    signUp("alice");
    EXPECT_FALSE(UserData::getUid().empty());
    EXPECT_FALSE(UserData::getGameID().empty());
    // The 100 coins of a new account are the base of the sums in later tests. Prices are negative
    // amounts that get added: a play at -10 leaves 90, a paid upload at -50 leaves 50.
    EXPECT_EQ(UserData::getCoin(), 100);
    EXPECT_GT(NetWorkData::getServerTime(), 1700000000);
    EXPECT_EQ(EditData::getUploadCoinValue(), -50);
    // Stays 0 until a first upload has been made; the refused-upload test below sees it move.
    EXPECT_EQ(EditData::getUploadFreeTime(), 0);
}

TEST_F(ClientService, AnEmptyUidIsRefusedAndChangesNothing) {
    // No account was made, so the uid is still empty after resetClient. The 7 is a marker that
    // differs from a new account's 100, so a boot that wrote a balance would show.
    UserData::setCoin(7);
    EXPECT_FALSE(boot());
    EXPECT_EQ(UserData::getCoin(), 7);
}

TEST_F(ClientService, PlayOfAPublishedChartSpendsCoinsOnceThroughItsTransaction) {
    signUp("alice");
    std::string yid = publish();
    ASSERT_FALSE(yid.empty());
    otherDevice("bob");

    // The callback receives a bare pointer; the RefPtr holds a reference so the chart can still be
    // read after its batch has ended.
    engine::RefPtr<VazadeData> chart;
    one([&](QMWebAPI* api) { api->download_youtube_vazade(yid, [&](int, VazadeData* v) { chart = v; }); });
    ASSERT_TRUE(chart);
    EXPECT_EQ(chart->vazade_id, yid);
    EXPECT_EQ(chart->composer_name, "alice");
    EXPECT_EQ(chart->vazade_data, "1,1000,384,0\n1,2000,200,0\n");
    EXPECT_EQ(chart->vazade_level, 24);
    EXPECT_EQ(chart->video_id, "vid01");
    EXPECT_EQ(chart->composer_comment, "my first chart");
    EXPECT_EQ(chart->vazade_coin_value, -10);

    int stat = 0;
    one([&](QMWebAPI* api) {
        // The status is 1 when this call opened the transaction and 2 when one was already open.
        // The initial 0 would mean that no answer came.
        api->begin_play(yid, chart->vazade_coin_value, [&](int, bool, int s) { stat = s; });
    });
    ASSERT_EQ(stat, 1);
    std::string id = NetWorkData::getTransactionId();
    EXPECT_FALSE(id.empty());
    EXPECT_EQ(NetWorkData::getTransactionCoin(), -10);

    // A second opening finds the first one: its id comes back, the transaction coin stays.
    NetWorkData::setTransactionCoin(5);
    // The 5 set above is a marker: had this reply written the coin again, it would read -10.
    one([&](QMWebAPI* api) { api->begin_play(yid, -10, [&](int, bool, int s) { stat = s; }); });
    EXPECT_EQ(stat, 2);
    EXPECT_EQ(NetWorkData::getTransactionId(), id);
    EXPECT_EQ(NetWorkData::getTransactionCoin(), 5);

    one([](QMWebAPI* api) { api->commit_coin(); });
    EXPECT_EQ(NetWorkData::getTransactionId(), "");
    // 100 - 10 = 90, although the local transaction coin is 5 at this point. The amount therefore
    // comes from the transaction the service holds, not from the client's copy.
    EXPECT_EQ(UserData::getCoin(), 90);
    // A resent commit moves nothing.
    NetWorkData::setTransactionId(id);
    // Putting the old id back imitates a client that never saw the first reply. The id must be
    // cleared again, or the client would keep closing it, and the balance must stay 90 rather than
    // fall to 80.
    one([](QMWebAPI* api) { api->commit_coin(); });
    EXPECT_EQ(NetWorkData::getTransactionId(), "");
    EXPECT_EQ(UserData::getCoin(), 90);
}

TEST_F(ClientService, AFailedCommitIsKeptAndSettledByTheNextBoot) {
    signUp("alice");
    std::string yid = publish();
    otherDevice("bob");
    // No callback is needed, since the opened transaction is read from NetWorkData.
    one([&](QMWebAPI* api) { api->begin_play(yid, -10, nullptr); });
    std::string id = NetWorkData::getTransactionId();
    ASSERT_FALSE(id.empty());

    mService->stop();
    one([](QMWebAPI* api) { api->commit_coin(); });
    // Keeping the id after a failed commit is what lets a later boot finish the payment.
    EXPECT_EQ(NetWorkData::getTransactionId(), id);

    ASSERT_TRUE(mService->start());
    ASSERT_TRUE(boot());
    // The stored coin is -10, below zero, so the boot commits: 100 - 10 = 90.
    EXPECT_EQ(UserData::getCoin(), 90);
    // The boot does not clear the id; the service answers later closes as done.
    EXPECT_EQ(NetWorkData::getTransactionId(), id);
    // The id is still stored, so this boot closes the same transaction again; a second charge
    // would show as 80.
    ASSERT_TRUE(boot());
    EXPECT_EQ(UserData::getCoin(), 90);
}

TEST_F(ClientService, BootRollsBackAnOpenTransactionWhoseCoinIsNotBelowZero) {
    signUp("alice");
    std::string yid = publish();
    otherDevice("bob");
    one([&](QMWebAPI* api) { api->begin_play(yid, -10, nullptr); });
    // Changes the client's copy alone, while the service still holds the play at -10. With 0
    // stored, the boot gives the transaction up and the balance stays 100.
    NetWorkData::setTransactionCoin(0);
    ASSERT_TRUE(boot());
    EXPECT_EQ(UserData::getCoin(), 100);
    // Rolled back: a new play can open.
    int stat = 0;
    // Were the old transaction still open, the status would be 2.
    one([&](QMWebAPI* api) { api->begin_play(yid, -10, [&](int, bool, int s) { stat = s; }); });
    EXPECT_EQ(stat, 1);
}

TEST_F(ClientService, ResultsCarrySerialNumbersAndAreResentAfterAFailure) {
    signUp("alice");
    std::string yid = publish();
    int ranking = 0;
    one([&](QMWebAPI* api) {
        // Failure writes -9 here and -1 below, values that differ from the expected rank and from
        // each other, so a stale value cannot pass for a new answer.
        api->store_results(yid, 800, 5, [&](int, bool ok, int r) { ranking = ok ? r : -9; });
    });
    EXPECT_EQ(ranking, 1);
    EXPECT_EQ(NetWorkData::getSerialNo(), 1);
    EXPECT_TRUE(NetWorkData::getMissResults().empty());

    // No service: the result waits in the pending list.
    mService->stop();
    one([&](QMWebAPI* api) {
        api->store_results(yid, 900, 6, [&](int, bool ok, int r) { ranking = ok ? r : -1; });
    });
    EXPECT_EQ(ranking, -1);
    ASSERT_EQ(NetWorkData::getMissResults().size(), 1u);
    EXPECT_EQ(NetWorkData::getMissResults()[0]["score"].int_value(), 900);
    // The failed sending has used up number 2 although nothing was stored.
    EXPECT_EQ(NetWorkData::getSerialNo(), 2);

    ASSERT_TRUE(mService->start());
    // The batch has something to send because the list holds one result. With an empty list it
    // would not finish, and the wait would time out.
    one([](QMWebAPI* api) { api->upload_miss_datas(); });
    EXPECT_TRUE(NetWorkData::getMissResults().empty());
    Json info;
    engine::RefPtr<VazadeData> chart;
    one([&](QMWebAPI* api) { api->download_youtube_vazade(yid, [&](int, VazadeData* v) { chart = v; }); });
    ASSERT_TRUE(chart);
    // The best of 800 and 900, which shows that the resent result reached the service.
    EXPECT_EQ(chart->best_score, 900);
}

TEST_F(ClientService, ARefusedResultIsQueuedAndResentUnderANewSerialNumber) {
    signUp("alice");
    one([](QMWebAPI* api) { api->store_results("nochart", 100, 3, nullptr); });
    auto pending = NetWorkData::getMissResults();
    ASSERT_EQ(pending.size(), 1u);
    // A refused result loses its number in the pending list, so the resend has to take a fresh
    // one.
    EXPECT_TRUE(pending[0]["play_serial_no"].is_null());
    one([](QMWebAPI* api) { api->upload_miss_datas(); });
    EXPECT_EQ(NetWorkData::getSerialNo(), 2);
    // The resend is refused too, since the chart still does not exist. The entry is kept once, not
    // added a second time.
    EXPECT_EQ(NetWorkData::getMissResults().size(), 1u);
}

TEST_F(ClientService, AResultUnderANumberAnotherDeviceUsedIsStoredUnderANewOne) {
    signUp("alice");
    std::string yid = publish();
    one([&](QMWebAPI* api) { api->store_results(yid, 800, 5, nullptr); });
    // A second device restored from an older cloud save counts from 0 again.
    NetWorkData::setSerialNo(0);
    int ranking = 0;
    one([&](QMWebAPI* api) {
        // Counting from 0, this result goes out as number 1, which already belongs to the 800. The
        // number is the same but the content differs, so it must be stored under 2 instead of
        // being taken for a repeat.
        api->store_results(yid, 900, 6, [&](int, bool ok, int r) { ranking = ok ? r : -1; });
    });
    // The answer is waited for separately, because the sending under the new number may end after
    // the batch that started it.
    ASSERT_TRUE(pumpUntil([&] { return ranking != 0; }));
    EXPECT_EQ(ranking, 1);
    EXPECT_TRUE(NetWorkData::getMissResults().empty());
    EXPECT_EQ(NetWorkData::getSerialNo(), 2);
    // The same result sent again under its first number is a repeat: stored once.
    NetWorkData::setSerialNo(0);
    bool repeated = false;
    // Number 1 again, this time with the content already stored under it, so the service accepts
    // it as done.
    one([&](QMWebAPI* api) { api->store_results(yid, 800, 5, [&](int, bool ok, int) { repeated = ok; }); });
    EXPECT_TRUE(repeated);
    engine::RefPtr<VazadeData> chart;
    one([&](QMWebAPI* api) { api->download_youtube_vazade(yid, [&](int, VazadeData* v) { chart = v; }); });
    ASSERT_TRUE(chart);
    EXPECT_EQ(chart->best_score, 900);
}

TEST_F(ClientService, AChartOfTwentyThousandRowsTravelsWhole) {
    signUp("alice");
    std::string text;
    for (int row = 0; row < 20000; ++row) {
        // Taps, flicks and long rows across the field, 30 ms apart.
        text += std::to_string(1 + row % 3) + "," + std::to_string(1000 + row * 30) + "," +
                std::to_string(row * 37 % 768) + "," + std::to_string(row % 3 == 2 ? 1234567890123LL : row % 5) +
                "\n";
    }
    // Guards the test itself: if the rows are ever made shorter, it fails here instead of quietly
    // checking a small upload.
    ASSERT_GT(QMWebAPI::urlEncode(text).size(), 400000u);
    std::string yid;
    one([&](QMWebAPI* api) {
        api->upload_vazade("vid20k", text, 600, 40, "long",
                           [&](int, bool ok, Json reply) { yid = ok ? reply["yid"].string_value() : ""; });
    });
    ASSERT_FALSE(yid.empty());
    engine::RefPtr<VazadeData> chart;
    one([&](QMWebAPI* api) { api->download_youtube_vazade(yid, [&](int, VazadeData* v) { chart = v; }); });
    ASSERT_TRUE(chart);
    // Compared inside EXPECT_TRUE so that a failure does not print both long texts, as EXPECT_EQ
    // would.
    EXPECT_TRUE(chart->vazade_data == text) << "the chart came back changed";
}

TEST_F(ClientService, AFailedEvaluationIsQueuedAndResent) {
    signUp("alice");
    std::string yid = publish();
    mService->stop();
    one([&](QMWebAPI* api) { api->evaluation_regist(yid, 4); });
    ASSERT_EQ(NetWorkData::getMissEvaluation().size(), 1u);
    // The key must be spelled exactly as the client writes it to its save; another spelling would
    // read as 0.
    EXPECT_EQ(NetWorkData::getMissEvaluation()[0]["evalution_point"].int_value(), 4);
    ASSERT_TRUE(mService->start());
    one([](QMWebAPI* api) { api->upload_miss_datas(); });
    EXPECT_TRUE(NetWorkData::getMissEvaluation().empty());
    engine::RefPtr<VazadeData> chart;
    one([&](QMWebAPI* api) { api->download_youtube_vazade(yid, [&](int, VazadeData* v) { chart = v; }); });
    ASSERT_TRUE(chart);
    // Read back from the service, so the emptied list means delivered and not merely dropped.
    EXPECT_EQ(chart->my_evaluation_point, 4);
}

// An evaluation is on the pending list from before it is sent until the service confirmed it, and
// a newer evaluation of the same chart replaces the pending one, so the resend cannot overwrite
// the player's last word.
TEST_F(ClientService, AnEvaluationIsListedUntilConfirmedAndTheNewestOfAChartWins) {
    signUp("alice");
    std::string yid = publish();
    mService->stop();
    one([&](QMWebAPI* api) { api->evaluation_regist(yid, 2); });
    // Built by hand instead of through one(), so the list can be examined between adding the
    // request and submitting it.
    QMWebAPI* api = QMWebAPI::create();
    api->evaluation_regist(yid, 5);
    ASSERT_EQ(NetWorkData::getMissEvaluation().size(), 1u) << "listed before the request leaves";
    EXPECT_EQ(NetWorkData::getMissEvaluation()[0]["evalution_point"].int_value(), 5);
    ASSERT_TRUE(submitAndWait(api));
    // The failed sending must leave the entry in place, neither removing it nor listing it twice.
    ASSERT_EQ(NetWorkData::getMissEvaluation().size(), 1u);

    ASSERT_TRUE(mService->start());
    api = QMWebAPI::create();
    api->upload_miss_datas();
    // Removing the entry before the reply would lose the evaluation if the client ended in
    // between.
    ASSERT_EQ(NetWorkData::getMissEvaluation().size(), 1u) << "kept while the resend is on its way";
    ASSERT_TRUE(submitAndWait(api));
    EXPECT_TRUE(NetWorkData::getMissEvaluation().empty());
    engine::RefPtr<VazadeData> chart;
    one([&](QMWebAPI* a) { a->download_youtube_vazade(yid, [&](int, VazadeData* v) { chart = v; }); });
    ASSERT_TRUE(chart);
    EXPECT_EQ(chart->my_evaluation_point, 5);
}

TEST_F(ClientService, ARefusedUploadStillUpdatesTheFreeUploadTime) {
    signUp("alice");
    ASSERT_FALSE(publish().empty());
    double freeTime = EditData::getUploadFreeTime();
    EXPECT_GT(freeTime, 1700000000);
    // Wipes the client's copy, so the value compared below can only have come with the refusal.
    EditData::setUploadFreeTime(0);
    // Starts as true so that a callback that never ran cannot look like a refusal.
    bool ok = true;
    one([&](QMWebAPI* api) {
        api->upload_vazade("vid02", "1,1000,384,0\n", 30, 10, "second",
                           [&](int, bool success, Json) { ok = success; });
    });
    EXPECT_FALSE(ok);
    // Exactly the earlier time: a refused attempt does not push the next free upload further away.
    EXPECT_EQ(EditData::getUploadFreeTime(), freeTime);

    // Paid: the upload transaction opens, the upload goes through, the commit takes the price.
    bool opened = false;
    // The transaction must be open before the upload is sent. The upload below has the same
    // arguments as the refused one; the open transaction makes the difference.
    one([&](QMWebAPI* api) {
        api->bigin_upload(EditData::getUploadCoinValue(), [&](int, bool s) { opened = s; });
    });
    ASSERT_TRUE(opened);
    one([&](QMWebAPI* api) {
        api->upload_vazade("vid02", "1,1000,384,0\n", 30, 10, "second",
                           [&](int, bool success, Json) { ok = success; });
    });
    EXPECT_TRUE(ok);
    one([](QMWebAPI* api) { api->commit_coin(); });
    // 100 - 50 = 50: the first upload was free and the refused one cost nothing.
    EXPECT_EQ(UserData::getCoin(), 50);
}

TEST_F(ClientService, PresentsSetTheirOwnIncentiveTimeAndTheFlags) {
    signUp("alice");
    bool granted = false;
    one([&](QMWebAPI* api) { api->setPresent(PRESENT_SNS, [&](bool ok) { granted = ok; }); });
    EXPECT_TRUE(granted);
    EXPECT_TRUE(FlagData::getPresent());
    EXPECT_TRUE(FlagData::getNotification());
    // The SNS present starts its own waiting time and leaves the AD present available.
    EXPECT_FALSE(FlagData::isSNSIncentiveEnabled());
    EXPECT_TRUE(FlagData::isADIncentiveEnabled());
    EXPECT_EQ(UserData::getCoin(), 110);
    // granted is still true from the first call, so the false below proves that this callback ran
    // and reported a refusal. The 110 above is 100 plus a present of 10.
    one([&](QMWebAPI* api) { api->setPresent(PRESENT_SNS, [&](bool ok) { granted = ok; }); });
    EXPECT_FALSE(granted);
}

TEST_F(ClientService, BadgesFollowTheServiceFlags) {
    signUp("alice");
    bool stored = false;
    one([&](QMWebAPI* api) {
        // Both requests travel in one batch, and the flags are read after the whole batch has
        // ended.
        api->achievement_store(protocol::achievementId(1), [&](int, bool ok) { stored = ok; });
        api->new_badge();
    });
    EXPECT_TRUE(stored);
    EXPECT_TRUE(FlagData::getNotification());
    EXPECT_TRUE(FlagData::getPresent());
    EXPECT_FALSE(FlagData::getNews());
    // Storing the achievement brought 10 coins to the starting 100.
    EXPECT_EQ(UserData::getCoin(), 110);
}

TEST_F(ClientService, TipsComeFromTheServiceFiles) {
    Json tips;
    bool got = false;
    // A static call without a batch, so there is no done callback to wait for and a flag ends the
    // wait. It needs no account either: this test never signs up.
    QMWebAPI::getTips([&](Json t) {
        tips = t;
        got = true;
    });
    ASSERT_TRUE(pumpUntil([&] { return got; }));
    EXPECT_GT(tips["jp"].array_items().size(), 0u);
    EXPECT_GT(tips["en"].array_items().size(), 0u);
}

TEST_F(ClientService, MaintenanceAndForcedUpdateTakeOverFromTheService) {
    // Signing up comes before the switches are set, because its boot has to succeed.
    signUp("alice");
    struct Case {
        bool forceUpdate, maintenance;
        const char* screen;
    } cases[] = {{true, false, "forceUpdate"}, {false, true, "maintenance"}};
    for (const Case& c : cases) {
        // The screen of the previous case still holds its lock category; without freeing it, the
        // second case could not show its own.
        resetScreen();
        mService->service().setForceUpdate(c.forceUpdate);
        // Both switches are set in each case, so the forced update of the first is off again when
        // maintenance is tested.
        mService->service().setMaintenance(c.maintenance);
        bool called = false, finished = false;
        QMWebAPI* api = QMWebAPI::create();
        api->bootAccount([&](int, bool, Json) { called = true; });
        // Submitted directly, because submitAndWait would wait for a done callback that is
        // expected not to come.
        api->submit([&](bool) { finished = true; });
        EXPECT_TRUE(pumpUntil([&] { return shownTakeover() == c.screen; })) << c.screen;
        // When the service takes over the screen, neither the request's callback nor the batch's
        // runs, so code waiting on a reply does not go on behind the blocking screen.
        EXPECT_FALSE(called);
        EXPECT_FALSE(finished);
    }
}

}  // namespace
