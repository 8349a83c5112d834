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
};
