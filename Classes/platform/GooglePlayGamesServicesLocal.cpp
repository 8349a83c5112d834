// The cloud save of builds without a Play Games client: a snapshot file in the writable directory.
#include "Classes/data/AtomicFile.h"
#include "Classes/platform/GooglePlayGamesServices.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"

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
    std::string path = snapshotPath();
    if (!engine::FileUtils::getInstance().isFileExist(path)) {
        done("");
        return;
    }
    engine::log("GooglePlayGamesServices::read Reading file");
    done(engine::FileUtils::getInstance().getStringFromFile(path));
}
