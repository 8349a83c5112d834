// The cloud save of builds without a Play Games client: a snapshot file in the writable directory.
#include <algorithm>

#include "Classes/data/AtomicFile.h"
#include "Classes/platform/GooglePlayGamesServices.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/json/Json.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scheduler.h"
#include "protocol/AchievementTable.h"

// Keeps the cloud save and the achievements in two local files and answers in the manner of a
// remote service. The snapshot calls work whether or not the player is signed in, while the
// achievement calls depend on the flag sSignedIn. An achievement change goes through
// changeAchievement(), which loads the whole list, edits one entry and writes all of it back, so
// nothing is cached between calls. Results and sign-in reports reach their callbacks through the
// scheduler, later on the main thread.
const char* const GooglePlayGamesServices::SNAPSHOT_NAME = "quilmora";

std::string GooglePlayGamesServices::snapshotPath() {
    return engine::FileUtils::getInstance().getWritablePath() + SNAPSHOT_NAME + ".snapshot";
}

void GooglePlayGamesServices::save(const std::string& text) {
    engine::log("GooglePlayGamesServices::save");
    // Like the remote snapshot, a failed commit leaves the previous copy and is not reported.
    gWriteFileAtomically(snapshotPath(), text);
}

void GooglePlayGamesServices::read(const std::function<void(std::string)>& done) {
    engine::log("GooglePlayGamesServices::read");
    // Stays empty when there is no file, so done gets the same answer for a missing snapshot as
    // for an empty one.
    std::string text;
    std::string path = snapshotPath();
    if (engine::FileUtils::getInstance().isFileExist(path)) {
        engine::log("GooglePlayGamesServices::read Reading file");
        text = engine::FileUtils::getInstance().getStringFromFile(path);
    }
    // Answered like the remote snapshot: later, on the main thread.
    engine::Director::getInstance()->getScheduler()->runOnMainThread(
        [done, text = std::move(text)] { done(text); });
}

namespace {
bool sSignedIn = true;

std::function<void(bool)>& signInListener() {
    static std::function<void(bool)> listener;
    return listener;
}

// The flag and the listener are read when the queued work runs, not when it is queued: signOut()
// followed at once by beginUserInitiatedSignIn() can report true twice.
void reportSignIn() {
    engine::Director::getInstance()->getScheduler()->runOnMainThread([] {
        if (signInListener()) signInListener()(sSignedIn);
    });
}
}  // namespace

bool GooglePlayGamesServices::isSignedIn() {
    return sSignedIn;
}

void GooglePlayGamesServices::beginUserInitiatedSignIn() {
    engine::log("GooglePlayGamesServices::beginUserInitiatedSignIn");
    sSignedIn = true;
    reportSignIn();
}

void GooglePlayGamesServices::signOut() {
    engine::log("GooglePlayGamesServices::signOut");
    sSignedIn = false;
    reportSignIn();
}

void GooglePlayGamesServices::setSignInListener(std::function<void(bool)> listener) {
    signInListener() = std::move(listener);
}

// Sets the flag without telling the listener.
void GooglePlayGamesServices::setSignedIn(bool signedIn) {
    sSignedIn = signedIn;
}

namespace {
using Cloud = GooglePlayGamesServices::CloudAchievement;

// The stored achievements, in key order; a damaged or missing file reads as none made.
std::vector<Cloud> loadAchievements() {
    std::vector<Cloud> all;
    Json stored;
    const std::string path = GooglePlayGamesServices::achievementsPath();
    if (engine::FileUtils::getInstance().isFileExist(path)) {
        std::string err;
        stored = Json::parse(engine::FileUtils::getInstance().getStringFromFile(path), err);
    }
    // One entry is made per table key, in order, whatever the file holds, so changeAchievement()
    // can use a key as an index into the result.
    for (std::size_t key = 0; key < protocol::kAchievementCount; ++key) {
        Cloud a;
        a.id = protocol::achievementId(key);
        a.totalSteps = protocol::kAchievements[key].max;
        const Json& entry = stored[a.id];
        a.unlocked = entry["unlocked"].bool_value();
        // The inner max keeps the upper bound from falling below 0, which std::clamp does not
        // allow. With a table maximum of 10, a stored 15 becomes 10 and a stored -3 becomes 0.
        a.steps = std::clamp(entry["steps"].int_value(), 0, std::max(a.totalSteps, 0));
        all.push_back(a);
    }
    return all;
}

void storeAchievements(const std::vector<Cloud>& all) {
    Json::object out;
    for (const Cloud& a : all) out[a.id] = Json::object{{"unlocked", a.unlocked}, {"steps", a.steps}};
    gWriteFileAtomically(GooglePlayGamesServices::achievementsPath(), Json(out).dump());
}

// Changes one of the game's achievements when signed in.
void changeAchievement(const char* what, const std::string& id, const std::function<void(Cloud&)>& change) {
    const int key = protocol::achievementKey(id);
    if (!sSignedIn || key < 0) {
        engine::log("GooglePlayGamesServices::%s dropped (%s)", what, sSignedIn ? "not an achievement" : "signed out");
        return;
    }
    std::vector<Cloud> all = loadAchievements();
    Cloud& a = all[std::size_t(key)];
    change(a);
    // Reaching the total unlocks: with 10 steps needed, 7 made and 5 more asked for,
    // incrementAchievement() leaves 10 and this sets unlocked. A total of 0 has no steps to reach,
    // so only unlockAchievement() unlocks such an entry.
    if (a.totalSteps > 0 && a.steps >= a.totalSteps) {
        a.steps = a.totalSteps;
        a.unlocked = true;
    }
    storeAchievements(all);
}
}  // namespace

std::string GooglePlayGamesServices::achievementsPath() {
    return engine::FileUtils::getInstance().getWritablePath() + SNAPSHOT_NAME + ".achievements";
}

void GooglePlayGamesServices::unlockAchievement(const std::string& id) {
    changeAchievement("unlockAchievement", id, [](Cloud& a) { a.unlocked = true; });
}

// The count does not go down: a value below the stored one leaves it as it is.
void GooglePlayGamesServices::setValueAchievement(const std::string& id, int steps) {
    changeAchievement("setValueAchievement", id, [steps](Cloud& a) { a.steps = std::max(a.steps, steps); });
}

void GooglePlayGamesServices::incrementAchievement(const std::string& id, int steps) {
    changeAchievement("incrementAchievement", id, [steps](Cloud& a) {
        // Added as long long so that a huge step count cannot overflow int before the total caps
        // it.
        if (steps > 0) a.steps = int(std::min<long long>((long long)a.steps + steps, a.totalSteps));
    });
}

void GooglePlayGamesServices::FetchAll(const std::function<void(int, std::vector<CloudAchievement>)>& done) {
    // 1 and -3 are VALID and ERROR_NOT_AUTHORIZED in PlayGamesSdk.h. Status and list are both
    // taken now, so a change made before done runs is not in them.
    const int status = sSignedIn ? 1 : -3;
    std::vector<CloudAchievement> all = sSignedIn ? loadAchievements() : std::vector<CloudAchievement>();
    engine::Director::getInstance()->getScheduler()->runOnMainThread(
        [done, status, all = std::move(all)] { done(status, all); });
}
