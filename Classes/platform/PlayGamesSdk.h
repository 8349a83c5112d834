#pragma once
// What the game asks of a Play Games client: the player's authorization, achievements,
// leaderboards and saved games ("snapshots"). GooglePlayGamesServices drives one of these; the
// phone's build drives the shell's Java client (android/JniPlayGames.h), the desktop the local
// account kept by the reference service (PlayGamesServiceClient.h).
//
// A client may answer on any thread; GooglePlayGamesServices moves every answer to the main
// thread before it acts on it.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace playgames {

// How a request ended, in the client's numbering.
enum Status : int {
    VALID = 1,
    VALID_BUT_STALE = 2,
    ERROR_INTERNAL = -2,
    ERROR_NOT_AUTHORIZED = -3,
    ERROR_TIMEOUT = -5,
    // A snapshot was changed on two devices: the open answers both versions.
    SNAPSHOT_CONFLICT = -100,
};

inline bool isSuccess(int status) {
    return status == VALID || status == VALID_BUT_STALE;
}

enum class AuthOperation { SIGN_IN, SIGN_OUT };

struct Achievement {
    std::string id;
    bool unlocked = false;
    // Steps made and needed; totalSteps is 0 for an achievement of one step.
    int steps = 0;
    int totalSteps = 0;
    bool incremental() const { return totalSteps > 0; }
};

// One version of a saved game, as an open hands it out.
struct Snapshot {
    bool valid = false;
    std::string name;
    // The version the client saw; a commit based on an older one than the stored one conflicts.
    std::string version;
    // Milliseconds since the epoch of the version's last change.
    std::int64_t modifiedMs = 0;
    std::string description;
};

struct SnapshotOpen {
    int status = ERROR_INTERNAL;
    Snapshot snapshot;
    // With SNAPSHOT_CONFLICT: the other version and what names the conflict for its resolution.
    Snapshot conflicting;
    std::string conflictId;
};

class PlayGamesSdk {
  public:
    virtual ~PlayGamesSdk() = default;

    // Where the client reports its authorization: an action started, and how it finished.
    struct AuthListener {
        std::function<void(AuthOperation)> started;
        std::function<void(AuthOperation, int status)> finished;
    };
    // Called once, before anything else; the client may start a silent sign-in right away.
    virtual void start(AuthListener listener) = 0;
    virtual bool isAuthorized() const = 0;
    // The player asked to sign in (the client's own sign-in screen) / out.
    virtual void startAuthorizationUI() = 0;
    virtual void signOut() = 0;

    using Done = std::function<void(int status)>;

    virtual void showAllAchievementsUI(Done done) = 0;
    virtual void unlockAchievement(const std::string& id) = 0;
    virtual void incrementAchievement(const std::string& id, int steps) = 0;
    virtual void fetchAchievement(const std::string& id, std::function<void(int status, Achievement)> done) = 0;
    virtual void fetchAllAchievements(std::function<void(int status, std::vector<Achievement>)> done) = 0;

    virtual void showLeaderboardUI(const std::string& id, Done done) = 0;
    virtual void submitScore(const std::string& id, std::uint64_t score) = 0;

    // Opens the named snapshot, made when missing; a conflict answers SNAPSHOT_CONFLICT.
    virtual void openSnapshot(const std::string& name, std::function<void(SnapshotOpen)> done) = 0;
    // Keeps `chosen` (one of the two versions of the conflict) and answers the snapshot open again.
    virtual void resolveConflict(const std::string& conflictId, const Snapshot& chosen,
                                 std::function<void(SnapshotOpen)> done) = 0;
    virtual void readSnapshot(const Snapshot& snapshot, std::function<void(int status, std::string bytes)> done) = 0;
    // Writes `bytes` as the contents of the opened version, with its new description.
    virtual void commitSnapshot(const Snapshot& snapshot, const std::string& description, const std::string& bytes,
                                Done done) = 0;
    // The client's list of the player's saved games; answers the one the player picked.
    virtual void showSnapshotSelectUI(std::function<void(int status, Snapshot)> done) = 0;
};

}  // namespace playgames
