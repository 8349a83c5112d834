/*
 * Loads the enciphered save file into one JSON object, serves its slots to the records and writes
 * it back after changes. A change goes through setValue() to setSaveFlag(), which marks a write as
 * pending and either runs it at once or schedules it on the current screen layer. The delayed
 * calls, flush() and the exit handler all end in writeIfPending(), so one request is written once.
 * The records hold their own copies of the slots, which is why replacing the store must also
 * reload them.
 */
#include "Classes/data/SimpleSave.h"

#include <cstdlib>

#include "Classes/data/AchievementsLink.h"
#include "Classes/platform/AtomicFile.h"
#include "Classes/data/CurrentScreenLayer.h"
#include "Classes/data/EditData.h"
#include "Classes/data/FlagData.h"
#include "Classes/data/GameKeys.h"
#include "Classes/data/GameSetting.h"
#include "Classes/data/NetWorkData.h"
#include "Classes/data/UserData.h"
#include "Classes/platform/GooglePlayGamesServices.h"
#include "engine/action/Action.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/scene/Node.h"

const char* const SimpleSave::FILE_NAME = "data.qm";

namespace {
SimpleSave* sInstance = nullptr;
// Record setters save the whole record on every change; the delay makes a burst one write.
constexpr float kWriteDelaySeconds = 0.1f;

std::string slotName(SimpleSave::SimpleSaveKey key) {
    return std::to_string(static_cast<int>(key));
}

std::string indentOf(int level) {
    return std::string(static_cast<size_t>(level) * 4, ' ');
}

// Declared ahead because logArray() and logMembers() call each other for nested values.
void logMembers(const Json::object& members, int level);

void logArray(const Json::array& items, int level) {
    std::string indent = indentOf(level);
    engine::log("%s{", indent.c_str());
    for (const Json& item : items) {
        if (item.is_object()) {
            logMembers(item.object_items(), level + 1);
        } else if (item.is_array()) {
            logArray(item.array_items(), level + 1);
        } else {
            engine::log("%s%s", indent.c_str(), item.dump().c_str());
        }
    }
    engine::log("%s}", indent.c_str());
}

void logMembers(const Json::object& members, int level) {
    std::string indent = indentOf(level);
    for (const auto& [key, value] : members) {
        if (value.is_object()) {
            engine::log("%s%s:{", indent.c_str(), key.c_str());
            logMembers(value.object_items(), level + 1);
            engine::log("%s},", indent.c_str());
        } else if (value.is_array()) {
            engine::log("%s%s:[", indent.c_str(), key.c_str());
            logArray(value.array_items(), level + 1);
            engine::log("%s],", indent.c_str());
        } else {
            engine::logLine(indent + key + ": " + value.dump() + ",");
        }
    }
}

// The store is never deleted, so the pointer is still valid when this runs at exit.
void flushAtExit() {
    if (sInstance) sInstance->flush();
}
}  // namespace

SimpleSave* SimpleSave::getInstance() {
    if (!sInstance) sInstance = new SimpleSave();
    return sInstance;
}

SimpleSave::SimpleSave() : mSaveKey(GameKeys::saveKey()), mValues(readSaveFile()) {
    // The exit flush writes a file and logs; the statics it uses are constructed first so that
    // they are destroyed after it runs.
    engine::setLogSink(engine::setLogSink(nullptr));
    std::atexit(flushAtExit);
}

std::string SimpleSave::savePath() {
    return engine::FileUtils::getInstance().getWritablePath() + FILE_NAME;
}

Json::object SimpleSave::decode(const std::string& bytes, const std::string& key) {
    std::string err;
    Json parsed = Json::parse(xorEncode(bytes, key), err);
    // The wrong key usually yields text that does not parse, which ends here as an empty store,
    // just like a missing file.
    if (!err.empty() || !parsed.is_object()) return {};
    return parsed.object_items();
}

// Runs inside the constructor while sInstance is still null, so nothing here may call
// getInstance(), which would start a second construction.
Json::object SimpleSave::readSaveFile() {
    std::vector<unsigned char> bytes;
    if (!engine::FileUtils::getInstance().getDataFromFile(savePath(), bytes)) return {};
    return decode(std::string(bytes.begin(), bytes.end()), GameKeys::saveKey());
}

std::string SimpleSave::xorEncode(std::string data, std::string key) {
    // An empty key leaves the data as it is and keeps the modulo below from dividing by zero. With
    // a three-byte key, data byte 4 is combined with key[1].
    if (key.empty()) return data;
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(data[i] ^ key[i % key.size()]);
    return data;
}

Json SimpleSave::getValue(SimpleSaveKey key) {
    return getValue(slotName(key));
}

Json SimpleSave::getValue(const std::string& key) {
    return mValues[key];
}

void SimpleSave::setValue(SimpleSaveKey key, const Json& value, bool) {
    setValue(slotName(key), value);
}

void SimpleSave::setValue(const std::string& key, const Json& value, bool) {
    mValues[key] = value;
    setSaveFlag();
}

void SimpleSave::setSaveFlag() {
    // The change stays in memory and is not marked as pending, so flush() will not write it
    // either. It reaches the file with the first write requested after slot "0" is filled.
    if (getValue(USER_DATA).is_null()) return;
    mPending = true;
    engine::Node* layer = gCurrentScreenLayer();
    if (!layer) {
        // Without a layer there is nothing to run the delay on.
        writeIfPending();
        return;
    }
    // Every change schedules its own call; the first to run writes them all, the others find
    // nothing pending.
    layer->runAction(engine::Sequence::create(engine::DelayTime::create(kWriteDelaySeconds),
                                              engine::CallFunc::create([this] { writeIfPending(); })));
}

void SimpleSave::writeIfPending() {
    if (!mPending) return;
    // Cleared before saving, so that a request made while save() runs stays pending instead of
    // being lost.
    mPending = false;
    save();
}

void SimpleSave::flush() {
    writeIfPending();
}

// Leaves mPending alone, so a direct call does not cancel a write that is already waiting.
void SimpleSave::save() {
    std::string text = Json(mValues).dump();
    // A file that cannot be written is skipped; the previous complete file stays in place.
    gWriteFileAtomically(savePath(), xorEncode(text, mSaveKey));
    GooglePlayGamesServices::save(text);
}

// With slot "0" gone, setSaveFlag() requests nothing until the user record is saved again.
void SimpleSave::deleteSave() {
    engine::FileUtils::getInstance().removeFile(savePath());
    mValues.clear();
    // A write still waiting would bring the deleted file back.
    mPending = false;
}

void SimpleSave::forceUpdate(Json data) {
    mValues = data.is_object() ? data.object_items() : Json::object();
    // Each record would otherwise keep its old copy, and its next change would write that copy
    // over the new slot.
    AchievementsLink::reload();
    EditData::getInstance()->reload();
    FlagData::getInstance()->reload();
    GameSetting::getInstance()->reload();
    NetWorkData::getInstance()->reload();
    UserData::getInstance()->reload();
    // Comes after the reloads and has an effect only if the new data holds a user record.
    setSaveFlag();
}

void SimpleSave::showLog() {
    engine::log("{");
    logMembers(mValues, 1);
    engine::log("}");
}
