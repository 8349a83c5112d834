#pragma once
// Play Games on the desktop: the local account, a player of the reference service's Play Games
// stand-in (protocol/PlayGamesPaths.h), which keeps its achievements, leaderboard scores and
// saved games, so that a second machine signed in to the same account restores the save.
//
// The account is a small file of the desktop user (by default
// $XDG_CONFIG_HOME/quilmora/play-games-account.json): the player's id, a random secret that
// signs it in, and whether it is signed in. The first sign-in makes the file and the player; a
// second machine signs in to the same account with a copy of the file. Signing out keeps the
// account and stops the sign-in at start. The achievements and leaderboards are the service's
// pages, opened in the browser.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Classes/platform/PlayGamesSdk.h"
#include "engine/json/Json.h"

class PlayGamesServiceClient : public playgames::PlayGamesSdk {
  public:
    struct Settings {
        // The service root, ending in "/", read at each call (the game may move to another).
        std::function<std::string()> serviceRoot;
        std::string accountPath = defaultAccountPath();
        // The name a new player shows on the leaderboards.
        std::string playerName = defaultPlayerName();
        // Opens a page of the service. Default: the engine application (the browser).
        std::function<bool(const std::string& url)> openPage;
    };

    explicit PlayGamesServiceClient(Settings settings);
    ~PlayGamesServiceClient() override;

    // $QUILMORA_PLAY_GAMES_ACCOUNT, else play-games-account.json in the user's configuration
    // directory.
    static std::string defaultAccountPath();
    // The login name ($USER), else "player".
    static std::string defaultPlayerName();
    // The player's id of the account file ("" without one).
    std::string playerId() const;

    void start(AuthListener listener) override;
    bool isAuthorized() const override { return mAuthorized; }
    void startAuthorizationUI() override;
    void signOut() override;

    void showAllAchievementsUI(Done done) override;
    void unlockAchievement(const std::string& id) override;
    void incrementAchievement(const std::string& id, int steps) override;
    void fetchAchievement(const std::string& id, std::function<void(int, playgames::Achievement)> done) override;
    void fetchAllAchievements(std::function<void(int, std::vector<playgames::Achievement>)> done) override;

    void showLeaderboardUI(const std::string& id, Done done) override;
    void submitScore(const std::string& id, std::uint64_t score) override;

    void openSnapshot(const std::string& name, std::function<void(playgames::SnapshotOpen)> done) override;
    void resolveConflict(const std::string& conflictId, const playgames::Snapshot& chosen,
                         std::function<void(playgames::SnapshotOpen)> done) override;
    void readSnapshot(const playgames::Snapshot& snapshot, std::function<void(int, std::string)> done) override;
    void commitSnapshot(const playgames::Snapshot& snapshot, const std::string& description, const std::string& bytes,
                        Done done) override;
    void showSnapshotSelectUI(std::function<void(int, playgames::Snapshot)> done) override;

  private:
    struct Account {
        std::string player;
        std::string secret;
        bool signedIn = false;
    };
    using Fields = std::vector<std::pair<std::string, std::string>>;

    // The account file; false when it is missing or damaged.
    bool loadAccount();
    bool storeAccount() const;
    void signIn();
    // One call with the account's credentials; `done` runs on the main thread with the client's
    // status (VALID, ERROR_NOT_AUTHORIZED, ERROR_TIMEOUT for no reply, ...) and the reply.
    void call(const char* path, Fields fields, std::function<void(int status, const Json& reply)> done);
    std::string pageAddress(const std::string& path) const;
    void sendScore(const std::string& board, std::uint64_t score);

    Settings mSettings;
    Account mAccount;
    bool mAuthorized = false;
    AuthListener mAuth;
    // Scores whose submission got no reply, by board: sent again with the next submission. The
    // service keeps a player's best only, so the best of each board is all that waits.
    std::map<std::string, std::uint64_t> mUnsentScores;
    // Cleared when the client goes: answers arriving later are dropped.
    std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);
};
