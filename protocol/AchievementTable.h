#pragma once
// The game's 30 achievements, shared by the game (progress, Play Games) and the service (the
// reward for each one, once per account). An achievement's id is its Play Games id: the entry's
// 16-character prefix (a build setting, QUILMORA_ACHIEVEMENT_ID_PREFIX) and two characters of
// its own.
#include <cstddef>
#include <string>

namespace protocol {

constexpr std::size_t kAchievementCount = 30;

struct AchievementInfo {
    // The id's last two characters; the whole id is achievementId(key).
    const char* idSuffix;
    // Steps needed; 0 for an achievement of one step.
    int max;
    // Secret until unlocked.
    bool hidden;
};

// Indexed by the achievement key, 0 to 29.
extern const AchievementInfo kAchievements[kAchievementCount];

// An id of the game's Play Games entry: the entry's prefix and `suffix` (two characters).
std::string playGamesEntryId(const char* suffix);
// The Play Games id of the achievement `key` (0 to 29); empty for any other key.
std::string achievementId(std::size_t key);
// The key of an achievement id, or -1 when it is not one of the game's own.
int achievementKey(const std::string& id);

}  // namespace protocol
