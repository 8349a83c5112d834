#pragma once
// Play Games for the game: the player's sign-in (with one listener, the sign-in widget),
// achievements, leaderboards and one saved game, the snapshot "quilmora", holding the plain JSON
// text of the save store so that the player's data follows them to another device.
//
// It drives the client installed with InitServices (the shell's on the phone, the local account
// of the reference service on the desktop). Until one is installed, and while the player is not
// signed in, every call does nothing; the save store's copy and the achievements catch up after
// the next sign-in. Main thread only: the client's answers are moved to the main thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Classes/platform/PlayGamesSdk.h"

class GooglePlayGamesServices {
  public:
    static const char* const SNAPSHOT_NAME;  // "quilmora"

    // Installs the client once (later calls keep the first); it may sign in silently at once.
    static void InitServices(std::unique_ptr<playgames::PlayGamesSdk> sdk);
    // Drops the client (a program's end, a test's); the listener stays.
    static void shutdown();
    static bool IsAuthorized();
    static bool isSignedIn() { return IsAuthorized(); }

    // The player asked to sign in / out: the result goes to the sign-in listener.
    static void beginUserInitiatedSignIn();
    static void signOut();
    // One listener (the sign-in widget), told every finished sign-in or sign-out on the main
    // thread; an empty function removes it.
    static void setSignInListener(std::function<void(bool signedIn)> listener);

    using CloudAchievement = playgames::Achievement;
    static void showAchievements();
    static void unlockAchievement(const std::string& id);
    static void incrementAchievement(const std::string& id, int steps);
    // Brings the cloud's steps of an achievement with steps up to `value` (never down).
    static void setValueAchievement(const std::string& id, int value);
    // Asks for the achievement; once it is unlocked in the cloud, runs the unlock link (the game
    // sends its pending service requests then).
    static void updateAchievements(const std::string& id);
    // Every achievement of the player, with the status of the answer.
    static void FetchAll(const std::function<void(int status, std::vector<CloudAchievement>)>& done);
    // What updateAchievements runs after an unlock. Default: nothing.
    static void setOnAchievementUnlocked(std::function<void()> link);

    static void showLeaderboard(const std::string& id);
    static void submitScore(const std::string& id, std::uint64_t score);

    // The player's pick among their saved games, logged (a developer's look).
    static void showSelectUIOperation();
    // Opens the snapshot; a conflict is resolved first, keeping the version changed last (or the
    // one that is valid), and the snapshot opened again.
    static void open(const std::function<void(const playgames::SnapshotOpen&)>& callback);
    // The snapshot's text, handed to `done` on the main thread; "" when signed out, when there is
    // none or when it cannot be read.
    static void read(const std::function<void(std::string)>& done);
    // Commits `text` as the snapshot's contents (the save store calls it after every write).
    // Saves run one at a time; texts that arrive meanwhile are folded into the newest.
    static void save(const std::string& text);
    // A save is on its way or waiting for one (a program about to end lets it finish); a held
    // save is not.
    static bool savePending();

    // After every sign-in the snapshot may hold another device's data, which a save must not
    // overwrite before the player has seen it: saves are held (the newest kept) until the
    // sign-in widget has read the snapshot and the player's choice is made.
    static bool cloudSavesHeld();
    // The choice is made: the held save goes to the cloud (`sendHeld`), or is dropped (the cloud
    // copy replaced the local data). Refused, and saves stay held until the next sign-in, when
    // no read of the snapshot has succeeded since the sign-in.
    static void releaseCloudSaves(bool sendHeld);

    // Answers of the client the calls wait for (a program or a test lets them arrive).
    static int pendingAnswers();

    // Which version of a conflict open() keeps: true for `conflicting`, false for `snapshot`.
    static bool keepsConflicting(const playgames::Snapshot& snapshot, const playgames::Snapshot& conflicting);
};
