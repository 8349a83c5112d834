/*
 * Answers POST calls for sign-in, achievements, scores and saved games out of the database, with
 * JSON replies. installPlayGamesRoutes ties each path to a handler; a request becomes a PlayCall
 * that is authenticated where its route asks for it, then passed to the handler under the database
 * mutex. Handlers report their outcome in the reply's "stat" field and return early on failure.
 * Those that decide on rows they have read and then write do both within one WriteTransaction, and
 * report success once the write is committed.
 */
#include "service/src/PlayGamesRoutes.h"

#include <openssl/crypto.h>
#include <openssl/sha.h>

#include <algorithm>
#include <cctype>

#include "engine/json/Json.h"
#include "protocol/AchievementTable.h"
#include "protocol/PlayGamesPaths.h"
#include "protocol/ServiceStatus.h"
#include "service/src/Database.h"
#include "service/src/HttpServer.h"

namespace service {

namespace {
using namespace protocol;

// The largest saved game taken (the request body itself is capped by the server).
constexpr size_t kMaxSnapshotBytes = 1536u << 10;
// Up to 2^53 (9007199254740992) a double holds every whole number exactly, so a score within this
// bound survives being carried as one.
constexpr long long kMaxScore = 1LL << 53;

// One call being answered.
struct PlayCall {
    const http::Request& req;
    Database& db;
    long long nowMs;
    std::string player;
    Json::object reply;

    std::string text(const char* name) const { return req.get_param_value(name); }
    // Takes decimal digits alone, so a sign, a space or an empty value is refused. Eighteen digits
    // reach at most 999999999999999999, which fits a long long, so the sum cannot overflow. `out`
    // changes on success only.
    bool number(const char* name, long long& out) const {
        const std::string v = text(name);
        if (v.empty() || v.size() > 18) return false;
        long long n = 0;
        for (char c : v) {
            if (c < '0' || c > '9') return false;
            n = n * 10 + (c - '0');
        }
        out = n;
        return true;
    }
    void stat(int code) { reply["stat"] = Json(code); }
};

bool isId(const std::string& s) {
    if (s.empty() || s.size() > 64) return false;
    return std::all_of(s.begin(), s.end(), [](unsigned char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '_';
    });
}

// Between 32 and 128 hex digits in either case. The text is hashed as it was sent, so the same
// digits in another case are a different secret.
bool isSecret(const std::string& s) {
    return s.size() >= 32 && s.size() <= 128 &&
           std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isxdigit(c) != 0; });
}

// SHA-256 as 64 lowercase hex characters: byte 0x3F becomes "3f". Stored hashes are compared as
// text, so another form would no longer match them.
std::string hashOf(const std::string& secret) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(secret.data()), secret.size(), digest);
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned char c : digest) {
        out += hex[c >> 4];
        out += hex[c & 15];
    }
    return out;
}

// The sizes are compared first because CRYPTO_memcmp reads the same count from both sides; its
// running time does not depend on where the contents differ.
bool sameHash(const std::string& a, const std::string& b) {
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

// A display name: kept within 64 bytes, without control characters; empty becomes "player".
std::string displayName(const std::string& name) {
    std::string out;
    // The cut counts bytes and can split a multi-byte character, which is why the UTF-8 check
    // comes after it; text that fails is replaced as a whole.
    for (unsigned char c : name.substr(0, 64)) out += c < 0x20 || c == 0x7F ? ' ' : char(c);
    if (!http::isValidUtf8(out)) out = "player";
    return out.empty() ? "player" : out;
}

// The caller's player, when its id and secret match a stored player.
bool authenticate(PlayCall& c) {
    // Malformed input is turned away before the database is asked. An unknown player and a wrong
    // secret give the same false, and c.player is set only once the hash matches.
    const std::string player = c.text("player");
    const std::string secret = c.text("secret");
    if (!isId(player) || !isSecret(secret)) return false;
    auto rows = c.db.query("SELECT secret_hash FROM play_games_players WHERE player = ?", {player});
    if (rows.empty() || !sameHash(rows[0].text(0), hashOf(secret))) return false;
    c.player = player;
    return true;
}

// Runs without authenticate, since on a first sign-in there is no row to match, and so checks both
// values itself.
void signIn(PlayCall& c) {
    const std::string player = c.text("player");
    const std::string secret = c.text("secret");
    if (!isId(player) || !isSecret(secret)) return c.stat(STAT_BAD_PARAMETER);
    WriteTransaction tx(c.db);
    if (!tx.ok()) return c.stat(STAT_FAILED);
    auto rows = c.db.query("SELECT secret_hash, name FROM play_games_players WHERE player = ?", {player});
    std::string name = displayName(c.text("name"));
    if (rows.empty()) {
        // A player's first sign-in makes it; from then on only its secret signs in.
        if (!c.db.run("INSERT INTO play_games_players (player, secret_hash, name, created) VALUES (?, ?, ?, ?)",
                      {player, hashOf(secret), name, c.nowMs}) ||
            !tx.commit())
            return c.stat(STAT_FAILED);
    } else if (!sameHash(rows[0].text(0), hashOf(secret))) {
        return c.stat(STAT_NOT_SIGNED_IN);
    } else {
        // A returning player keeps the stored name, whatever name the request carries; nothing was
        // written on this path, so there is nothing to commit.
        name = rows[0].text(1);
    }
    c.stat(STAT_OK);
    c.reply["name"] = Json(name);
}

Json achievementJson(std::size_t key, long long steps, bool unlocked) {
    const int total = kAchievements[key].max;
    return Json::object{{"id", Json(achievementId(key))},
                        {"unlocked", Json(unlocked)},
                        {"steps", Json(static_cast<int>(steps))},
                        {"total_steps", Json(total)}};
}

// Walks the game's table rather than the stored rows, so an achievement the player never touched
// is listed too, with 0 steps and locked.
void fetchAchievements(PlayCall& c) {
    const std::string only = c.text("id");
    const int onlyKey = only.empty() ? -1 : achievementKey(only);
    if (!only.empty() && onlyKey < 0) return c.stat(STAT_NOT_FOUND);
    auto rows = c.db.query("SELECT achievement_id, steps, unlocked FROM play_games_achievements WHERE player = ?",
                           {c.player});
    Json::array list;
    for (std::size_t key = 0; key < kAchievementCount; ++key) {
        if (onlyKey >= 0 && key != std::size_t(onlyKey)) continue;
        long long steps = 0;
        bool unlocked = false;
        for (const SqlRow& r : rows) {
            if (r.text(0) != achievementId(key)) continue;
            steps = r.integer(1);
            unlocked = r.integer(2) != 0;
        }
        list.push_back(achievementJson(key, steps, unlocked));
    }
    c.stat(STAT_OK);
    c.reply["achievements"] = Json(list);
}

// Unlocks, or adds steps to, one of the game's achievements; reaching the total unlocks.
void changeAchievement(PlayCall& c, bool unlock) {
    const int key = achievementKey(c.text("id"));
    if (key < 0) return c.stat(STAT_NOT_FOUND);
    const int total = kAchievements[key].max;
    long long add = 0;
    // Unlocking needs no step count. An increment must be 1 to 1000000 and is refused for an
    // achievement without a positive total, as there would be nothing to count towards.
    if (!unlock && (!c.number("steps", add) || add <= 0 || add > 1000000 || total <= 0))
        return c.stat(STAT_BAD_PARAMETER);
    WriteTransaction tx(c.db);
    if (!tx.ok()) return c.stat(STAT_FAILED);
    auto rows = c.db.query("SELECT steps, unlocked FROM play_games_achievements WHERE player = ? AND achievement_id = ?",
                           {c.player, c.text("id")});
    long long steps = rows.empty() ? 0 : rows[0].integer(0);
    bool unlocked = !rows.empty() && rows[0].integer(1) != 0;
    if (unlock) {
        unlocked = true;
        steps = std::max(0, total);
    } else if (!unlocked) {
        // Steps stop at the total: 95 of 100 plus 10 gives 100 and unlocks. An achievement already
        // unlocked skips this branch and is written back unchanged.
        steps = std::min<long long>(total, steps + add);
        unlocked = steps >= total;
    }
    if (!c.db.run("INSERT INTO play_games_achievements (player, achievement_id, steps, unlocked) VALUES (?, ?, ?, ?)"
                  " ON CONFLICT (player, achievement_id) DO UPDATE SET steps = excluded.steps,"
                  " unlocked = excluded.unlocked",
                  {c.player, c.text("id"), steps, unlocked ? 1 : 0}) ||
        !tx.commit())
        return c.stat(STAT_FAILED);
    c.stat(STAT_OK);
    c.reply["achievement"] = achievementJson(std::size_t(key), steps, unlocked);
}

// Needs no transaction of its own: one statement compares and writes. With 500 stored, a 400 or
// another 500 leaves the row and its submission time alone.
void submitScore(PlayCall& c) {
    const std::string board = c.text("leaderboard");
    long long score = 0;
    if (!isId(board) || !c.number("score", score) || score > kMaxScore) return c.stat(STAT_BAD_PARAMETER);
    // A player's entry is their best score.
    if (!c.db.run("INSERT INTO play_games_scores (leaderboard, player, score, submitted) VALUES (?, ?, ?, ?)"
                  " ON CONFLICT (leaderboard, player) DO UPDATE SET score = excluded.score,"
                  " submitted = excluded.submitted WHERE excluded.score > play_games_scores.score",
                  {board, c.player, score, c.nowMs}))
        return c.stat(STAT_FAILED);
    c.stat(STAT_OK);
}

// The stored versions of a saved game: slot 0 the snapshot, slot 1 a conflicting commit.
struct Version {
    bool exists = false;
    long long version = 0;
    long long modified = 0;
    std::string description;
};

// Leaves the contents out of the query, since the callers need only the version's details and a
// saved game can be large; readSnapshot fetches them.
Version versionOf(PlayCall& c, const std::string& name, int slot) {
    auto rows = c.db.query(
        "SELECT version, modified, description FROM play_games_snapshots WHERE player = ? AND name = ? AND slot = ?",
        {c.player, name, slot});
    Version v;
    if (rows.empty()) return v;
    v.exists = true;
    v.version = rows[0].integer(0);
    v.modified = rows[0].integer(1);
    v.description = rows[0].text(2);
    return v;
}

Json versionJson(const Version& v) {
    return Json::object{{"version", Json(std::to_string(v.version))},
                        {"modified_ms", Json(static_cast<double>(v.modified))},
                        {"description", Json(v.description)}};
}

// Replaces whatever the slot held, contents included. It neither checks versions nor commits; that
// is left to the callers, inside their own transaction.
bool storeVersion(PlayCall& c, const std::string& name, int slot, long long version, long long modified,
                  const std::string& description, const std::string& contents) {
    return c.db.run(
        "INSERT INTO play_games_snapshots (player, name, slot, version, modified, description, contents)"
        " VALUES (?, ?, ?, ?, ?, ?, ?) ON CONFLICT (player, name, slot) DO UPDATE SET version = excluded.version,"
        " modified = excluded.modified, description = excluded.description, contents = excluded.contents",
        {c.player, name, slot, version, modified, description, contents});
}

void openSnapshot(PlayCall& c) {
    const std::string name = c.text("name");
    if (!isId(name)) return c.stat(STAT_BAD_PARAMETER);
    WriteTransaction tx(c.db);
    if (!tx.ok()) return c.stat(STAT_FAILED);
    Version stored = versionOf(c, name, 0);
    if (!stored.exists) {
        // Opening a saved game that is not there makes it, empty.
        stored = {true, 1, c.nowMs, ""};
        if (!storeVersion(c, name, 0, 1, c.nowMs, "", "")) return c.stat(STAT_FAILED);
    }
    const Version other = versionOf(c, name, 1);
    if (!tx.commit()) return c.stat(STAT_FAILED);
    c.reply["snapshot"] = versionJson(stored);
    if (other.exists) {
        // Both versions are described without contents; the device reads each by its version
        // number. The conflict's id is the waiting version itself, which resolveSnapshot compares.
        c.stat(STAT_SNAPSHOT_CONFLICT);
        c.reply["conflicting"] = versionJson(other);
        c.reply["conflict_id"] = Json(std::to_string(other.version));
        return;
    }
    c.stat(STAT_OK);
}

void readSnapshot(PlayCall& c) {
    const std::string name = c.text("name");
    long long version = 0;
    if (!isId(name) || !c.number("version", version)) return c.stat(STAT_BAD_PARAMETER);
    // Found by version rather than slot: a waiting commit is numbered one above the snapshot, so
    // the number tells the two apart and either can be read.
    auto rows = c.db.query("SELECT contents FROM play_games_snapshots WHERE player = ? AND name = ? AND version = ?",
                           {c.player, name, version});
    if (rows.empty()) return c.stat(STAT_NOT_FOUND);
    c.stat(STAT_OK);
    c.reply["contents"] = Json(rows[0].text(0));
}

void commitSnapshot(PlayCall& c) {
    const std::string name = c.text("name");
    const std::string contents = c.text("contents");
    long long base = 0;
    if (!isId(name) || !c.number("version", base) || contents.size() > kMaxSnapshotBytes)
        return c.stat(STAT_BAD_PARAMETER);
    const std::string description = displayName(c.text("description"));
    WriteTransaction tx(c.db);
    if (!tx.ok()) return c.stat(STAT_FAILED);
    const Version stored = versionOf(c, name, 0);
    const Version other = versionOf(c, name, 1);
    if (!stored.exists) return c.stat(STAT_NOT_FOUND);
    // While a conflict waits, nothing more is taken: the device resolves it and commits again.
    if (other.exists) return c.stat(STAT_SNAPSHOT_CONFLICT);
    // With version 5 stored, a commit based on 5 becomes 6 in slot 0; one based on 4 also becomes
    // 6, but in slot 1, and slot 0 stays at 5.
    const long long next = stored.version + 1;
    // Based on what is stored: the new version. Based on an older one (another device committed
    // in between): kept beside it, nothing lost, until an open resolves the two.
    const bool current = base == stored.version;
    if (!storeVersion(c, name, current ? 0 : 1, next, c.nowMs, description, contents) || !tx.commit())
        return c.stat(STAT_FAILED);
    c.stat(current ? int(STAT_OK) : int(STAT_SNAPSHOT_CONFLICT));
    c.reply["snapshot"] = versionJson({true, next, c.nowMs, description});
}

// Ends a conflict by keeping the version named by `keep` and dropping the other. `conflict_id`
// must be the version waiting in slot 1.
void resolveSnapshot(PlayCall& c) {
    const std::string name = c.text("name");
    long long conflict = 0, keep = 0;
    if (!isId(name) || !c.number("conflict_id", conflict) || !c.number("keep", keep)) return c.stat(STAT_BAD_PARAMETER);
    WriteTransaction tx(c.db);
    if (!tx.ok()) return c.stat(STAT_FAILED);
    const Version stored = versionOf(c, name, 0);
    const Version other = versionOf(c, name, 1);
    // A conflict resolved meanwhile (by another device) is not resolved twice.
    if (!stored.exists || !other.exists || other.version != conflict) return c.stat(STAT_NOT_FOUND);
    if (keep != stored.version && keep != other.version) return c.stat(STAT_NOT_FOUND);
    bool ok = true;
    if (keep == other.version) {
        // The contents are copied inside the database. The new number is above both: keeping 6
        // over 5 gives 7, so a device that still holds 5 or 6 conflicts on its next commit instead
        // of overwriting.
        ok = c.db.run("UPDATE play_games_snapshots SET version = ?, modified = ?, description = ?, contents ="
                      " (SELECT contents FROM play_games_snapshots WHERE player = ? AND name = ? AND slot = 1)"
                      " WHERE player = ? AND name = ? AND slot = 0",
                      {other.version + 1, other.modified, other.description, c.player, name, c.player, name});
    }
    // Comes after the update, which reads slot 1. When the snapshot itself is kept, this removal
    // is all there is to do, and its version stays the same.
    ok = ok && c.db.run("DELETE FROM play_games_snapshots WHERE player = ? AND name = ? AND slot = 1", {c.player, name});
    if (!ok || !tx.commit()) return c.stat(STAT_FAILED);
    c.stat(STAT_OK);
}

using Handler = void (*)(PlayCall&);
}  // namespace

// The handlers keep references to `db` and `dbMutex`, so both must live as long as the server can
// answer; the clock and the route are copied.
void installPlayGamesRoutes(http::Server& server, Database& db, std::mutex& dbMutex, std::function<long long()> nowMs) {
    struct Route {
        const char* path;
        Handler handler;
        bool signedIn;
    };
    const Route routes[] = {
        {kPlayGamesSignIn, signIn, false},
        {kPlayGamesAchievementsFetch, fetchAchievements, true},
        {kPlayGamesAchievementsUnlock, [](PlayCall& c) { changeAchievement(c, true); }, true},
        {kPlayGamesAchievementsIncrement, [](PlayCall& c) { changeAchievement(c, false); }, true},
        {kPlayGamesScoreSubmit, submitScore, true},
        {kPlayGamesSnapshotOpen, openSnapshot, true},
        {kPlayGamesSnapshotRead, readSnapshot, true},
        {kPlayGamesSnapshotCommit, commitSnapshot, true},
        {kPlayGamesSnapshotResolve, resolveSnapshot, true},
    };
    for (const Route& r : routes) {
        server.route("POST", std::string("/") + r.path,
                     [&db, &dbMutex, nowMs, r](const http::Request& req, http::Response& res) {
                         PlayCall c{req, db, 0, "", {}};
                         {
                             // Held across authentication and the handler; the reply is serialised
                             // after it is released, so a large saved game does not keep other
                             // calls waiting for the database.
                             std::lock_guard<std::mutex> lock(dbMutex);
                             // Read once the lock is held, so time spent waiting for it does not
                             // make this stamp older than one written in the meantime.
                             c.nowMs = nowMs();
                             if (r.signedIn && !authenticate(c)) {
                                 c.stat(STAT_NOT_SIGNED_IN);
                             } else {
                                 r.handler(c);
                             }
                         }
                         res.set_header("Cache-Control", "no-store");
                         res.set_content(Json(c.reply).dump(), "application/json");
                     });
    }
}

}  // namespace service
