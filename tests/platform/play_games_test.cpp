// Play Games on the desktop: the local account against the reference service on 127.0.0.1 (sign-in,
// achievements, leaderboards, the saved game and its conflicts between two devices), and the pages
// the desktop opens for the client's own screens.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "Classes/app/PageCommands.h"
#include "Classes/online/QMWebAPI.h"
#include "Classes/platform/GooglePlayGamesServices.h"
#include "Classes/platform/PlayGamesServiceClient.h"
#include "Classes/web/URLCommand.h"
#include "PlayGamesCloud.h"
#include "engine/backends/headless/RecordingApplication.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/net/HttpClient.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scheduler.h"
#include "protocol/AchievementTable.h"
#include "protocol/PlayGamesPaths.h"
#include "protocol/TokenCipher.h"
#include "service/src/QuilmoraService.h"

namespace {

using playgames::Snapshot;

// Validity comes before time: an invalid version loses even with 9000 against 1000. Time decides
// only between two valid ones, and the conflicting one has to be strictly later to win.
TEST(PlayGamesConflict, KeepsTheVersionChangedLastOrTheOneThatIsValid) {
    // Sets just the two fields the choice depends on; the others keep their defaults.
    auto version = [](bool valid, std::int64_t modified) {
        Snapshot s;
        s.valid = valid;
        s.modifiedMs = modified;
        return s;
    };
    struct Case {
        Snapshot snapshot, conflicting;
        bool keepsConflicting;
    } cases[] = {
        {version(true, 1000), version(true, 2000), true},
        {version(true, 2000), version(true, 1000), false},
        {version(true, 1000), version(true, 1000), false},  // a tie keeps the stored one
        {version(true, 1000), version(false, 9000), false},
        {version(false, 9000), version(true, 1000), true},
    };
    for (const Case& c : cases) {
        // The flag and the time print without a space, so a failure of the first case reads "11000
        // / 12000".
        EXPECT_EQ(GooglePlayGamesServices::keepsConflicting(c.snapshot, c.conflicting), c.keepsConflicting)
            << c.snapshot.valid << c.snapshot.modifiedMs << " / " << c.conflicting.valid << c.conflicting.modifiedMs;
    }
}

// The service with a clock of the test's, and the game's client on one account.
class PlayGames : public ::testing::Test, protected PlayGamesCloud {
  protected:
    void SetUp() override {
        std::string pattern = ::testing::TempDir() + "qm_play_games_XXXXXX";
        // mkdtemp writes the unique name over the six X's in the string's own buffer, so
        // afterwards pattern names the real directory. A fatal failure here also keeps the test
        // body from running.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        mDir = pattern + "/";
        engine::FileUtils::getInstance().setWritablePath(mDir);
        service::ServiceOptions o;
        // The service asks this function for the time, so a test moves time by assigning mClock,
        // with no waiting.
        o.clock = [this] { return mClock.load(); };
        // A fatal failure inside startService returns only from that function; the macro makes
        // SetUp stop as well.
        ASSERT_NO_FATAL_FAILURE(startService(mDir, o));
        // The recording application is shared by the whole process. Without the reset, URLs opened
        // by an earlier test would count in this one.
        engine::RecordingApplication::shared().reset();
    }
    // The listeners refer to locals of the test body, which are gone by now. They are cleared
    // before the main-thread queue runs its remaining entries, so that none of those calls into
    // them.
    void TearDown() override {
        stopCloud();
        GooglePlayGamesServices::setSignInListener(nullptr);
        GooglePlayGamesServices::setOnAchievementUnlocked(nullptr);
        engine::Director::getInstance()->getScheduler()->runMainThreadQueue();
        // The writable path is global too and must not go on pointing to the directory removed
        // below.
        engine::FileUtils::getInstance().setWritablePath("");
        std::error_code ec;
        // With an error code, a failed removal is ignored instead of throwing out of TearDown.
        std::filesystem::remove_all(mDir, ec);
    }
    // Every call names the same account file, so a client started later, or a second one beside
    // it, uses the same account.
    PlayGamesServiceClient::Settings settings(const std::string& name = "player") const {
        PlayGamesServiceClient::Settings s = clientSettings(mDir + "account.json");
        s.playerName = name;
        return s;
    }
    // The game's client, started; signed in when `signIn`.
    void startGame(bool signIn = true, const std::string& name = "player") {
        // Called again within a test, this plays the next start of the game. With signIn false,
        // whether the player ends up signed in depends on what the account file holds.
        startClient(settings(name));
        if (!signIn) return;
        // The qualification is needed: the parameter signIn hides the inherited function of that
        // name.
        ASSERT_NO_FATAL_FAILURE(PlayGamesCloud::signIn());
        // After a sign-in, saves are held until the cloud copy has been read and decided on.
        // Taking that step here lets a test save directly.
        keepLocalData();
    }
    std::vector<GooglePlayGamesServices::CloudAchievement> cloudAchievements() {
        std::vector<GooglePlayGamesServices::CloudAchievement> all;
        // 0 means no answer yet. A failure status ends the wait too, and is then reported by the
        // comparison with VALID.
        int status = 0;
        // Calls made before are answered before this fetch: the client sends in order.
        GooglePlayGamesServices::FetchAll([&](int s, std::vector<GooglePlayGamesServices::CloudAchievement> a) {
            status = s;
            all = std::move(a);
        });
        EXPECT_TRUE(pumpUntil([&] { return status != 0; }));
        EXPECT_EQ(status, playgames::VALID);
        return all;
    }
    // A page of the service, fetched over HTTP.
    std::string page(const std::string& path, long* status = nullptr) {
        // Works apart from the game's client: the future blocks until the reply is there, without
        // pumping the main-thread queue. The path is relative to mRoot, which ends in a slash, so
        // callers holding a full URL cut mRoot off first.
        engine::CurlHttpClient client;
        std::promise<engine::HttpResponse> reply;
        engine::HttpRequest request;
        request.url = mRoot + path;
        client.send(request, [&](const engine::HttpRequest&, const engine::HttpResponse& r) { reply.set_value(r); });
        engine::HttpResponse r = reply.get_future().get();
        if (status) *status = r.statusCode;
        return r.body;
    }
    // Ends in a slash, so file names are appended directly.
    std::string mDir;
    // In seconds. It is atomic so that the service can read it on another thread while the test
    // changes it.
    std::atomic<double> mClock{1.8e9};
    // Collects over the whole test; clear it before checking what a single step logs.
    engine::LogCapture mLog;
};

TEST_F(PlayGames, SignInMakesTheAccountOnceAndItsSecretAloneSignsInAgain) {
    std::vector<bool> told;
    GooglePlayGamesServices::setSignInListener([&](bool signedIn) { told.push_back(signedIn); });
    startGame();
    ASSERT_TRUE(pumpUntil([&] { return !told.empty(); }));
    EXPECT_EQ(told, std::vector<bool>{true});
    EXPECT_TRUE(std::filesystem::exists(mDir + "account.json"));
    // The file holds the account's secret, so the group must not be able to read it.
    EXPECT_EQ(std::filesystem::status(mDir + "account.json").permissions() & std::filesystem::perms::group_read,
              std::filesystem::perms::none);

    // The next start signs in without asking; after a sign-out it does not.
    startGame(false);
    ASSERT_TRUE(pumpUntil([] { return GooglePlayGamesServices::IsAuthorized(); }));
    GooglePlayGamesServices::signOut();
    // Three entries: the first sign-in, the one at the second start, and the sign-out.
    ASSERT_TRUE(pumpUntil([&] { return told.size() == 3; }));
    EXPECT_FALSE(told.back());
    startGame(false);
    // That nothing happens cannot be waited for. Pumping for 300 ms gives an unwanted sign-in the
    // time to show itself.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    pumpUntil([&] { return std::chrono::steady_clock::now() > until; });
    EXPECT_FALSE(GooglePlayGamesServices::IsAuthorized());

    // Another secret for the same player is refused, and the listener hears it.
    std::string text;
    {
        std::ifstream in(mDir + "account.json");
        std::getline(in, text);
    }
    // 11 is the length of the searched text, so this is the index of the secret's first character.
    // The search depends on the file's exact spacing and on the secret being in its first line,
    // the only one read.
    const std::string::size_type at = text.find("\"secret\": \"") + 11;
    // Changes the character whatever it was: an 'a' becomes 'b', anything else becomes 'a'. The
    // length stays the same.
    text[at] = text[at] == 'a' ? 'b' : 'a';
    // The temporary stream closes at the end of the statement, so the whole text is in the file
    // before the sign-in below.
    std::ofstream(mDir + "account.json") << text;
    told.clear();
    GooglePlayGamesServices::beginUserInitiatedSignIn();
    ASSERT_TRUE(pumpUntil([&] { return !told.empty(); }));
    EXPECT_FALSE(told.back());
    EXPECT_FALSE(GooglePlayGamesServices::IsAuthorized());
}

TEST_F(PlayGames, AchievementsOnlyMoveForwardAndAnUnlockSendsThePendingRequests) {
    startGame();
    int unlockedLinks = 0;
    GooglePlayGamesServices::setOnAchievementUnlocked([&] { ++unlockedLinks; });
    const std::string hundred = protocol::achievementId(7);  // 100 steps
    const std::string once = protocol::achievementId(1);
    GooglePlayGamesServices::setValueAchievement(hundred, 30);
    // Each check is a fetch of its own, repeated until the cloud shows the 30 steps. The list is
    // in the order of the achievement table, so index 7 is the id from achievementId(7).
    pumpUntil([&] { return cloudAchievements()[7].steps == 30; });
    GooglePlayGamesServices::setValueAchievement(hundred, 10);  // never down
    GooglePlayGamesServices::incrementAchievement(hundred, 0);  // nothing
    GooglePlayGamesServices::unlockAchievement("not-an-achievement");
    std::vector<GooglePlayGamesServices::CloudAchievement> all = cloudAchievements();
    ASSERT_EQ(all.size(), protocol::kAchievementCount);
    EXPECT_EQ(all[7].steps, 30);
    EXPECT_EQ(all[7].totalSteps, 100);
    EXPECT_FALSE(all[7].unlocked);
    EXPECT_EQ(unlockedLinks, 0);

    // 30 + 80 would be 110; the total of 100 is what the cloud must show.
    GooglePlayGamesServices::incrementAchievement(hundred, 80);  // capped at the total, unlocked
    GooglePlayGamesServices::unlockAchievement(once);
    // One call for the achievement completed by its steps and one for the direct unlock.
    ASSERT_TRUE(pumpUntil([&] { return unlockedLinks == 2; }));
    all = cloudAchievements();
    EXPECT_EQ(all[7].steps, 100);
    EXPECT_TRUE(all[7].unlocked);
    EXPECT_TRUE(all[1].unlocked);

    // Signed out, the calls are dropped; the next sign-in sees the cloud as it was.
    GooglePlayGamesServices::signOut();
    // Must leave no trace: it is neither sent now nor kept for the sign-in that follows.
    GooglePlayGamesServices::unlockAchievement(protocol::achievementId(2));
    startGame();
    all = cloudAchievements();
    EXPECT_FALSE(all[2].unlocked);
    EXPECT_TRUE(all[1].unlocked);
}

TEST_F(PlayGames, AChangeFromAnotherDeviceInBetweenIsKeptAndTheLaterVersionWins) {
    startGame();
    // The other device (same account) opens the saved game before this one commits.
    PlayGamesServiceClient other(settings());
    other.start({});
    other.startAuthorizationUI();
    ASSERT_TRUE(pumpUntil([&] { return other.isAuthorized(); }));
    struct Case {
        const char* name;
        double otherCommitsAt;  // against this device's commit at 100 s
        const char* wins;
    } cases[] = {
        {"the other device's later change", 200, "from the other device"},
        {"this device's later change", 50, "from this device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared inside the loop, so each case starts with an invalid snapshot and really waits
        // for its own open.
        playgames::SnapshotOpen opened;
        other.openSnapshot("quilmora", [&](playgames::SnapshotOpen r) { opened = r; });
        ASSERT_TRUE(pumpUntil([&] { return opened.snapshot.valid; }));
        // The clock is set before each commit because the modification times decide the winner:
        // this device at 100 s, the other at 200 s (later, it wins) or at 50 s (earlier, it
        // loses).
        mClock = 1.8e9 + 100;
        GooglePlayGamesServices::save("from this device");
        ASSERT_TRUE(pumpUntil([] { return !GooglePlayGamesServices::savePending(); }));
        mClock = 1.8e9 + c.otherCommitsAt;
        int committed = 0;
        // Commits on the snapshot opened before this device saved. Its base is out of date by now,
        // which is what makes the conflict.
        other.commitSnapshot(opened.snapshot, "d", "from the other device", [&](int status) { committed = status; });
        ASSERT_TRUE(pumpUntil([&] { return committed != 0; }));
        EXPECT_EQ(committed, playgames::SNAPSHOT_CONFLICT);
        mLog.clear();
        // Reading the text opens the saved game, and that open finds and resolves the conflict.
        // The log is cleared just before, so the lines checked next come from it.
        EXPECT_EQ(cloudText(), c.wins);
        EXPECT_NE(mLog.text().find("GooglePlayGamesServices::open CONFLICT"), std::string::npos);
        // Must match the logged text letter for letter, spelling included.
        EXPECT_NE(mLog.text().find("patern 1"), std::string::npos);
        // Resolved once: the next open has no conflict, and a save goes in as usual.
        mLog.clear();
        GooglePlayGamesServices::save("after");
        EXPECT_EQ(cloudText(), "after");
        EXPECT_EQ(mLog.text().find("CONFLICT"), std::string::npos);
        mClock = 1.8e9;
    }
}

TEST_F(PlayGames, SavesGoOneAtATimeAndTheNewestTextIsTheLastCommitted) {
    startGame();
    // Nothing is pumped between the calls, so the saves pile up behind the first. Only the last
    // text has to arrive.
    for (int i = 0; i < 20; ++i) GooglePlayGamesServices::save("{\"n\": " + std::to_string(i) + "}");
    EXPECT_EQ(cloudText(), "{\"n\": 19}");
    EXPECT_EQ(mLog.text().find("CONFLICT"), std::string::npos);
    EXPECT_EQ(mLog.text().find("commit failed"), std::string::npos);
    // Japanese text and every byte of JSON punctuation cross unchanged.
    const std::string text = "{\"0\": {\"KEY_UNAME\": \"名前 & <b>=%+\"}}";
    GooglePlayGamesServices::save(text);
    EXPECT_EQ(cloudText(), text);
}

TEST_F(PlayGames, NoServiceAnswersEveryReadWithNothingAndLosesNoLaterSave) {
    startGame();
    mService->stop();
    GooglePlayGamesServices::save("lost while away");
    // A read that fails gives the empty text, the same as a saved game never written.
    EXPECT_EQ(cloudText(), "");
    std::string error;
    ASSERT_TRUE(mService->start(error)) << error;
    // The service may come back on another port, so the root is built anew before the next client
    // starts.
    mRoot = "http://127.0.0.1:" + std::to_string(mService->port()) + "/";
    startGame();
    GooglePlayGamesServices::save("back");
    EXPECT_EQ(cloudText(), "back");
}

TEST_F(PlayGames, AfterASignInSavesWaitUntilTheCloudCopyIsReadAndDecidedOn) {
    startGame();
    GooglePlayGamesServices::save("from the other device");
    ASSERT_EQ(cloudText(), "from the other device");
    struct Case {
        const char* name;
        bool sendHeld;
        const char* cloudAfter;
    } cases[] = {
        {"the local copy kept", true, "from this device"},
        {"the cloud copy kept", false, "from the other device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without keepLocalData, unlike a full startGame, so the hold that follows a sign-in is
        // still in place.
        startGame(false);  // signed in at start, as the account was
        ASSERT_TRUE(pumpUntil([] { return GooglePlayGamesServices::IsAuthorized(); }));
        GooglePlayGamesServices::save("from this device");
        EXPECT_TRUE(GooglePlayGamesServices::cloudSavesHeld());
        // A held save does not count as pending; cloudSavesHeld is what tells of it.
        EXPECT_FALSE(GooglePlayGamesServices::savePending());
        // Nobody has read the cloud copy yet: it may not be decided on.
        GooglePlayGamesServices::releaseCloudSaves(true);
        EXPECT_TRUE(GooglePlayGamesServices::cloudSavesHeld());
        // This read does two things: it shows that nothing was sent, and it makes the decision
        // below possible.
        EXPECT_EQ(cloudText(), "from the other device");
        // True sends the held text, which replaces the cloud copy; false drops it and the cloud
        // stays as it was.
        GooglePlayGamesServices::releaseCloudSaves(c.sendHeld);
        EXPECT_FALSE(GooglePlayGamesServices::cloudSavesHeld());
        EXPECT_EQ(cloudText(), c.cloudAfter);
        // Puts the starting text back for the next case. It goes through because the hold has
        // ended.
        GooglePlayGamesServices::save("from the other device");
        ASSERT_EQ(cloudText(), "from the other device");
    }

    // A save held when the player signs out is dropped; the next sign-in holds its own again.
    startGame(false);
    ASSERT_TRUE(pumpUntil([] { return GooglePlayGamesServices::IsAuthorized(); }));
    GooglePlayGamesServices::save("before the sign-out");
    GooglePlayGamesServices::signOut();
    GooglePlayGamesServices::beginUserInitiatedSignIn();
    ASSERT_TRUE(pumpUntil([] { return GooglePlayGamesServices::IsAuthorized(); }));
    EXPECT_TRUE(GooglePlayGamesServices::cloudSavesHeld());
    // Were the save from before the sign-out still held, this would send it and the cloud text
    // would change.
    keepLocalData();
    EXPECT_EQ(cloudText(), "from the other device");
}

TEST_F(PlayGames, AReadThatFailedKeepsTheSavesHeldUntilOneSucceeds) {
    PlayGamesServiceClient::Settings s = settings();
    // The root is looked up through mRoot, so this same client finds the restarted service.
    // Starting a new client instead would not show that the held save survives.
    s.serviceRoot = [this] { return mRoot; };
    GooglePlayGamesServices::InitServices(std::make_unique<PlayGamesServiceClient>(s));
    GooglePlayGamesServices::beginUserInitiatedSignIn();
    ASSERT_TRUE(pumpUntil([] { return GooglePlayGamesServices::IsAuthorized(); }));
    mService->stop();
    GooglePlayGamesServices::save("made while the service is away");
    EXPECT_EQ(cloudText(), "");
    // The failed read above also gave an empty text, but it does not count as having seen the
    // cloud copy, so the release is refused.
    GooglePlayGamesServices::releaseCloudSaves(true);
    EXPECT_TRUE(GooglePlayGamesServices::cloudSavesHeld());
    EXPECT_NE(mLog.text().find("refused: the cloud copy was not read"), std::string::npos);

    std::string error;
    ASSERT_TRUE(mService->start(error)) << error;
    mRoot = "http://127.0.0.1:" + std::to_string(mService->port()) + "/";
    EXPECT_EQ(cloudText(), "");  // a saved game never written
    // The same call is accepted now: this time the read succeeded, though it found nothing, and
    // the held text is sent.
    GooglePlayGamesServices::releaseCloudSaves(true);
    EXPECT_EQ(cloudText(), "made while the service is away");
}

TEST_F(PlayGames, TheClientsScreensAreTheServicesPages) {
    // A name with markup in it, to check that the pages show it escaped.
    startGame(true, "<b>Ann</b>");
    GooglePlayGamesServices::unlockAchievement(protocol::achievementId(1));
    GooglePlayGamesServices::submitScore("board_1", 1200);
    GooglePlayGamesServices::submitScore("board_1", 900);  // the best stays
    // Called for its wait alone: once the fetch is answered, the unlock and the scores sent before
    // it are in the service.
    cloudAchievements();
    GooglePlayGamesServices::showAchievements();
    GooglePlayGamesServices::showLeaderboard("board_1");
    ASSERT_TRUE(pumpUntil([] { return engine::RecordingApplication::shared().openedURLs().size() == 2; }));
    const std::vector<std::string> opened = engine::RecordingApplication::shared().openedURLs();
    // rfind from position 0 tests for a prefix. What follows the page's path is not compared.
    ASSERT_EQ(opened[0].rfind(mRoot + protocol::kPlayGamesAchievementsPage, 0), 0u);
    EXPECT_EQ(opened[1], mRoot + protocol::kPlayGamesLeaderboardPage + "board_1");

    long status = 0;
    const std::string achievements = page(opened[0].substr(mRoot.size()), &status);
    EXPECT_EQ(status, 200);
    // One achievement unlocked out of 30, beside the escaped name.
    EXPECT_NE(achievements.find("&lt;b&gt;Ann&lt;/b&gt; · 1 / 30"), std::string::npos) << achievements;
    EXPECT_EQ(achievements.find("<b>Ann"), std::string::npos);
    EXPECT_NE(achievements.find("class=\"achievement unlocked\" data-id=\"" + protocol::achievementId(1)),
              std::string::npos);
    EXPECT_NE(achievements.find("シークレット実績"), std::string::npos);  // the hidden ones, still locked
    const std::string board = page(opened[1].substr(mRoot.size()), &status);
    EXPECT_EQ(status, 200);
    // 1200 with its thousands separator: the later 900 did not replace it.
    EXPECT_NE(board.find("&lt;b&gt;Ann&lt;/b&gt;</span><span class=\"score\">1,200"), std::string::npos) << board;
    page(std::string(protocol::kPlayGamesAchievementsPage) + "nobody", &status);
    EXPECT_EQ(status, 404);
}


TEST_F(PlayGames, TheAchievementsCommandOfAPageSignsInFirst) {
    gInstallPageCommands();
    // The directory is new for this test, so there is no account to sign in with at the start.
    startGame(false);
    URLCommand dispatcher;
    const std::string command = "native:" + QMWebAPI::urlEncode(R"({"command": [{"method": "openPlayAchievement"}]})");
    dispatcher.shouldStartLoadWithRequest(nullptr, command);
    ASSERT_TRUE(pumpUntil([] { return GooglePlayGamesServices::IsAuthorized(); }));
    // The first command is used up by the sign-in and opens no page; the same command sent again
    // opens it.
    EXPECT_TRUE(engine::RecordingApplication::shared().openedURLs().empty());
    dispatcher.shouldStartLoadWithRequest(nullptr, command);
    ASSERT_TRUE(pumpUntil([] { return !engine::RecordingApplication::shared().openedURLs().empty(); }));
    EXPECT_EQ(engine::RecordingApplication::shared().openedURLs()[0].rfind(mRoot + protocol::kPlayGamesAchievementsPage, 0),
              0u);
    // The commands are registered globally, so they are taken out again for the tests that follow.
    URLCommand::resetPageCommands();
}

}  // namespace
