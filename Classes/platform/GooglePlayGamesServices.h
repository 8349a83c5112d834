#pragma once
// The Google Play Games cloud save: one snapshot, "quilmora", holding the plain JSON text of
// the save store, so that the player's data follows them to another device.
//
// This build has no Play Games client: the snapshot is kept as the file "quilmora.snapshot"
// beside the save file in the writable directory, which is what the desktop and headless
// programs use. The player counts as always signed in.
#include <functional>
#include <string>

class GooglePlayGamesServices {
public:
    static const char* const SNAPSHOT_NAME;  // "quilmora"

    // Commits `text` as the snapshot's contents (called by the save store after every write).
    static void save(const std::string& text);
    // Reads the snapshot and hands its text to `done` on the main thread ("" when there is none).
    // The local snapshot is read at once, so `done` runs before read() returns.
    static void read(const std::function<void(std::string)>& done);

    // Where the local snapshot lives.
    static std::string snapshotPath();
};
