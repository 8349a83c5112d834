/*
 * Turns each request of the Play Games interface into a form POST to the service, or into opening
 * one of its pages, and maps the JSON reply to the client's status and types. Nearly everything
 * runs through call(), which adds the credentials held in mAccount and brings the answer back to
 * the main thread. Credentials come from the account file, so start() or startAuthorizationUI()
 * has to come before the other requests. Sign-in results go to the listener given to start(), and
 * scores that got no reply wait in mUnsentScores for the next submission.
 */
#include "Classes/platform/PlayGamesServiceClient.h"

#include <openssl/rand.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>

#include "Classes/platform/AtomicFile.h"
#include "engine/app/Application.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/net/HttpClient.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scheduler.h"
#include "protocol/PlayGamesPaths.h"
#include "protocol/ServiceStatus.h"

using namespace playgames;

namespace {
// The result has two digits per byte, so 16 bytes give 32 characters. It is empty when the random
// source fails, and callers must check for that.
std::string randomHex(size_t bytes) {
    std::string raw(bytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(&raw[0]), static_cast<int>(bytes)) != 1) return "";
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : raw) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Percent-encodes a value byte by byte, so that '&', '=' or binary save data cannot break the form
// body: "a b&c" becomes "a%20b%26c". The bytes are read as unsigned char because a negative value
// would give a wrong index into the digits.
std::string formValue(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~') {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// The client's status for a service "stat".
int statusOf(int stat) {
    switch (stat) {
        case protocol::STAT_OK: return VALID;
        case protocol::STAT_NOT_SIGNED_IN: return ERROR_NOT_AUTHORIZED;
        case protocol::STAT_SNAPSHOT_CONFLICT: return SNAPSHOT_CONFLICT;
        // A code without a case of its own counts as an internal error, so callers need not handle
        // service codes.
        default: return ERROR_INTERNAL;
    }
}

Achievement achievementOf(const Json& a) {
    Achievement out;
    out.id = a["id"].string_value();
    out.unlocked = a["unlocked"].bool_value();
    // Negative counts become 0, so a bad total makes the achievement a one-step one instead of
    // giving it a negative goal.
    out.totalSteps = std::max(0, a["total_steps"].int_value());
    out.steps = std::max(0, a["steps"].int_value());
    return out;
}

Snapshot snapshotOf(const std::string& name, const Json& s) {
    Snapshot out;
    out.name = name;
    out.version = s["version"].string_value();
    // A snapshot without a version cannot be named in a later read, commit or resolve, so it
    // counts as not valid.
    out.valid = !out.version.empty();
    out.modifiedMs = static_cast<std::int64_t>(s["modified_ms"].number_value());
    out.description = s["description"].string_value();
    return out;
}

// The conflict fields are filled only for SNAPSHOT_CONFLICT; with another status they keep their
// defaults, and conflicting.valid stays false.
SnapshotOpen openOf(const std::string& name, int status, const Json& reply) {
    SnapshotOpen r;
    r.status = status;
    r.snapshot = snapshotOf(name, reply["snapshot"]);
    if (status == SNAPSHOT_CONFLICT) {
        r.conflicting = snapshotOf(name, reply["conflicting"]);
        r.conflictId = reply["conflict_id"].string_value();
    }
    return r;
}

void onMain(std::function<void()> work) {
    engine::Director::getInstance()->getScheduler()->runOnMainThread(std::move(work));
}
}  // namespace

PlayGamesServiceClient::PlayGamesServiceClient(Settings settings) : mSettings(std::move(settings)) {
    // Unset functions get defaults here, so the other methods can call both without checking.
    if (!mSettings.serviceRoot) mSettings.serviceRoot = [] { return std::string("http://127.0.0.1:8080/"); };
    if (!mSettings.openPage)
        mSettings.openPage = [](const std::string& url) { return engine::Application::getInstance().openURL(url); };
}

// Callbacks that capture this may still be under way. They share the flag and look at it on the
// main thread just before they run, so the client must be destroyed on that thread too.
PlayGamesServiceClient::~PlayGamesServiceClient() {
    *mAlive = false;
}

// A variable that is set but empty counts as unset. With only HOME=/home/a set, the result is
// /home/a/.config/quilmora/play-games-account.json; with none of the three it is a relative path
// in the working directory.
std::string PlayGamesServiceClient::defaultAccountPath() {
    if (const char* path = std::getenv("QUILMORA_PLAY_GAMES_ACCOUNT"); path && *path) return path;
    std::string config;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) {
        config = xdg;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        config = std::string(home) + "/.config";
    } else {
        return "play-games-account.json";
    }
    return config + "/quilmora/play-games-account.json";
}

std::string PlayGamesServiceClient::defaultPlayerName() {
    const char* user = std::getenv("USER");
    return user && *user ? user : "player";
}

std::string PlayGamesServiceClient::playerId() const {
    return mAccount.player;
}

// Fills a local copy and assigns mAccount only when all checks pass, so a failed load leaves the
// account in memory unchanged. The secret needs at least 32 characters; those made by
// startAuthorizationUI() have 64.
bool PlayGamesServiceClient::loadAccount() {
    engine::FileUtils& files = engine::FileUtils::getInstance();
    if (!files.isFileExist(mSettings.accountPath)) return false;
    std::string error;
    const Json stored = Json::parse(files.getStringFromFile(mSettings.accountPath), error);
    Account a;
    a.player = stored["player"].string_value();
    a.secret = stored["secret"].string_value();
    a.signedIn = stored["signed_in"].bool_value();
    if (!error.empty() || a.player.empty() || a.secret.size() < 32) {
        engine::log("PlayGamesServiceClient: the account file %s cannot be read", mSettings.accountPath.c_str());
        return false;
    }
    mAccount = a;
    return true;
}

// For /a/b/file the loop makes /a and then /a/b; the search starts at 1 to skip the root slash.
// The results of mkdir are ignored because existing folders fail too, and a folder that is really
// missing shows up as a failed write.
bool PlayGamesServiceClient::storeAccount() const {
    const std::string& path = mSettings.accountPath;
    const size_t slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0) {
        // Each missing folder on the way, private to the user like the file.
        for (size_t at = path.find('/', 1); at != std::string::npos && at <= slash; at = path.find('/', at + 1))
            ::mkdir(path.substr(0, at).c_str(), 0700);
    }
    const Json stored(Json::object{
        {"player", Json(mAccount.player)}, {"secret", Json(mAccount.secret)}, {"signed_in", Json(mAccount.signedIn)}});
    if (gWriteFileAtomically(path, stored.dump())) return true;
    engine::log("PlayGamesServiceClient: the account file %s cannot be written", path.c_str());
    return false;
}

void PlayGamesServiceClient::start(AuthListener listener) {
    // Stored before signIn(), which reports through it.
    mAuth = std::move(listener);
    // Signed in when the program last ended: signed in again without asking.
    if (loadAccount() && mAccount.signedIn) signIn();
}

void PlayGamesServiceClient::startAuthorizationUI() {
    // The file is read again at each request, so an account file copied in while the program runs
    // is used. A new player is made only when no usable file is found.
    if (!loadAccount()) {
        // Another player from now on: scores of the one before are not theirs.
        mUnsentScores.clear();
        mAccount.player = randomHex(16);
        mAccount.secret = randomHex(32);
        if (mAccount.player.empty() || mAccount.secret.empty()) {
            if (mAuth.finished) mAuth.finished(AuthOperation::SIGN_IN, ERROR_INTERNAL);
            return;
        }
    }
    mAccount.signedIn = true;
    // The account must be on disk before the service hears of it; otherwise the next run would
    // lack the secret and make another player.
    if (!storeAccount()) {
        if (mAuth.finished) mAuth.finished(AuthOperation::SIGN_IN, ERROR_INTERNAL);
        return;
    }
    signIn();
}

void PlayGamesServiceClient::signIn() {
    if (mAuth.started) mAuth.started(AuthOperation::SIGN_IN);
    call(protocol::kPlayGamesSignIn, {{"name", mSettings.playerName}}, [this](int status, const Json&) {
        // Set before the listener is told, so isAuthorized() already gives the new answer inside
        // finished.
        mAuthorized = status == VALID;
        if (mAuth.finished) mAuth.finished(AuthOperation::SIGN_IN, status);
    });
}

// Purely local: the service is not called, and finished runs before this returns. Player and
// secret stay in the file, so the next sign-in is to the same account.
void PlayGamesServiceClient::signOut() {
    if (mAuth.started) mAuth.started(AuthOperation::SIGN_OUT);
    mAuthorized = false;
    mAccount.signedIn = false;
    storeAccount();
    // Signed out is not authorized: the finished sign-out reports exactly that.
    if (mAuth.finished) mAuth.finished(AuthOperation::SIGN_OUT, ERROR_NOT_AUTHORIZED);
}

void PlayGamesServiceClient::call(const char* path, Fields fields, std::function<void(int, const Json&)> done) {
    engine::HttpRequest request;
    request.method = engine::HttpRequest::Method::POST;
    request.url = mSettings.serviceRoot() + path;
    request.connectTimeoutMs = 5000;
    request.timeoutMs = 20000;
    // The credentials go in front of the call's own fields, giving a body such as
    // player=..&secret=..&id=.. . Only values are encoded below, so field names must be plain
    // text.
    fields.insert(fields.begin(), {{"player", mAccount.player}, {"secret", mAccount.secret}});
    for (const auto& [name, value] : fields) {
        if (!request.body.empty()) request.body += '&';
        request.body += name + "=" + formValue(value);
    }
    std::shared_ptr<bool> alive = mAlive;
    engine::HttpClient::getInstance().send(
        std::move(request), [alive, done](const engine::HttpRequest&, const engine::HttpResponse& response) {
            // Status code 0 means that no reply came and keeps ERROR_TIMEOUT, which sendScore()
            // relies on to hold a score back. A reply that did not succeed, does not parse or has
            // no numeric "stat" becomes ERROR_INTERNAL.
            int status = ERROR_TIMEOUT;
            Json reply;
            if (response.statusCode != 0) {
                std::string error;
                reply = Json::parse(response.body, error);
                status = response.succeeded && error.empty() && reply["stat"].is_number()
                             ? statusOf(reply["stat"].int_value())
                             : ERROR_INTERNAL;
            }
            // The flag is checked inside the queued work, not here, because the client may go
            // between queueing and running.
            onMain([alive, done, status, reply] {
                if (*alive) done(status, reply);
            });
        });
}

std::string PlayGamesServiceClient::pageAddress(const std::string& path) const {
    return mSettings.serviceRoot() + path;
}

// Unlike the calls that go through the service, this runs done before returning. VALID means that
// the page was opened, not that the player has closed it.
void PlayGamesServiceClient::showAllAchievementsUI(Done done) {
    const bool shown = mSettings.openPage(pageAddress(protocol::kPlayGamesAchievementsPage + formValue(mAccount.player)));
    done(shown ? VALID : ERROR_INTERNAL);
}

void PlayGamesServiceClient::unlockAchievement(const std::string& id) {
    call(protocol::kPlayGamesAchievementsUnlock, {{"id", id}}, [](int, const Json&) {});
}

void PlayGamesServiceClient::incrementAchievement(const std::string& id, int steps) {
    call(protocol::kPlayGamesAchievementsIncrement, {{"id", id}, {"steps", std::to_string(steps)}},
         [](int, const Json&) {});
}

void PlayGamesServiceClient::fetchAchievement(const std::string& id, std::function<void(int, Achievement)> done) {
    call(protocol::kPlayGamesAchievementsFetch, {{"id", id}}, [done](int status, const Json& reply) {
        const Json::array& list = reply["achievements"].array_items();
        // Exactly one entry is expected for one id. A successful reply with none or several turns
        // into ERROR_INTERNAL, while a failed status is passed on as it is.
        if (isSuccess(status) && list.size() == 1) return done(status, achievementOf(list[0]));
        done(isSuccess(status) ? ERROR_INTERNAL : status, Achievement());
    });
}

void PlayGamesServiceClient::fetchAllAchievements(std::function<void(int, std::vector<Achievement>)> done) {
    // Sent without an id, in contrast to fetchAchievement(), to get the whole list. On failure
    // done gets an empty list, so the status has to be checked first.
    call(protocol::kPlayGamesAchievementsFetch, {}, [done](int status, const Json& reply) {
        std::vector<Achievement> all;
        if (isSuccess(status))
            for (const Json& a : reply["achievements"].array_items()) all.push_back(achievementOf(a));
        done(status, all);
    });
}

void PlayGamesServiceClient::showLeaderboardUI(const std::string& id, Done done) {
    done(mSettings.openPage(pageAddress(protocol::kPlayGamesLeaderboardPage + formValue(id))) ? VALID
                                                                                                : ERROR_INTERNAL);
}

void PlayGamesServiceClient::submitScore(const std::string& id, std::uint64_t score) {
    std::map<std::string, std::uint64_t> scores;
    // Taking the waiting scores out first lets each one that fails again put itself back. With A
    // 500 and B 200 waiting, submitting 300 for A sends A 500 and B 200, and the waiting list is
    // empty until a reply fails to come.
    scores.swap(mUnsentScores);
    scores[id] = std::max(scores[id], score);
    for (const auto& [board, value] : scores) sendScore(board, value);
}

void PlayGamesServiceClient::sendScore(const std::string& board, std::uint64_t score) {
    call(protocol::kPlayGamesScoreSubmit, {{"leaderboard", board}, {"score", std::to_string(score)}},
         [this, board, score](int status, const Json&) {
             // Only a missing reply keeps the score; one that the service answered with an error
             // is not sent again.
             if (status != ERROR_TIMEOUT) return;
             engine::log("PlayGamesServiceClient: the score %llu for %s waits for the next submission",
                         static_cast<unsigned long long>(score), board.c_str());
             std::uint64_t& kept = mUnsentScores[board];
             // Several submissions can be under way at once and fail in any order, so the higher
             // score wins: 500 and then 300 leaves 500.
             kept = std::max(kept, score);
         });
}

void PlayGamesServiceClient::openSnapshot(const std::string& name, std::function<void(SnapshotOpen)> done) {
    call(protocol::kPlayGamesSnapshotOpen, {{"name", name}},
         [name, done](int status, const Json& reply) { done(openOf(name, status, reply)); });
}

void PlayGamesServiceClient::resolveConflict(const std::string& conflictId, const Snapshot& chosen,
                                             std::function<void(SnapshotOpen)> done) {
    // Copied because the callback runs later, when the caller's snapshot may be gone.
    const std::string name = chosen.name;
    call(protocol::kPlayGamesSnapshotResolve, {{"name", name}, {"conflict_id", conflictId}, {"keep", chosen.version}},
         [this, name, done](int status, const Json&) {
             if (!isSuccess(status)) {
                 SnapshotOpen failed;
                 failed.status = status;
                 return done(failed);
             }
             // The resolve reply is used for its status only. Opening again supplies the snapshot
             // to work with, and that open can itself answer with another conflict.
             openSnapshot(name, done);
         });
}

// The contents are empty when the reply has none, so only the status tells a failed read from an
// empty save.
void PlayGamesServiceClient::readSnapshot(const Snapshot& snapshot, std::function<void(int, std::string)> done) {
    call(protocol::kPlayGamesSnapshotRead, {{"name", snapshot.name}, {"version", snapshot.version}},
         [done](int status, const Json& reply) { done(status, reply["contents"].string_value()); });
}

// The version sent is the one the snapshot was opened with, which tells the service what the new
// contents are based on. A conflict reaches done as a bare SNAPSHOT_CONFLICT; the two versions
// come from openSnapshot().
void PlayGamesServiceClient::commitSnapshot(const Snapshot& snapshot, const std::string& description,
                                            const std::string& bytes, Done done) {
    call(protocol::kPlayGamesSnapshotCommit,
         {{"name", snapshot.name}, {"version", snapshot.version}, {"description", description}, {"contents", bytes}},
         [done](int status, const Json&) { done(status); });
}

// No list is shown. A conflict is passed on by its status with the first version only, since done
// has no place for the other one.
void PlayGamesServiceClient::showSnapshotSelectUI(std::function<void(int, Snapshot)> done) {
    // The account holds the game's one saved game: the pick is that one.
    openSnapshot("quilmora", [done](SnapshotOpen r) { done(r.status, r.snapshot); });
}
