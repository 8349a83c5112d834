// The save file: whatever bytes "data.qm" holds, the store loads (an unreadable file as an empty
// store), every record reads its members with zero values for what is missing or mistyped, and a
// write that follows loses none of the members that were loaded.
//
// The input is the file's plain text; the file written is that text enciphered with the save
// key. The cipher is a byte-wise XOR, so every possible file is the cipher of exactly one input,
// and the fuzzer works on the text the parser sees.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "Classes/data/AchievementsLink.h"
#include "Classes/data/CurrentScreenLayer.h"
#include "Classes/data/EditData.h"
#include "Classes/data/FlagData.h"
#include "Classes/data/GameKeys.h"
#include "Classes/data/GameSetting.h"
#include "Classes/data/NetWorkData.h"
#include "Classes/data/SimpleSave.h"
#include "Classes/data/UserData.h"
#include "engine/core/FileUtils.h"
#include "fuzz/FuzzSupport.h"

namespace {


void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void readEveryRecord() {
    UserData::getUid();
    UserData::getName();
    UserData::getCoin();
    UserData::getGameID();
    GameSetting::getSpeed();
    GameSetting::getSkin();
    GameSetting::getMovebar();
    GameSetting::getVideoQuality();
    GameSetting::getCalibrate();
    GameSetting::getUseBuffer();
    FlagData::getNotification();
    FlagData::getNews();
    FlagData::getPresent();
    FlagData::getReviewPlayCount();
    FlagData::isADIncentiveEnabled();
    FlagData::isSNSIncentiveEnabled();
    EditData::getVid();
    EditData::getVazade();
    EditData::getTitle();
    EditData::getVideoDuration();
    EditData::getVazadeDuration();
    EditData::getClearRank();
    EditData::getUploadFreeTime();
    EditData::getUploadCoinValue();
    NetWorkData::getUserAgent();
    NetWorkData::getTransactionId();
    NetWorkData::getTransactionCoin();
    NetWorkData::getSerialNo();
    NetWorkData::getMissEvaluation();
    NetWorkData::getMissResults();
    NetWorkData::getServerTime();
}

// Back to a fresh install: no file, an empty store and empty records.
void resetStore() {
    UserData::getInstance()->deleteSave();
    GameSetting::getInstance()->deleteSave();
    FlagData::getInstance()->deleteSave();
    EditData::getInstance()->deleteSave();
    NetWorkData::getInstance()->deleteSave();
    SimpleSave::getInstance()->deleteSave();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::silenceLog();
    engine::FileUtils::getInstance().setWritablePath(fuzz::scratchDir());
    // No screen: a requested write happens at once.
    gSetCurrentScreenLayerLookup(nullptr);
    AchievementsLink::setCoinHandler(nullptr);
    AchievementsLink::setReloadHandler(nullptr);
    resetStore();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    writeFile(SimpleSave::savePath(), SimpleSave::xorEncode(text, GameKeys::saveKey()));

    // The load a starting game makes, then every record reloads from the store.
    const Json::object loaded = SimpleSave::readSaveFile();
    SimpleSave* store = SimpleSave::getInstance();
    store->forceUpdate(Json(loaded));
    readEveryRecord();
    store->showLog();

    // With a user record the store wrote itself back at once: every loaded member is in the file.
    if (!store->getValue(SimpleSave::USER_DATA).is_null()) {
        const Json::object written = SimpleSave::readSaveFile();
        for (const auto& [key, value] : loaded) {
            auto it = written.find(key);
            fuzz::check(it != written.end() && it->second == value, "a write keeps every loaded member");
        }
    }
    resetStore();
    return 0;
}
