// The achievements: each game event advances its records once, unlocks are reported once to the
// service and to Play Games (the desktop's local account with the reference service), the
// records survive a restart, and a sync takes the further side of each achievement.
#include <algorithm>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Classes/data/AchievementsManager.h"
#include "Classes/platform/GooglePlayGamesServices.h"
#include "PlayGamesCloud.h"
#include "data/SaveFixture.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scheduler.h"
#include "protocol/AchievementTable.h"

namespace {
// Maps a table index to the id string that keys the records, the sender's reports and the Play
// Games calls, so the tests can speak of an achievement by number.
std::string id(int key) {
    return protocol::achievementId(std::size_t(key));
}
}  // namespace

// Watches the manager's two outlets apart: `sent` holds what it hands to its sender, while Play
// Games calls travel through the real client to the service and are counted from the service's
// log. A test raises an event on `m`, calls settle() when Play Games is involved, then compares
// local records, `sent` and cloud().
class Achievements : public SaveFixture, protected PlayGamesCloud {
  protected:
    void SetUp() override {
        SaveFixture::SetUp();
        service::ServiceOptions o;
        o.logSink = [this](const std::string& line) {
            // The service calls this sink, not the test, so the count shares a lock with
            // achievementRequests().
            std::lock_guard<std::mutex> hold(mRequestsLock);
            if (line.find("/play_games/achievements/") != std::string::npos) ++mAchievementRequests;
        };
        // An ASSERT inside a helper only leaves the helper; this wrapper makes SetUp stop too when
        // the service can't start.
        ASSERT_NO_FATAL_FAILURE(startService(mDir, o));
        // Must follow startService(): clientSettings() copies the service's address, which is
        // known only once the service has its port.
        startClient(clientSettings(mDir + "play-games-account.json"));
        setSignedIn(true);
        UserData::setUid("player");
        sent.clear();
        replyOK = true;
        // Answers before it returns, so the reply has already reached the record when an event
        // call comes back. `replyOK` is read on each report, so a test can change it midway.
        AchievementsManager::setSender([this](const std::string& achievement, std::function<void(bool)> done) {
            sent.push_back(achievement);
            done(replyOK);
        });
        m = AchievementsManager::getInstance();
        m->installLinks();
        // The manager is reached through getInstance() and may hold records of an earlier test.
        // Clearing them and then settling keeps late answers out of the test body.
        m->deleteSave();
        settle();
    }
    void TearDown() override {
        // The sender captures this fixture, so it goes first; the client and the service end next,
        // before the save fixture beneath them is taken down.
        AchievementsManager::setSender(nullptr);
        stopCloud();
        SaveFixture::TearDown();
    }
    // Runs the main thread until Play Games has answered every call made so far.
    void settle() const {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // The body runs at least once, so work already queued for the main thread is done even
        // when no answer is pending. The deadline keeps an answer that never comes from hanging
        // the test.
        do {
            runMainThread();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        } while ((GooglePlayGamesServices::pendingAnswers() > 0 || GooglePlayGamesServices::savePending()) &&
                 std::chrono::steady_clock::now() < end);
        EXPECT_EQ(GooglePlayGamesServices::pendingAnswers(), 0);
    }
    void setSignedIn(bool signedIn) const {
        if (signedIn) {
            ASSERT_NO_FATAL_FAILURE(signIn());
        } else {
            GooglePlayGamesServices::signOut();
        }
        // Waits out whatever the change of account set off, so that a test's next step starts from
        // a quiet state.
        settle();
    }
    int achievementRequests() {
        std::lock_guard<std::mutex> hold(mRequestsLock);
        return mAchievementRequests;
    }
    std::string status(int key) const { return m->record(key)["status"].string_value(); }
    int value(int key) const { return m->record(key)["value"].int_value(); }
    // The reward flag: set once the sender answered true, and still false after an unlock whose
    // report was refused.
    bool reword(int key) const { return m->record(key)["reword"].bool_value(); }
    // Counts repeats as well, so an achievement reported twice shows as 2 and not merely as
    // present.
    int sentCount(int key) const { return int(std::count(sent.begin(), sent.end(), id(key))); }
    std::vector<GooglePlayGamesServices::CloudAchievement> cloud() const {
        // The first wait lets earlier calls reach the cloud before it is read. The second runs the
        // callback, which writes to the local `all` and so has to happen before this returns.
        // Callers index the list by the same keys as the records.
        settle();
        std::vector<GooglePlayGamesServices::CloudAchievement> all;
        GooglePlayGamesServices::FetchAll([&](int, std::vector<GooglePlayGamesServices::CloudAchievement> a) { all = a; });
        settle();
        return all;
    }
    void runMainThread() const { engine::Director::getInstance()->getScheduler()->runMainThreadQueue(); }

    std::mutex mRequestsLock;
    int mAchievementRequests = 0;
    AchievementsManager* m = nullptr;
    std::vector<std::string> sent;
    bool replyOK = true;
};

TEST_F(Achievements, AFreshTableLocksEveryAchievementAndHidesTheTwoSecretOnes) {
    for (int key = 0; key < 30; ++key) {
        SCOPED_TRACE(key);
        // The comparisons bind tighter than the conditional: keys 28 and 29 expect "hidden", the
        // other 28 keys "lock".
        EXPECT_EQ(status(key), key == 28 || key == 29 ? "hidden" : "lock");
        EXPECT_EQ(value(key), 0);
        EXPECT_EQ(m->record(key)["max"].int_value(), protocol::kAchievements[key].max);
        EXPECT_FALSE(reword(key));
    }
    std::string err;
    const Json text = Json::parse(m->toString(), err);
    ASSERT_TRUE(text.is_object()) << err;
    EXPECT_EQ(text.object_items().size(), 30u);
}

// `unlocked` is the full list for the event: a key missing from it must stay locked and
// unreported.
struct EventCase {
    const char* name;
    std::function<void(AchievementsManager&)> event;
    std::vector<int> unlocked;
};

// The cases mark the edges. A score counts at 468, 1468 and 2468 but a combo only at 468; coins
// count from 999; and a clear counts for the lower ranks too, so rank 7 gives 11, 15 and 19 while
// rank 4 gives none. A login unlocks nothing, as it is just one step of a longer record.
TEST_F(Achievements, EachEventUnlocksItsOwnAchievementsOnly) {
    const EventCase cases[] = {
        {"first", [](AchievementsManager& a) { a.first(); }, {1}},
        {"score 468", [](AchievementsManager& a) { a.score468(468); }, {28}},
        {"score 1468", [](AchievementsManager& a) { a.score468(1468); }, {28}},
        {"score 2468", [](AchievementsManager& a) { a.score468(2468); }, {28}},
        {"score 467", [](AchievementsManager& a) { a.score468(467); }, {}},
        {"combo 468", [](AchievementsManager& a) { a.combo468(468); }, {29}},
        {"combo 1468", [](AchievementsManager& a) { a.combo468(1468); }, {}},
        {"coin 998", [](AchievementsManager& a) { a.coin(998); }, {}},
        {"coin 999", [](AchievementsManager& a) { a.coin(999); }, {26}},
        {"full combo", [](AchievementsManager& a) { a.fullcombo(); }, {27}},
        {"first played", [](AchievementsManager& a) { a.firstPlayed(); }, {25}},
        {"upload", [](AchievementsManager& a) { a.upload(); }, {22}},
        {"login", [](AchievementsManager& a) { a.login(); }, {}},
        {"clear rank 5", [](AchievementsManager& a) { a.clear(5); }, {11}},
        {"clear rank 6", [](AchievementsManager& a) { a.clear(6); }, {11, 15}},
        {"clear rank 7", [](AchievementsManager& a) { a.clear(7); }, {11, 15, 19}},
        {"clear rank 4", [](AchievementsManager& a) { a.clear(4); }, {}},
    };
    for (const EventCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from locked records and an empty list; otherwise clear rank 6 would
        // find key 11 already unlocked by rank 5 and report nothing for it.
        m->deleteSave();
        sent.clear();
        c.event(*m);
        for (int key = 0; key < 30; ++key) {
            const bool expected = std::find(c.unlocked.begin(), c.unlocked.end(), key) != c.unlocked.end();
            EXPECT_EQ(status(key) == "unlock", expected) << "key " << key;
            EXPECT_EQ(sentCount(key), expected ? 1 : 0) << "key " << key;
        }
    }
}

TEST_F(Achievements, ThreeRankSevenResultsCountStepsAndReportEachUnlockOnce) {
    // The first clear unlocks the single-step keys 11, 15 and 19. The next two must not report
    // them again, yet still move the longer records of the same ranks, which end at 3.
    for (int i = 0; i < 3; ++i) m->clear(7);
    for (int key : {11, 15, 19}) {
        EXPECT_EQ(status(key), "unlock");
        EXPECT_EQ(sentCount(key), 1);
        EXPECT_TRUE(reword(key));
    }
    for (int key : {12, 13, 14, 16, 17, 18, 20, 21}) {
        EXPECT_EQ(status(key), "lock") << key;
        EXPECT_EQ(value(key), 3) << key;
    }
    // Play Games has the same steps.
    const auto all = cloud();
    EXPECT_EQ(all[12].steps, 3);
    EXPECT_TRUE(all[19].unlocked);
}

TEST_F(Achievements, IncrementingAnUnlockedRecordChangesAndSendsNothing) {
    m->fullcombo();
    const std::string before = m->toString();
    // Lets the full combo's own request arrive before the count is taken, or it would be blamed on
    // the calls below.
    settle();
    const int requestsBefore = achievementRequests();
    m->increment(id(27), 5, true);
    m->unlock(27, true);
    settle();
    EXPECT_EQ(m->toString(), before);
    EXPECT_EQ(sentCount(27), 1);
    EXPECT_EQ(achievementRequests(), requestsBefore);
}

TEST_F(Achievements, UnlockingTheLastOfTheOthersUnlocksTheMaster) {
    // Key 0 is the master and needs all of 1 to 29. With 1 to 28 done it stays locked until the
    // 468 combo supplies 29.
    for (int key = 1; key <= 28; ++key) m->unlock(key, false);
    EXPECT_EQ(status(0), "lock");
    m->combo468(468);
    EXPECT_EQ(status(0), "unlock");
    EXPECT_EQ(sentCount(0), 1);
}

TEST_F(Achievements, AFailedReportLeavesTheRewardOpen) {
    replyOK = false;
    m->first();
    EXPECT_EQ(status(1), "unlock");
    EXPECT_FALSE(reword(1));
    // Only the game's own ids go to the service.
    m->unlock("CgkIqm0r4e9TEAIQzz", true);
    // The single entry is the report of key 1, which was answered false; the foreign id added
    // none.
    EXPECT_EQ(sent.size(), 1u);
}

TEST_F(Achievements, RecordsSurviveARestartAndADamagedSlotIsMended) {
    m->clear(7);
    m->login();
    // Brings the file up to date first, since the next step reads the records back from it.
    SimpleSave::getInstance()->flush();
    // A restart: the store as the file holds it replaces the one in memory.
    Json::object file = SimpleSave::readSaveFile();
    // Empties the records in memory, so what is found afterwards can only have come from the file.
    m->deleteSave();
    SimpleSave::getInstance()->forceUpdate(Json(file));
    EXPECT_EQ(status(19), "unlock");
    EXPECT_TRUE(reword(19));
    EXPECT_EQ(value(4), 1);

    // A slot from outside with one damaged record, an unknown id and a bad status.
    Json::object slot = SimpleSave::getInstance()->getValue(SimpleSave::ACHIEVEMENTS).object_items();
    slot[id(2)] = "broken";
    slot[id(3)] = Json::object{{"status", "owned"}, {"value", -4}, {"max", 0}};
    slot["not-an-achievement"] = Json::object{{"status", "unlock"}};
    file["1"] = slot;
    SimpleSave::getInstance()->forceUpdate(Json(file));
    EXPECT_EQ(status(2), "lock");
    EXPECT_EQ(status(3), "lock");
    EXPECT_EQ(value(3), 0);
    // A damaged record gets its maximum back from the table, 7 for key 3, and not the 0 it was
    // loaded with.
    EXPECT_EQ(m->record(3)["max"].int_value(), 7);
    EXPECT_EQ(status(19), "unlock");
    std::string err;
    // Back to 30 entries: the unknown id was dropped and the broken ones were replaced, not
    // removed.
    EXPECT_EQ(Json::parse(m->toString(), err).object_items().size(), 30u);
}

TEST_F(Achievements, SyncTakesTheFurtherSideOfEach) {
    // Local: key 3 at 5 of 7, key 26 unlocked. Cloud (another device): key 3 at 2, key 12 at 8
    // of 10, key 27 unlocked.
    setSignedIn(false);
    // Made while signed out, so these steps and the coin unlock exist only locally until the sync.
    for (int i = 0; i < 5; ++i) m->increment(3, true);
    m->coin(1000);
    setSignedIn(true);
    // These calls go past the manager, so the local records know nothing of them, just as if
    // another device had made them.
    GooglePlayGamesServices::setValueAchievement(id(3), 2);
    GooglePlayGamesServices::setValueAchievement(id(12), 8);
    GooglePlayGamesServices::unlockAchievement(id(27));
    settle();
    m->sync();
    settle();
    // The larger value wins in both directions: 5 against 2 keeps the local one, 0 against 8 takes
    // the cloud's. The cloud is then raised to 5 for key 3 as well.
    EXPECT_EQ(value(3), 5);
    EXPECT_EQ(value(12), 8);
    EXPECT_EQ(status(27), "unlock");
    EXPECT_TRUE(reword(27));
    const auto all = cloud();
    EXPECT_EQ(all[3].steps, 5);
    EXPECT_TRUE(all[26].unlocked);
    // A cloud that reached the end unlocks the local record.
    GooglePlayGamesServices::setValueAchievement(id(13), 100);
    settle();
    m->sync();
    settle();
    EXPECT_EQ(status(13), "unlock");
}

TEST_F(Achievements, SignedOutCallsAreDroppedAndSyncWaits) {
    setSignedIn(false);
    m->fullcombo();
    m->sync();
    settle();
    EXPECT_EQ(status(27), "unlock");
    setSignedIn(true);
    // Signing in again does not send what was missed, and the sync asked for while signed out left
    // nothing behind; the cloud learns of the unlock from the next sync.
    EXPECT_FALSE(cloud()[27].unlocked);
    m->sync();
    settle();
    EXPECT_TRUE(cloud()[27].unlocked);
}

TEST_F(Achievements, ACoinBalanceFromTheRecordsReachesTheAchievement) {
    // No event is raised on the manager here: the balance set in UserData has to reach it by
    // itself, and 998 is one short.
    UserData::setCoin(998);
    EXPECT_EQ(status(26), "lock");
    UserData::setCoin(999);
    EXPECT_EQ(status(26), "unlock");
}
