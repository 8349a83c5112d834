#pragma once
// The service's media library: the songs and videos charts are played to. Each item is a copy
// of the imported file under DATA_DIR/media/ with an id (the "video id" of charts and of the
// player page), a title, its duration and kind as probed at import, and a thumbnail.
#include <optional>
#include <string>
#include <vector>

namespace service {

class Database;

struct MediaRecord {
    std::string id;
    std::string title;
    long durationMs = 0;
    std::string kind;  // "audio" or "video"
    std::string mime;
    std::string file;       // name under the media folder
    std::string thumbnail;  // name under the media folder, "" when none could be made
    long bytes = 0;
    long added = 0;
};

struct MediaImport {
    std::string title;  // the file's name without extension when empty
    std::string id;     // a fresh random id when empty
    // The duration of an audio file as the caller knows it, trusted instead of a probe (the
    // build's own sample songs carry theirs, so seeding them spawns no tool).
    long knownDurationMs = 0;
    // The thumbnail is made on its first request instead of now.
    bool thumbnailLater = false;
};

class MediaLibrary {
  public:
    MediaLibrary(Database& db, std::string dataDir);

    // Creates the library's table when missing.
    static bool prepare(Database& db);
    // Media ids: letters, digits, '-' and '_', 1 to 64 characters.
    static bool isMediaId(const std::string& id);

    // Copies a playable file into the library; nothing (with `error` set) for a file that is not
    // one of the playable kinds, cannot be probed, or whose id is taken.
    std::optional<MediaRecord> add(const std::string& path, const MediaImport& import, std::string& error);
    std::vector<MediaRecord> list();
    std::optional<MediaRecord> find(const std::string& id);
    // Removes the item and its files; false when there is no such item.
    bool remove(const std::string& id);

    // The full path of a file of the library.
    std::string pathOf(const std::string& name) const { return pathIn(mDataDir, name); }
    static std::string pathIn(const std::string& dataDir, const std::string& name);

  private:
    Database& mDb;
    std::string mDataDir;
    std::string mDir;
};

}  // namespace service
