#pragma once
// Play Games on the phone: the shell's Java client (class GooglePlayGamesServices under the
// shell's package) behind the game's client interface. Calls go through JniCall (class looked up
// on every call, zero value when missing); a call that answers later carries a request number,
// and the Java side answers through nativeOnResult with the number, a status and the answer as
// JSON text. Authorization is reported through nativeOnAuthActionStarted / Finished.
#include <functional>
#include <map>
#include <string>

#include "Classes/platform/PlayGamesSdk.h"
#include "engine/json/Json.h"

namespace qmjni {

class JniPlayGames : public playgames::PlayGamesSdk {
  public:
    ~JniPlayGames() override;
    // The client the Java side's answers reach (the one made by nativeInitGPGS).
    static JniPlayGames* current();

    void start(AuthListener listener) override;
    bool isAuthorized() const override;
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

    // From the Java side, on the main thread.
    void authStarted(int operation);
    void authFinished(int operation, int status);
    void answered(int request, int status, const std::string& json);
    // The activity's lifecycle: a start after a stop signs in again without asking when the player
    // was signed in (the client drops its connection while the activity is stopped).
    void activityEvent(const std::string& event);

  private:
    using Answer = std::function<void(int status, const Json& answer)>;
    // A new request number, with what its answer does.
    int expect(Answer answer);

    AuthListener mAuth;
    std::map<int, Answer> mWaiting;
    int mNextRequest = 1;
    bool mWasAuthorized = false;
};

}  // namespace qmjni
