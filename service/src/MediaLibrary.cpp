/*
 * Keeps media items as a database row plus files in the media folder, both named by the item's id.
 * An import checks the source, title, id and format first, then copies the file, makes the picture
 * and inserts the row last, so a listed item already has its file. Removal goes the other way, row
 * first and files after. The class takes no lock itself: callers that share the database between
 * threads must hold their own around these calls.
 */
#include "service/src/MediaLibrary.h"

#include <openssl/rand.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "protocol/TokenCipher.h"
#include "service/src/Database.h"
#include "service/src/MediaProbe.h"

namespace fs = std::filesystem;

namespace service {

namespace {
// Larger files are refused: a song or a clip is far smaller, and a request for a file reads it.
constexpr long kMaxBytes = 256L * 1000 * 1000;
constexpr size_t kMaxTitleBytes = 200;

// fromRow() reads these columns by position, so a change of order here must be made there too.
const char* const kColumns = "id, title, duration_ms, kind, mime, file, thumbnail, bytes, added";

MediaRecord fromRow(const SqlRow& r) {
    MediaRecord m;
    m.id = r.text(0);
    m.title = r.text(1);
    m.durationMs = long(r.integer(2));
    m.kind = r.text(3);
    m.mime = r.text(4);
    m.file = r.text(5);
    m.thumbnail = r.text(6);
    m.bytes = long(r.integer(7));
    m.added = long(r.integer(8));
    return m;
}

bool isTitle(const std::string& s) {
    // The limit counts bytes, not characters. Bytes from 0x80 up pass, so UTF-8 titles are
    // accepted.
    if (s.empty() || s.size() > kMaxTitleBytes) return false;
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7f) return false;
    return true;
}

// Eleven URL-safe characters, as video ids look.
std::string randomId() {
    unsigned char raw[8];
    // The empty string fails isMediaId(), so add() stops with an error when no random bytes can be
    // had.
    if (RAND_bytes(raw, sizeof(raw)) != 1) return "";
    return token::base64UrlEncode(std::string(reinterpret_cast<char*>(raw), sizeof(raw)));
}

long nowSeconds() {
    return long(std::chrono::duration_cast<std::chrono::seconds>(
                    std::chrono::system_clock::now().time_since_epoch())
                    .count());
}
}  // namespace

MediaLibrary::MediaLibrary(Database& db, std::string dataDir)
    : mDb(db), mDataDir(std::move(dataDir)), mDir(mDataDir + "/media") {}

// A table that already exists is left as it is: a column added to this text would not reach older
// databases.
bool MediaLibrary::prepare(Database& db) {
    // `duration` (whole seconds) is what the pages list; `duration_ms` what the player uses.
    return db.run(
        "CREATE TABLE IF NOT EXISTS media ("
        " id TEXT PRIMARY KEY, title TEXT NOT NULL, duration INTEGER NOT NULL, duration_ms INTEGER NOT NULL,"
        " kind TEXT NOT NULL, mime TEXT NOT NULL, file TEXT NOT NULL, thumbnail TEXT NOT NULL,"
        " bytes INTEGER NOT NULL, added INTEGER NOT NULL)");
}

bool MediaLibrary::isMediaId(const std::string& id) {
    // Ids become file names and parts of web addresses. With no dot or slash allowed, an id cannot
    // lead out of the media folder or clash with the suffixes added to it.
    if (id.empty() || id.size() > 64) return false;
    for (unsigned char c : id) {
        const bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' ||
                        c == '_';
        if (!ok) return false;
    }
    return true;
}

std::string MediaLibrary::pathIn(const std::string& dataDir, const std::string& name) {
    return dataDir + "/media/" + name;
}

std::optional<MediaRecord> MediaLibrary::add(const std::string& path, const MediaImport& import,
                                             std::string& error) {
    struct stat info {};
    // stat() follows links, so a link to a regular file is accepted, while folders, pipes and
    // devices are refused.
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        error = "no such file: " + path;
        return std::nullopt;
    }
    if (info.st_size <= 0 || info.st_size > kMaxBytes) {
        error = "the file is empty or larger than 256 MB";
        return std::nullopt;
    }
    MediaRecord m;
    // Without a given title, "/music/My Song.ogg" becomes "My Song". The result goes through the
    // same check as a typed one.
    m.title = import.title.empty() ? fs::path(path).stem().string() : import.title;
    if (!isTitle(m.title)) {
        error = "the title must be 1 to 200 bytes without control characters";
        return std::nullopt;
    }
    m.id = import.id.empty() ? randomId() : import.id;
    if (!isMediaId(m.id)) {
        error = "a media id is 1 to 64 letters, digits, '-' or '_'";
        return std::nullopt;
    }
    // This must come before the copy: the rename below replaces a file of the same name, which
    // would belong to the item already held.
    if (find(m.id)) {
        error = "the library already holds " + m.id;
        return std::nullopt;
    }
    const std::optional<MediaFormat> format = sniffMediaFormat(path);
    if (!format) {
        error = "not a playable media file (Ogg, MP3, WAV, FLAC, WebM or MP4 expected)";
        return std::nullopt;
    }
    std::optional<MediaStreams> streams;
    // A known duration is believed only for the audio formats. A WebM or MP4 is probed regardless,
    // because its first bytes do not tell whether it holds a picture.
    if (import.knownDurationMs > 0 && format->mime.compare(0, 6, "audio/") == 0) {
        streams = MediaStreams{true, false, import.knownDurationMs};
    } else if (!(streams = probeMedia(path, error))) {
        return std::nullopt;
    }
    error.clear();
    m.durationMs = streams->durationMs;
    m.kind = streams->video ? "video" : "audio";
    // A WebM or MP4 holding sound only is served as audio, so the page draws its own picture.
    m.mime = format->mime;
    // "video/webm" becomes "audio/webm"; the file keeps its .webm extension.
    if (!streams->video && m.mime.compare(0, 6, "video/") == 0) m.mime = "audio/" + m.mime.substr(6);
    m.file = m.id + format->extension;
    m.bytes = long(info.st_size);
    m.added = nowSeconds();

    std::error_code ec;
    // The result is not looked at here: if the folder is missing, the copy below fails and reports
    // it.
    fs::create_directories(mDir, ec);
    const std::string target = pathOf(m.file), partial = target + ".part";
    // The copy is written under a ".part" name and renamed within the same folder, so the final
    // name never shows a half-written file. A ".part" left by an interrupted import is
    // overwritten.
    fs::copy_file(path, partial, fs::copy_options::overwrite_existing, ec);
    // The comma runs the rename only after a good copy, then tests the error code that the rename
    // set.
    if (ec || (fs::rename(partial, target, ec), ec)) {
        fs::remove(partial, ec);
        error = "cannot copy the file into " + mDir;
        return std::nullopt;
    }
    // A failed thumbnail does not fail the import. The name stays empty, which the thumbnail route
    // takes as a picture still to be made.
    if (!import.thumbnailLater && makeThumbnail(target, *streams, pathOf(m.id + ".png"))) m.thumbnail = m.id + ".png";
    // Whole seconds are rounded to the nearest: 215499 ms is stored as 215, 215500 ms as 216.
    if (!mDb.run("INSERT INTO media (id, title, duration, duration_ms, kind, mime, file, thumbnail, bytes, added)"
                 " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                 {m.id, m.title, (m.durationMs + 500) / 1000, m.durationMs, m.kind, m.mime, m.file, m.thumbnail,
                  m.bytes, m.added})) {
        fs::remove(target, ec);
        if (!m.thumbnail.empty()) fs::remove(pathOf(m.thumbnail), ec);
        error = "the library cannot store the item";
        return std::nullopt;
    }
    return m;
}

std::vector<MediaRecord> MediaLibrary::list() {
    std::vector<MediaRecord> out;
    // `added` counts whole seconds, so the id settles the order of items imported within the same
    // second.
    for (const SqlRow& r : mDb.query((std::string("SELECT ") + kColumns + " FROM media ORDER BY added, id").c_str()))
        out.push_back(fromRow(r));
    return out;
}

std::optional<MediaRecord> MediaLibrary::find(const std::string& id) {
    // A malformed id is answered as an unknown one, without a query.
    if (!isMediaId(id)) return std::nullopt;
    auto rows = mDb.query((std::string("SELECT ") + kColumns + " FROM media WHERE id = ?").c_str(), {id});
    if (rows.empty()) return std::nullopt;
    return fromRow(rows[0]);
}

bool MediaLibrary::remove(const std::string& id) {
    const std::optional<MediaRecord> m = find(id);
    // The row goes first: if the delete fails, the item keeps its files and stays usable. A file
    // that cannot be removed afterwards does not change the result.
    if (!m || !mDb.run("DELETE FROM media WHERE id = ?", {id})) return false;
    std::error_code ec;
    fs::remove(pathOf(m->file), ec);
    if (!m->thumbnail.empty()) fs::remove(pathOf(m->thumbnail), ec);
    return true;
}

}  // namespace service
