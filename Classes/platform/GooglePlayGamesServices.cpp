#include "Classes/platform/GooglePlayGamesServices.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>

#include "engine/core/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scheduler.h"

using namespace playgames;

const char* const GooglePlayGamesServices::SNAPSHOT_NAME = "quilmora";

namespace {
// The description the saved game carries in the client's lists.
constexpr const char* kSnapshotDescription = "quilmora save data";

struct State {
    std::unique_ptr<PlayGamesSdk> sdk;
    std::function<void(bool)> listener;
    std::function<void()> onUnlocked = [] {};
    // A save is on its way; the newest text asked for meanwhile waits here.
    bool saving = false;
    std::optional<std::string> nextSave;
    // Saves go to the cloud only once the snapshot read after the sign-in was decided on; a read
    // that succeeded since the sign-in is what allows it.
    bool cloudReleased = false;
    bool cloudRead = false;
    // Counts the ends of sign-ins: a read started before one does not count after it.
    int authChanges = 0;
};

State& state() {
    static State s;
    return s;
}

void onMain(std::function<void()> work) {
    engine::Director::getInstance()->getScheduler()->runOnMainThread(std::move(work));
}

// The client, when it exists and the player is signed in.
PlayGamesSdk* authorized() {
    PlayGamesSdk* sdk = state().sdk.get();
    return sdk && sdk->isAuthorized() ? sdk : nullptr;
}

// A client's answer, moved to the main thread; dropped when the client went away meanwhile.
template <typename T>
struct Given {
    using type = T;
};
// Answers asked for and not yet handled.
int& awaited() {
    static int count = 0;
    return count;
}

template <typename... Args>
std::function<void(Args...)> onMainThread(typename Given<std::function<void(Args...)>>::type handle) {
    PlayGamesSdk* from = state().sdk.get();
    ++awaited();
    return [from, handle](Args... args) {
        onMain([from, handle, args...] {
            if (state().sdk.get() != from) return;
            --awaited();
            handle(args...);
        });
    };
}

const char* operationName(AuthOperation op) {
    return op == AuthOperation::SIGN_IN ? "In" : "Out";
}
}  // namespace

namespace {
// Steps asked for by setValueAchievement and not yet fetched against, by id. One fetch per id at
// a time: two overlapping fetches would both see the old steps and add the difference twice.
std::map<std::string, int>& valuesWaiting() {
    static std::map<std::string, int> values;
    return values;
}
std::set<std::string>& valuesFetching() {
    static std::set<std::string> ids;
    return ids;
}

void fetchForValue(PlayGamesSdk* sdk, const std::string& id) {
    valuesFetching().insert(id);
    sdk->fetchAchievement(id, onMainThread<int, Achievement>([id](int status, Achievement a) {
        valuesFetching().erase(id);
        auto waiting = valuesWaiting().find(id);
        if (waiting == valuesWaiting().end()) return;
        const int value = waiting->second;
        valuesWaiting().erase(waiting);
        // Only forward: the cloud's steps never go down, and an unlocked one has none to take.
        if (isSuccess(status) && a.incremental() && !a.unlocked && value > a.steps)
            GooglePlayGamesServices::incrementAchievement(id, value - a.steps);
        // A value asked for meanwhile is fetched against after that increment (the client
        // answers in order).
        if (valuesWaiting().count(id) && authorized()) fetchForValue(authorized(), id);
    }));
}
}  // namespace

void GooglePlayGamesServices::InitServices(std::unique_ptr<PlayGamesSdk> sdk) {
    if (state().sdk || !sdk) return;
    engine::log("Uninitialized services, so creating");
    state().sdk = std::move(sdk);
    // The client reports every sign-in and sign-out here, as often as they happen.
    PlayGamesSdk* sdkNow = state().sdk.get();
    PlayGamesSdk::AuthListener auth;
    auth.started = [sdkNow](AuthOperation op) {
        onMain([sdkNow, op] {
            if (state().sdk.get() == sdkNow) engine::log("Signing %s...", operationName(op));
        });
    };
    auth.finished = [sdkNow](AuthOperation, int status) {
        onMain([sdkNow, status] {
            if (state().sdk.get() != sdkNow) return;
            engine::log("Sign in finished with a result of %d", status);
            const bool signedIn = status == VALID && IsAuthorized();
            // Signed out: the next sign-in starts with its saves held and its cloud copy unread
            // (a read or a save of the session that ended counts for nothing after it).
            if (!signedIn) {
                ++state().authChanges;
                state().cloudReleased = false;
                state().cloudRead = false;
                state().nextSave.reset();
            }
            if (state().listener) state().listener(signedIn);
        });
    };
    state().sdk->start(std::move(auth));
}

void GooglePlayGamesServices::shutdown() {
    state().sdk.reset();
    awaited() = 0;
    valuesWaiting().clear();
    valuesFetching().clear();
    state().saving = false;
    state().nextSave.reset();
    state().cloudReleased = false;
    state().cloudRead = false;
}

bool GooglePlayGamesServices::IsAuthorized() {
    return authorized() != nullptr;
}

void GooglePlayGamesServices::beginUserInitiatedSignIn() {
    PlayGamesSdk* sdk = state().sdk.get();
    if (sdk && !sdk->isAuthorized()) sdk->startAuthorizationUI();
}

void GooglePlayGamesServices::signOut() {
    if (PlayGamesSdk* sdk = authorized()) sdk->signOut();
}

void GooglePlayGamesServices::setSignInListener(std::function<void(bool)> listener) {
    state().listener = std::move(listener);
}

void GooglePlayGamesServices::showAchievements() {
    if (PlayGamesSdk* sdk = authorized())
        sdk->showAllAchievementsUI(onMainThread<int>([](int status) { engine::log("ShowAllUI with a result of %d", status); }));
}

void GooglePlayGamesServices::unlockAchievement(const std::string& id) {
    PlayGamesSdk* sdk = authorized();
    if (!sdk) return;
    sdk->unlockAchievement(id);
    updateAchievements(id);
}

void GooglePlayGamesServices::incrementAchievement(const std::string& id, int steps) {
    PlayGamesSdk* sdk = authorized();
    if (!sdk || steps <= 0) return;
    sdk->incrementAchievement(id, steps);
    updateAchievements(id);
}

void GooglePlayGamesServices::setValueAchievement(const std::string& id, int value) {
    PlayGamesSdk* sdk = authorized();
    if (!sdk) return;
    auto [it, added] = valuesWaiting().emplace(id, value);
    if (!added) it->second = std::max(it->second, value);
    if (!valuesFetching().count(id)) fetchForValue(sdk, id);
}

void GooglePlayGamesServices::updateAchievements(const std::string& id) {
    PlayGamesSdk* sdk = authorized();
    if (!sdk) return;
    sdk->fetchAchievement(id, onMainThread<int, Achievement>([](int status, Achievement a) {
        if (isSuccess(status) && a.unlocked) state().onUnlocked();
    }));
}

void GooglePlayGamesServices::FetchAll(const std::function<void(int, std::vector<CloudAchievement>)>& done) {
    PlayGamesSdk* sdk = authorized();
    if (!sdk) return;
    sdk->fetchAllAchievements(onMainThread<int, std::vector<Achievement>>(done));
}

void GooglePlayGamesServices::setOnAchievementUnlocked(std::function<void()> link) {
    state().onUnlocked = link ? std::move(link) : [] {};
}

void GooglePlayGamesServices::showLeaderboard(const std::string& id) {
    if (PlayGamesSdk* sdk = authorized()) sdk->showLeaderboardUI(id, [](int) {});
}

void GooglePlayGamesServices::submitScore(const std::string& id, std::uint64_t score) {
    if (PlayGamesSdk* sdk = authorized()) sdk->submitScore(id, score);
}

void GooglePlayGamesServices::showSelectUIOperation() {
    PlayGamesSdk* sdk = authorized();
    if (!sdk) return;
    sdk->showSnapshotSelectUI(onMainThread<int, Snapshot>([](int status, Snapshot s) {
        if (isSuccess(status))
            engine::log("GooglePlayGamesServices::showSelectUIOperation %s / %s", s.description.c_str(), s.name.c_str());
    }));
}

bool GooglePlayGamesServices::keepsConflicting(const Snapshot& snapshot, const Snapshot& conflicting) {
    if (snapshot.valid && conflicting.valid) {
        engine::log("GooglePlayGamesServices::open patern 1");
        return conflicting.modifiedMs > snapshot.modifiedMs;
    }
    if (snapshot.valid) {
        engine::log("GooglePlayGamesServices::open patern 2");
        return false;
    }
    engine::log("GooglePlayGamesServices::open patern 3");
    return conflicting.valid;
}

namespace {
// Opens the snapshot, resolving conflicts until an open answers without one. A client that keeps
// answering conflicts is given up on after a few rounds rather than looped on.
void openResolving(PlayGamesSdk* sdk, int roundsLeft, std::function<void(const SnapshotOpen&)> callback) {
    auto answered = onMainThread<SnapshotOpen>([callback, roundsLeft](SnapshotOpen r) {
        PlayGamesSdk* now = authorized();
        if (r.status != SNAPSHOT_CONFLICT || !now) return callback(r);
        engine::log("GooglePlayGamesServices::open CONFLICT");
        if (roundsLeft == 0 || (!r.snapshot.valid && !r.conflicting.valid)) {
            r.status = ERROR_INTERNAL;
            return callback(r);
        }
        const Snapshot& kept =
            GooglePlayGamesServices::keepsConflicting(r.snapshot, r.conflicting) ? r.conflicting : r.snapshot;
        now->resolveConflict(r.conflictId, kept, [now, roundsLeft, callback](SnapshotOpen) {
            // The resolution's own answer is checked by opening once more.
            onMain([now, roundsLeft, callback] {
                if (authorized() == now) openResolving(now, roundsLeft - 1, callback);
            });
        });
    });
    sdk->openSnapshot(GooglePlayGamesServices::SNAPSHOT_NAME, answered);
}

void commitNext() {
    State& s = state();
    PlayGamesSdk* sdk = authorized();
    if (s.saving || !s.nextSave || !s.cloudReleased) return;
    if (!sdk) {
        s.nextSave.reset();
        return;
    }
    s.saving = true;
    std::string text = std::move(*s.nextSave);
    s.nextSave.reset();
    openResolving(sdk, 3, [text](const SnapshotOpen& r) {
        PlayGamesSdk* now = authorized();
        if (!now || !isSuccess(r.status) || !r.snapshot.valid) {
            engine::log("GooglePlayGamesServices::save not open (%d)", r.status);
            state().saving = false;
            return commitNext();
        }
        now->commitSnapshot(r.snapshot, kSnapshotDescription, text, onMainThread<int>([](int status) {
            if (!isSuccess(status)) engine::log("GooglePlayGamesServices::save commit failed (%d)", status);
            state().saving = false;
            commitNext();
        }));
    });
}
}  // namespace

void GooglePlayGamesServices::open(const std::function<void(const SnapshotOpen&)>& callback) {
    if (PlayGamesSdk* sdk = authorized()) openResolving(sdk, 3, callback);
}

void GooglePlayGamesServices::read(const std::function<void(std::string)>& done) {
    engine::log("GooglePlayGamesServices::read");
    // Whoever waits for the text is always answered: "" when there is none to read (the sign-in
    // widget closes its loading indicator either way, and ignores a text that is no save).
    if (!authorized()) return onMain([done] { done(""); });
    const int authChanges = state().authChanges;
    openResolving(authorized(), 3, [done, authChanges](const SnapshotOpen& r) {
        PlayGamesSdk* sdk = authorized();
        if (!sdk || !isSuccess(r.status) || !r.snapshot.valid) {
            engine::log("GooglePlayGamesServices::read not open (%d)", r.status);
            return done("");
        }
        engine::log("GooglePlayGamesServices::read Reading file");
        sdk->readSnapshot(r.snapshot, onMainThread<int, std::string>([done, authChanges](int status, std::string bytes) {
            if (isSuccess(status) && authChanges == state().authChanges) state().cloudRead = true;
            done(isSuccess(status) ? bytes : std::string());
        }));
    });
}

void GooglePlayGamesServices::save(const std::string& text) {
    engine::log("GooglePlayGamesServices::save");
    if (!authorized()) return;
    state().nextSave = text;
    if (!state().cloudReleased) {
        engine::log("GooglePlayGamesServices::save held until the cloud copy is decided on");
        return;
    }
    commitNext();
}

bool GooglePlayGamesServices::savePending() {
    return state().saving || (state().nextSave.has_value() && state().cloudReleased);
}

bool GooglePlayGamesServices::cloudSavesHeld() {
    return IsAuthorized() && !state().cloudReleased;
}

void GooglePlayGamesServices::releaseCloudSaves(bool sendHeld) {
    State& s = state();
    if (!IsAuthorized() || s.cloudReleased) return;
    if (!s.cloudRead) {
        engine::log("GooglePlayGamesServices::releaseCloudSaves refused: the cloud copy was not read");
        return;
    }
    s.cloudReleased = true;
    if (!sendHeld) s.nextSave.reset();
    commitNext();
}

int GooglePlayGamesServices::pendingAnswers() {
    return awaited();
}
