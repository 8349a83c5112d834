#pragma once
// The Play Games stand-in of the desktop: each local account is a player (an id the game makes,
// with a secret of which only a hash is kept) holding its achievements, leaderboard scores and
// saved games. A saved game keeps one version; a commit based on an older version than the
// stored one is kept as the conflict's other version, and the next open answers both until one
// is chosen, as the phone's client does with two devices.
#include <functional>
#include <mutex>

namespace service {

namespace http {
class Server;
}  // namespace http

class Database;

// Installs the calls of protocol/PlayGamesPaths.h; the database is reached under `dbMutex`.
// `nowMs` is the service's clock in milliseconds since the epoch.
void installPlayGamesRoutes(http::Server& server, Database& db, std::mutex& dbMutex, std::function<long long()> nowMs);

}  // namespace service
