// The cloud save of builds without a Play Games client: a snapshot file in the writable directory.
#include "Classes/data/AtomicFile.h"
#include "Classes/platform/GooglePlayGamesServices.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scheduler.h"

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

void GooglePlayGamesServices::setSignedIn(bool signedIn) {
    sSignedIn = signedIn;
}
