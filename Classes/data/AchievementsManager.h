#pragma once
// The game's 30 achievements: their progress (a record per achievement id in the save slot
// ACHIEVEMENTS), the game events that advance them, the report of each unlock to the service
// (which grants its reward) and the reconciliation with Play Games. Records only move forward:
// "lock"/"hidden" to "unlock", "value" up, "reword" to true.
#include <functional>
#include <map>
#include <string>

#include "engine/json/Json.h"

class AchievementData {
  public:
    // The achievement index, 0 to 29.
    using AchievementsKey = int;
    struct AchievementInfo {
        std::string id;
        int max;
        bool hidden;
    };
    static std::map<AchievementsKey, AchievementInfo> create_map();
};

class AchievementsManager {
  public:
    using AchievementsKey = AchievementData::AchievementsKey;
    // Sends the unlock of one achievement to the service and tells `done` whether it was stored.
    using Sender = std::function<void(const std::string& id, std::function<void(bool ok)> done)>;

    static AchievementsManager* getInstance();
    static const std::map<AchievementsKey, AchievementData::AchievementInfo> idMap;

    // A fresh record for every achievement, then saved.
    void init();
    static Json makeJson(int max, bool hidden);
    void increment(AchievementsKey key, bool save);
    void increment(const std::string& id, int steps, bool save);
    void unlock(AchievementsKey key, bool save);
    void unlock(const std::string& id, bool save);
    void sendUnlock(const std::string& id);
    // Unlocks key 0 once keys 1 to 29 are all unlocked.
    void QMMaster();
    // Reconciles with Play Games: each side takes the further progress of the two.
    void sync();
    void save();
    void reload();
    void deleteSave();
    // The records as JSON text, id -> record.
    std::string toString() const;

    // The game's events.
    void first();
    void login();
    void clear(int rank);
    void upload();
    void firstPlayed();
    void coin(int n);
    void fullcombo();
    void score468(int score);
    void combo468(int combo);

    // The record of an achievement (null for an id that is not the game's).
    Json record(AchievementsKey key) const;
    // Makes the save store's coin and reload calls reach this manager.
    void installLinks();
    // How unlocks reach the service (installed by the game's start-up; by default none do).
    static void setSender(Sender sender);

  private:
    AchievementsManager();
    void setMember(const std::string& id, const std::string& name, const Json& value);
    bool isUnlocked(const std::string& id) const;
    // The slot's records, each checked: an id the game does not know is dropped, a damaged or
    // missing record is made fresh, and "max" always comes from the table.
    void readSlot();

    std::map<std::string, Json> mRecords;
};
