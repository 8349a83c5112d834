#pragma once
// The Google Play Games cloud save: one snapshot, "quilmora", holding the plain JSON text of
// the save store, so that the player's data follows them to another device.
//
// This build has no Play Games client: the snapshot is kept as the file "quilmora.snapshot"
// beside the save file in the writable directory, which is what the desktop and headless
// programs use. The player starts signed in; signing out and in again is kept as state and
// reported to the sign-in listener on the main thread, as the client reports its results.
#include <functional>
#include <string>
#include <vector>

class GooglePlayGamesServices {
  public:
    static const char* const SNAPSHOT_NAME;  // "quilmora"

    // Commits `text` as the snapshot's contents (called by the save store after every write).
    static void save(const std::string& text);
    // Reads the snapshot and hands its text to `done` later, on the main thread (the scheduler's
    // next update); "" when there is none.
    static void read(const std::function<void(std::string)>& done);

    // Where the local snapshot lives.
    static std::string snapshotPath();

    static bool isSignedIn();
    // The player asked to sign in / out: the result goes to the sign-in listener later.
    static void beginUserInitiatedSignIn();
    static void signOut();
    // One listener (the sign-in widget); an empty function removes it.
    static void setSignInListener(std::function<void(bool signedIn)> listener);
    // Stand-in only: the state a test starts from, without telling the listener.
    static void setSignedIn(bool signedIn);

    // One achievement as Play Games holds it: unlocked, and the steps made for one with steps.
    struct CloudAchievement {
        std::string id;
        bool unlocked = false;
        int steps = 0;
        int totalSteps = 0;
    };
    // Achievements. Only the game's own ids are kept; while signed out the calls are dropped, as
    // the client drops them (the next fetch after a sign-in catches up). The stand-in keeps them
    // in "quilmora.achievements" beside the snapshot.
    static void unlockAchievement(const std::string& id);
    // Steps made are raised to at least `steps` (never lowered); reaching the total unlocks.
    static void setValueAchievement(const std::string& id, int steps);
    static void incrementAchievement(const std::string& id, int steps);
    // Every achievement of the game, answered later on the main thread with a status (1 valid,
    // -3 not signed in) and the list (empty unless valid).
    static void FetchAll(const std::function<void(int status, std::vector<CloudAchievement>)>& done);
    static std::string achievementsPath();
};
