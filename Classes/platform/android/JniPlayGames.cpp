/*
 * Passes the game's Play Games requests to the Java class and brings the later answers back to the
 * callers' callbacks. A request that expects an answer is first stored in mWaiting under a new
 * number, which travels as the first argument of the Java call; answered() finds it again, parses
 * the JSON text and runs the callback. Sign-in news takes its own path through authStarted() and
 * authFinished() to the listener kept by start(). The map and the counter have no lock, so
 * requests and answers belong on the same thread.
 */
#include "Classes/platform/android/JniPlayGames.h"

#include <algorithm>
#include <cstdint>

#include "Classes/platform/android/JniCall.h"

using namespace playgames;

namespace qmjni {

namespace {
constexpr const char* kClass = "GooglePlayGamesServices";

// Returned by reference so that start() can set the pointer and the destructor can clear it. It
// does not own the client.
JniPlayGames*& currentClient() {
    static JniPlayGames* client = nullptr;
    return client;
}

Achievement achievementOf(const Json& a) {
    Achievement out;
    out.id = a["id"].string_value();
    out.unlocked = a["unlocked"].bool_value();
    out.steps = std::max(0, a["steps"].int_value());
    out.totalSteps = std::max(0, a["total_steps"].int_value());
    return out;
}

Snapshot snapshotOf(const Json& s) {
    Snapshot out;
    out.name = s["name"].string_value();
    out.version = s["version"].string_value();
    // A snapshot without a name counts as invalid whatever the answer says, because reading and
    // committing address it by name.
    out.valid = s["valid"].bool_value() && !out.name.empty();
    // Kept in 64 bits: a count of milliseconds outgrows a 32-bit int after about 25 days.
    out.modifiedMs = static_cast<std::int64_t>(s["modified_ms"].number_value());
    out.description = s["description"].string_value();
    return out;
}

SnapshotOpen openOf(int status, const Json& answer) {
    SnapshotOpen r;
    r.status = status;
    r.snapshot = snapshotOf(answer["snapshot"]);
    r.conflicting = snapshotOf(answer["conflicting"]);
    r.conflictId = answer["conflict_id"].string_value();
    return r;
}
}  // namespace

JniPlayGames::~JniPlayGames() {
    // Clears the pointer only if it is still this client; if a newer one has called start(),
    // destroying the older must not unhook it.
    if (currentClient() == this) currentClient() = nullptr;
}

JniPlayGames* JniPlayGames::current() {
    return currentClient();
}

// Numbers count up from 1. The entry is in the map before the Java call that carries its number,
// so even an immediate answer finds it.
int JniPlayGames::expect(Answer answer) {
    const int request = mNextRequest++;
    mWaiting[request] = std::move(answer);
    return request;
}

void JniPlayGames::start(AuthListener listener) {
    // Client and listener are in place before Java is called, so the first sign-in report already
    // reaches them.
    currentClient() = this;
    mAuth = std::move(listener);
    callVoid(kClass, "startSilentSignIn", "()V");
}

bool JniPlayGames::isAuthorized() const {
    return callBool(kClass, "isAuthorized", "()Z");
}

void JniPlayGames::startAuthorizationUI() {
    callVoid(kClass, "startAuthorizationUI", "()V");
}

// Takes no request number. A sign-out reported to authFinished() clears mWasAuthorized, so the
// next activity start does not sign the player in again.
void JniPlayGames::signOut() {
    callVoid(kClass, "signOut", "()V");
}

void JniPlayGames::showAllAchievementsUI(Done done) {
    callVoid(kClass, "showAllAchievementsUI", "(I)V",
             {Arg::integer(expect([done](int status, const Json&) { done(status); }))});
}

void JniPlayGames::unlockAchievement(const std::string& id) {
    callVoid(kClass, "unlockAchievement", "(Ljava/lang/String;)V", {Arg::str(id)});
}

void JniPlayGames::incrementAchievement(const std::string& id, int steps) {
    callVoid(kClass, "incrementAchievement", "(Ljava/lang/String;I)V", {Arg::str(id), Arg::integer(steps)});
}

void JniPlayGames::fetchAchievement(const std::string& id, std::function<void(int, Achievement)> done) {
    const int request = expect([done](int status, const Json& a) { done(status, achievementOf(a)); });
    callVoid(kClass, "fetchAchievement", "(ILjava/lang/String;)V", {Arg::integer(request), Arg::str(id)});
}

void JniPlayGames::fetchAllAchievements(std::function<void(int, std::vector<Achievement>)> done) {
    // The list is built whatever the status, so the callback must check the status before reading
    // an empty list as "no achievements".
    const int request = expect([done](int status, const Json& answer) {
        std::vector<Achievement> all;
        for (const Json& a : answer.array_items()) all.push_back(achievementOf(a));
        done(status, all);
    });
    callVoid(kClass, "fetchAllAchievements", "(I)V", {Arg::integer(request)});
}

void JniPlayGames::showLeaderboardUI(const std::string& id, Done done) {
    const int request = expect([done](int status, const Json&) { done(status); });
    callVoid(kClass, "showLeaderboardUI", "(ILjava/lang/String;)V", {Arg::integer(request), Arg::str(id)});
}

// Without the limit, 9223372036854775808 would reach Java as a negative long; it is sent as
// 9223372036854775807.
void JniPlayGames::submitScore(const std::string& id, std::uint64_t score) {
    // The client takes a score as a Java long; larger ones are kept at its largest.
    const std::int64_t value = score > std::uint64_t(INT64_MAX) ? INT64_MAX : std::int64_t(score);
    callVoid(kClass, "submitScore", "(Ljava/lang/String;J)V", {Arg::str(id), Arg::int64(value)});
}

void JniPlayGames::openSnapshot(const std::string& name, std::function<void(SnapshotOpen)> done) {
    const int request = expect([done](int status, const Json& answer) { done(openOf(status, answer)); });
    callVoid(kClass, "openSnapshot", "(ILjava/lang/String;)V", {Arg::integer(request), Arg::str(name)});
}

// Of the chosen snapshot only the version is sent, so it must come from the same SnapshotOpen as
// the conflict id. The answer has the form of an open and can name another conflict.
void JniPlayGames::resolveConflict(const std::string& conflictId, const Snapshot& chosen,
                                   std::function<void(SnapshotOpen)> done) {
    const int request = expect([done](int status, const Json& answer) { done(openOf(status, answer)); });
    callVoid(kClass, "resolveConflict", "(ILjava/lang/String;Ljava/lang/String;)V",
             {Arg::integer(request), Arg::str(conflictId), Arg::str(chosen.version)});
}

void JniPlayGames::readSnapshot(const Snapshot& snapshot, std::function<void(int, std::string)> done) {
    const int request = expect([done](int status, const Json& answer) { done(status, answer.string_value()); });
    callVoid(kClass, "readSnapshot", "(ILjava/lang/String;Ljava/lang/String;)V",
             {Arg::integer(request), Arg::str(snapshot.name), Arg::str(snapshot.version)});
}

void JniPlayGames::commitSnapshot(const Snapshot& snapshot, const std::string& description, const std::string& bytes,
                                  Done done) {
    const int request = expect([done](int status, const Json&) { done(status); });
    callVoid(kClass, "commitSnapshot",
             "(ILjava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V",
             {Arg::integer(request), Arg::str(snapshot.name), Arg::str(snapshot.version), Arg::str(description),
              Arg::str(bytes)});
}

void JniPlayGames::showSnapshotSelectUI(std::function<void(int, Snapshot)> done) {
    const int request = expect([done](int status, const Json& answer) { done(status, snapshotOf(answer)); });
    callVoid(kClass, "showSnapshotSelectUI", "(I)V", {Arg::integer(request)});
}

void JniPlayGames::authStarted(int operation) {
    if (mAuth.started) mAuth.started(operation == 0 ? AuthOperation::SIGN_IN : AuthOperation::SIGN_OUT);
}

void JniPlayGames::authFinished(int operation, int status) {
    // Only a successful sign-in (operation 0) sets the flag; a failed one or a sign-out clears it.
    mWasAuthorized = status == VALID && operation == 0;
    if (mAuth.finished) mAuth.finished(operation == 0 ? AuthOperation::SIGN_IN : AuthOperation::SIGN_OUT, status);
}

void JniPlayGames::answered(int request, int status, const std::string& json) {
    auto it = mWaiting.find(request);
    // A number never handed out, or answered twice, is dropped.
    if (it == mWaiting.end()) return;
    // Taken out of the map before it runs, because the callback may make new requests that change
    // the map.
    Answer answer = std::move(it->second);
    mWaiting.erase(it);
    std::string error;
    const Json parsed = Json::parse(json, error);
    // Unreadable text turns a success into ERROR_INTERNAL, while a failure keeps its own status.
    // Either way the callback gets an empty Json.
    answer(error.empty() ? status : (isSuccess(status) ? ERROR_INTERNAL : status), error.empty() ? parsed : Json());
}

void JniPlayGames::activityEvent(const std::string& event) {
    if (event == "stopped") {
        // The "or" keeps an earlier yes, in case the connection is already gone when the stop
        // arrives.
        mWasAuthorized = mWasAuthorized || isAuthorized();
    } else if (event == "started" && mWasAuthorized && !isAuthorized()) {
        callVoid(kClass, "startSilentSignIn", "()V");
    }
}

}  // namespace qmjni
