#pragma once
// What the service serves from its media library: the player page the game's video bridge loads
// ("/youtube/open_game_background?uid=TOKEN&yt_vid=ID"), the media files themselves with byte
// ranges (so the page's media element can seek), and the thumbnails ("/vi/ID/default.jpg").
#include <functional>
#include <mutex>
#include <string>

namespace service {

namespace http {
class Server;
}  // namespace http

class Database;

// Error codes the player page reports, in the numbering of video players: a request the page
// refuses (a stale or forged token, a malformed id), an id the library does not hold, and a file
// the media element cannot play (reported by the page itself).
constexpr int kPlayerErrorBadRequest = 2;
constexpr int kPlayerErrorPlayback = 5;
constexpr int kPlayerErrorNotFound = 100;

struct MediaRouteSettings {
    std::string dataDir;
    std::string publicDir;  // holds youtube/player.html and youtube/player.js
    std::string tokenKey;
    long tokenMaxAge = 300;
    long tokenMaxAhead = 60;
    std::function<long()> now;
};

// Installs the routes; the database is reached under `dbMutex`, files are read outside it.
void installMediaRoutes(http::Server& server, Database& db, std::mutex& dbMutex, MediaRouteSettings settings);

// The player page for a media item (null: the error page with `error`), as served.
std::string playerPage(const std::string& templateText, const std::string& configJson);

}  // namespace service
