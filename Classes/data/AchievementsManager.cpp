/*
 * Keeps one JSON record per achievement in memory, moves it forward on game events and writes the
 * whole table back to the save slot. The event methods call increment or unlock by key; these turn
 * the key into an id, change the record through setMember and report a new unlock both to the
 * installed sender and to Play Games. The sender's answer and the Play Games fetch come back in
 * callbacks that change the same records and save them. Events other than first go on to QMMaster,
 * which checks whether key 0 is now due.
 */
#include "Classes/data/AchievementsManager.h"

#include <algorithm>

#include "Classes/data/AchievementsLink.h"
#include "Classes/data/SimpleSave.h"
#include "Classes/platform/GooglePlayGamesServices.h"
#include "engine/core/Log.h"
#include "protocol/AchievementTable.h"

namespace {
const char* const kLock = "lock";
const char* const kHidden = "hidden";
const char* const kUnlock = "unlock";

// The function-local static is built on first use, so a sender can be installed before the manager
// exists. While it is empty, sendUnlock reports nothing.
AchievementsManager::Sender& sender() {
    static AchievementsManager::Sender s;
    return s;
}
}  // namespace

// A key is a position in the protocol table, so reordering that table would shift the meaning of
// the key numbers written into the event methods below.
std::map<AchievementData::AchievementsKey, AchievementData::AchievementInfo> AchievementData::create_map() {
    std::map<AchievementsKey, AchievementInfo> map;
    for (std::size_t key = 0; key < protocol::kAchievementCount; ++key) {
        const protocol::AchievementInfo& info = protocol::kAchievements[key];
        map[int(key)] = {protocol::achievementId(key), info.max, info.hidden};
    }
    return map;
}

const std::map<AchievementData::AchievementsKey, AchievementData::AchievementInfo> AchievementsManager::idMap =
    AchievementData::create_map();

AchievementsManager* AchievementsManager::getInstance() {
    // The instance is never deleted, so the handlers and callbacks that capture this stay valid
    // until the process ends.
    static AchievementsManager* instance = new AchievementsManager();
    return instance;
}

AchievementsManager::AchievementsManager() {
    // The records are filled before the handlers are installed, so a coin call never meets an
    // empty table.
    readSlot();
    installLinks();
}

void AchievementsManager::installLinks() {
    AchievementsLink::setCoinHandler([this](int n) { coin(n); });
    AchievementsLink::setReloadHandler([this] { reload(); });
}

void AchievementsManager::setSender(Sender s) {
    sender() = std::move(s);
}

Json AchievementsManager::makeJson(int max, bool hidden) {
    return Json::object{{"status", hidden ? kHidden : kLock}, {"value", 0}, {"max", max}, {"reword", false}};
}

void AchievementsManager::readSlot() {
    const Json slot = SimpleSave::getInstance()->getValue(SimpleSave::ACHIEVEMENTS);
    mRecords.clear();
    bool mended = false;
    for (const auto& [key, info] : idMap) {
        const Json& stored = slot[info.id];
        if (!stored.is_object()) {
            mRecords[info.id] = makeJson(info.max, info.hidden);
            mended = true;
            continue;
        }
        const std::string status = stored["status"].string_value();
        const bool known = status == kLock || status == kHidden || status == kUnlock;
        // A stored status of "open" with value -3, for a visible achievement whose table max is
        // 10, becomes "lock", 0 and 10.
        mRecords[info.id] = Json::object{{"status", known ? status : (info.hidden ? kHidden : kLock)},
                                         {"value", std::max(stored["value"].int_value(), 0)},
                                         {"max", info.max},
                                         {"reword", stored["reword"].bool_value()}};
        // Only a missing record or an unknown status causes the write-back; a raised value or a
        // refreshed max reaches the slot with the next save.
        mended = mended || !known;
    }
    // A store without the table (first start, or one that lost records) is written back whole.
    if (mended && SimpleSave::getInstance()) save();
}

void AchievementsManager::init() {
    for (const auto& [key, info] : idMap) mRecords[info.id] = makeJson(info.max, info.hidden);
    save();
}

// Copies the record's members, changes one and puts the whole back. The id must already be in the
// table, or mRecords[id] would start a record with this member alone.
void AchievementsManager::setMember(const std::string& id, const std::string& name, const Json& value) {
    Json::object record = mRecords[id].object_items();
    record[name] = value;
    mRecords[id] = record;
}

bool AchievementsManager::isUnlocked(const std::string& id) const {
    auto it = mRecords.find(id);
    return it != mRecords.end() && it->second["status"].string_value() == kUnlock;
}

Json AchievementsManager::record(AchievementsKey key) const {
    auto info = idMap.find(key);
    if (info == idMap.end()) return Json();
    auto it = mRecords.find(info->second.id);
    return it == mRecords.end() ? Json() : it->second;
}

void AchievementsManager::increment(AchievementsKey key, bool save) {
    auto info = idMap.find(key);
    if (info != idMap.end()) increment(info->second.id, 1, save);
}

void AchievementsManager::increment(const std::string& id, int steps, bool doSave) {
    engine::log("AchievementsManager::increment");
    auto it = mRecords.find(id);
    // An unlocked record is left alone, so each unlock is reported once from here, and a step of
    // zero or less cannot move the value back.
    if (it == mRecords.end() || isUnlocked(id) || steps <= 0) return;
    // With value 9, max 10 and 3 steps the total is 12: it reaches max, so the status turns to
    // unlock, and 12 is stored without being cut to max.
    const int value = it->second["value"].int_value() + steps;
    if (value >= it->second["max"].int_value()) {
        setMember(id, "status", kUnlock);
        sendUnlock(id);
    }
    setMember(id, "value", value);
    // With doSave false the change stays in memory until a later save, which lets a caller advance
    // several records and write once. Play Games is told either way.
    if (doSave) save();
    GooglePlayGamesServices::setValueAchievement(id, value);
    if (isUnlocked(id)) GooglePlayGamesServices::unlockAchievement(id);
}

void AchievementsManager::unlock(AchievementsKey key, bool save) {
    auto info = idMap.find(key);
    if (info != idMap.end()) unlock(info->second.id, save);
}

// Only the status changes: the value may stay below max, because isUnlocked goes by the status
// alone.
void AchievementsManager::unlock(const std::string& id, bool doSave) {
    if (mRecords.find(id) == mRecords.end() || isUnlocked(id)) return;
    setMember(id, "status", kUnlock);
    sendUnlock(id);
    GooglePlayGamesServices::unlockAchievement(id);
    if (doSave) save();
}

void AchievementsManager::sendUnlock(const std::string& id) {
    // Only the game's own achievements are reported; the service refuses any other id.
    if (protocol::achievementKey(id) < 0 || !sender()) return;
    // The answer may arrive after this call has returned, so the id is captured by value. A
    // refusal leaves the record unlocked with "reword" still false.
    sender()(id, [this, id](bool ok) {
        if (!ok) return;
        setMember(id, "reword", true);
        save();
    });
}

void AchievementsManager::QMMaster() {
    for (const auto& [key, info] : idMap) {
        // Key 0 is the one being decided; counting it would make it wait for itself.
        if (key == 0) continue;
        if (!isUnlocked(info.id)) {
            engine::log("AchievementsManager::QMMaster %s", mRecords[info.id].dump().c_str());
            return;
        }
    }
    unlock(AchievementsKey(0), true);
}

void AchievementsManager::sync() {
    GooglePlayGamesServices::FetchAll([this](int status, std::vector<GooglePlayGamesServices::CloudAchievement> cloud) {
        engine::log("Achievement response status: %d", status);
        // Any other status leaves the records untouched and unsaved.
        if (status != 1) return;
        for (const auto& c : cloud) {
            auto it = mRecords.find(c.id);
            if (it == mRecords.end()) continue;
            const bool localUnlocked = isUnlocked(c.id);
            if (localUnlocked && !c.unlocked) GooglePlayGamesServices::unlockAchievement(c.id);
            // An unlock learned from Play Games also sets "reword" and is not passed to the
            // sender.
            if (c.unlocked) {
                setMember(c.id, "status", kUnlock);
                setMember(c.id, "reword", true);
            }
            // The iterator is still good after setMember, which assigns to the existing map entry.
            // A max of 0 means there are no steps to compare.
            const int max = it->second["max"].int_value();
            if (max > 0) {
                const int local = it->second["value"].int_value();
                engine::log("\tc = %d, r = %d, max = %d", c.steps, local, max);
                // Play Games takes a difference here: local 7 against cloud 4 sends 3. With cloud
                // 9 against local 7 nothing is sent and the record rises to 9.
                if (local > c.steps) {
                    GooglePlayGamesServices::incrementAchievement(c.id, local - c.steps);
                } else if (c.steps > local) {
                    setMember(c.id, "value", c.steps);
                    if (c.steps >= max && !isUnlocked(c.id)) setMember(c.id, "status", kUnlock);
                }
            }
        }
        save();
    });
}

void AchievementsManager::save() {
    Json::object slot;
    for (const auto& [id, record] : mRecords) slot[id] = record;
    SimpleSave::getInstance()->setValue(SimpleSave::ACHIEVEMENTS, slot);
}

// Rebuilds the records from the slot, so progress not yet saved is dropped.
void AchievementsManager::reload() {
    readSlot();
}

void AchievementsManager::deleteSave() {
    mRecords.clear();
    init();
}

std::string AchievementsManager::toString() const {
    Json::object all;
    for (const auto& [id, record] : mRecords) all[id] = record;
    return Json(all).dump();
}

void AchievementsManager::first() {
    unlock(AchievementsKey(1), true);
}

void AchievementsManager::login() {
    increment(AchievementsKey(2), false);
    increment(AchievementsKey(3), false);
    increment(AchievementsKey(4), true);
    QMMaster();
}

// The groups add up: rank 7 advances keys 11 to 21, rank 6 keys 11 to 18, rank 5 keys 11 to 14,
// and a lower rank none. The steps do not save; one save follows them.
void AchievementsManager::clear(int rank) {
    auto steps = [this](int from, int to) {
        for (int key = from; key <= to; ++key) increment(AchievementsKey(key), false);
    };
    if (rank >= 7) steps(19, 21);
    if (rank >= 6) steps(15, 18);
    if (rank >= 5) steps(11, 14);
    if (rank >= 5) save();
    QMMaster();
}

void AchievementsManager::upload() {
    increment(AchievementsKey(22), false);
    increment(AchievementsKey(23), false);
    increment(AchievementsKey(24), true);
    QMMaster();
}

void AchievementsManager::firstPlayed() {
    unlock(AchievementsKey(25), true);
    QMMaster();
}

void AchievementsManager::coin(int n) {
    // n is tested by itself, not added to earlier calls: 998 does nothing, 999 unlocks.
    if (n < 999) return;
    unlock(AchievementsKey(26), true);
    QMMaster();
}

void AchievementsManager::fullcombo() {
    unlock(AchievementsKey(27), true);
    QMMaster();
}

void AchievementsManager::score468(int score) {
    // Looks at the last three digits: 468 and 12468 match, 4680 does not.
    if (score % 1000 != 468) return;
    unlock(AchievementsKey(28), true);
    QMMaster();
}

void AchievementsManager::combo468(int combo) {
    // The match is exact, so 467 and 469 do nothing.
    if (combo != 468) return;
    unlock(AchievementsKey(29), true);
    QMMaster();
}
