/*
 * Answers the web requests for the player page, the media files and the thumbnails. The three
 * handlers share one copy of the settings and a lookup that holds the database lock just for the
 * query, so files are read and tools run without it. The page carries the item's id, which leads
 * the player to the file route. The thumbnail route can also write: it makes a picture the import
 * left out and records its name.
 */
#include "service/src/MediaRoutes.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>

#include "engine/json/Json.h"
#include "service/src/Database.h"
#include "service/src/HttpServer.h"
#include "service/src/MediaLibrary.h"
#include "service/src/MediaProbe.h"
#include "service/src/RequestToken.h"

namespace service {

namespace {
// Where the page's settings go in the page's template.
const char* const kConfigMark = "/*QM_PLAYER_CONFIG*/null";

// A file that cannot be read gives "". The callers notice: the page handler by the empty text,
// serveFile() by the size.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// JSON inside a <script> element: no "</script>", comment or line separator can end it early.
std::string scriptSafe(const std::string& json) {
    std::string out;
    for (size_t i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (c == '<') out += "\\u003c";
        else if (c == '>') out += "\\u003e";
        else if (c == '&') out += "\\u0026";
        else if (json.compare(i, 3, "\xe2\x80\xa8") == 0) out += "\\u2028", i += 2;
        else if (json.compare(i, 3, "\xe2\x80\xa9") == 0) out += "\\u2029", i += 2;
        else out += c;
    }
    return out;
}

// Serves a file of the library; the server cuts a Range request's bytes from it (206, or 416 for
// a range past the end). The whole file is read: the library's files are songs and short clips.
void serveFile(http::Response& res, const std::string& path, const std::string& mime) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        res.status = 404;
        return;
    }
    std::string body = readFile(path);
    // A size that differs from stat() means the file could not be read or changed meanwhile; a 404
    // is sent rather than a cut body.
    if (body.size() != size_t(info.st_size)) {
        res.status = 404;
        return;
    }
    res.set_header("Accept-Ranges", "bytes");
    res.set_header("Cache-Control", "public, max-age=3600");
    res.set_content(std::move(body), mime);
}
}  // namespace

// Only the first mark is replaced, and a template without one comes back unchanged. The mark ends
// in `null`, so the template is valid script even before it is filled in.
std::string playerPage(const std::string& templateText, const std::string& configJson) {
    std::string page = templateText;
    const size_t at = page.find(kConfigMark);
    if (at != std::string::npos) page.replace(at, std::strlen(kConfigMark), scriptSafe(configJson));
    return page;
}

void installMediaRoutes(http::Server& server, Database& db, std::mutex& dbMutex, MediaRouteSettings settings) {
    // The handlers outlive this call, so they own the settings together. The database and its
    // mutex are held by reference and must live as long as the server can run the routes.
    auto s = std::make_shared<MediaRouteSettings>(std::move(settings));
    // Returns a copy of the record, which is used after the lock is released. Calling this with
    // dbMutex already held would deadlock, as the mutex is not recursive.
    auto lookup = [&db, &dbMutex, s](const std::string& id) {
        std::lock_guard<std::mutex> lock(dbMutex);
        return MediaLibrary(db, s->dataDir).find(id);
    };

    server.route("GET", "/youtube/open_game_background", [s, lookup](const http::Request& req, http::Response& res) {
        Json::object config{{"error", Json(0)}};
        const std::string id = req.get_param_value("yt_vid");
        const std::optional<std::string> uid = openFreshToken(req.get_param_value("uid"), s->tokenKey, s->now(),
                                                              s->tokenMaxAge, s->tokenMaxAhead);
        std::optional<MediaRecord> media;
        // The token is checked before the library is asked, so a request without a valid one
        // learns nothing about which ids exist. A missing id is a bad request too, since "" is no
        // media id.
        if (!uid || !MediaLibrary::isMediaId(id)) {
            config["error"] = Json(kPlayerErrorBadRequest);
        } else if (!(media = lookup(id))) {
            config["error"] = Json(kPlayerErrorNotFound);
        } else {
            config["id"] = Json(media->id);
            config["title"] = Json(media->title);
            config["kind"] = Json(media->kind);
            config["src"] = Json("/media/file/" + media->id);
            config["durationMs"] = Json(double(media->durationMs));
        }
        // Read anew for every request, so an edited template shows without a restart.
        const std::string templateText = readFile(s->publicDir + "/youtube/player.html");
        if (templateText.empty()) {
            res.status = 500;
            return;
        }
        // The page is always a working page: a refused or unknown video is its error report.
        res.set_header("Cache-Control", "no-store");
        res.set_content(playerPage(templateText, Json(config).dump()), "text/html; charset=utf-8");
    });

    server.routePattern("GET", "/media/file/([A-Za-z0-9_-]{1,64})", [s, lookup](const http::Request& req, http::Response& res) {
        // Group 1 is the id. The file name then comes from the stored row, not from the request.
        const std::optional<MediaRecord> media = lookup(req.matches[1]);
        if (!media) {
            res.status = 404;
            return;
        }
        serveFile(res, MediaLibrary::pathIn(s->dataDir, media->file), media->mime);
    });

    // Thumbnails left for later (the seeded songs') are made on their first request, once; the
    // picture tool runs outside the database lock.
    auto tried = std::make_shared<std::pair<std::mutex, std::set<std::string>>>();
    server.routePattern("GET", "/vi/([A-Za-z0-9_-]{1,64})/default\\.jpg", [s, lookup, tried, &db, &dbMutex](
                                                            const http::Request& req, http::Response& res) {
        std::optional<MediaRecord> media = lookup(req.matches[1]);
        bool first = false;
        if (media && media->thumbnail.empty()) {
            std::lock_guard<std::mutex> lock(tried->first);
            // insert() reports true for just one caller, so simultaneous requests start one tool.
            // The id stays in the set even when the tool fails, and is not tried again until the
            // routes are installed anew. A request arriving during the run does not wait: it gets
            // a 404.
            first = tried->second.insert(media->id).second;
        }
        if (first) {
            // Ids hold no dot, so the partial name cannot be another item's thumbnail. The rename
            // then shows the picture only once it is whole.
            const std::string name = media->id + ".png", partial = MediaLibrary::pathIn(s->dataDir, media->id + ".part.png");
            // Rebuilt from the stored row, which saves a probe; the kind picks a video frame or a
            // sound wave.
            const MediaStreams streams{media->kind == "audio", media->kind == "video", media->durationMs};
            if (makeThumbnail(MediaLibrary::pathIn(s->dataDir, media->file), streams, partial) &&
                std::rename(partial.c_str(), MediaLibrary::pathIn(s->dataDir, name).c_str()) == 0) {
                std::lock_guard<std::mutex> lock(dbMutex);
                // The record in hand changes only if the row did, so a failed update ends in the
                // 404 below.
                if (db.run("UPDATE media SET thumbnail = ? WHERE id = ?", {name, media->id})) media->thumbnail = name;
            } else {
                // Reached when the tool or the rename fails; either may leave a partial file
                // behind.
                std::remove(partial.c_str());
            }
        }
        if (!media || media->thumbnail.empty()) {
            res.status = 404;
            return;
        }
        serveFile(res, MediaLibrary::pathIn(s->dataDir, media->thumbnail),
                  "image/png");
    });
}

}  // namespace service
