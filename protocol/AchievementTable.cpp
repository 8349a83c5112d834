/*
 * Builds achievement ids from one shared prefix and a suffix per table row, and turns such ids
 * back into keys. The row index is the key, so achievementId() and achievementKey() undo each
 * other only while rows keep their places: moving a row gives its key another id.
 */
#include "protocol/AchievementTable.h"

#include <cstring>

#ifndef QUILMORA_ACHIEVEMENT_ID_PREFIX
#define QUILMORA_ACHIEVEMENT_ID_PREFIX "CgkIqm0r4e9TEAIQ"
#endif
// The prefix must be a string literal: sizeof counts its characters and the closing null, hence
// the - 1.
static_assert(sizeof(QUILMORA_ACHIEVEMENT_ID_PREFIX) - 1 == 16, "the achievement id prefix has 16 characters");

namespace protocol {

// The suffixes are the entry's achievement numbers 1 to 30 as Play Games writes them.
const AchievementInfo kAchievements[kAchievementCount] = {
    {"AQ", 0, false},    {"Ag", 0, false},   {"Aw", 2, false},   {"BA", 7, false},  {"BQ", 14, false},
    {"Bg", 0, false},    {"Bw", 10, false},  {"CA", 100, false}, {"CQ", 300, false}, {"Cg", 500, false},
    {"Cw", 1000, false}, {"DA", 0, false},   {"DQ", 10, false},  {"Dg", 100, false}, {"Dw", 300, false},
    {"EA", 0, false},    {"EQ", 10, false},  {"Eg", 100, false}, {"Ew", 300, false}, {"FA", 0, false},
    {"FQ", 10, false},   {"Fg", 100, false}, {"Fw", 0, false},   {"GA", 10, false}, {"GQ", 50, false},
    {"Gg", 0, false},    {"Gw", 0, false},   {"HA", 0, false},   {"HQ", 0, true},   {"Hg", 0, true},
};

std::string playGamesEntryId(const char* suffix) {
    return std::string(QUILMORA_ACHIEVEMENT_ID_PREFIX) + suffix;
}

std::string achievementId(std::size_t key) {
    if (key >= kAchievementCount) return "";
    return playGamesEntryId(kAchievements[key].idSuffix);
}

int achievementKey(const std::string& id) {
    const std::size_t prefix = sizeof(QUILMORA_ACHIEVEMENT_ID_PREFIX) - 1;
    // Exactly 18 characters can match. The prefix followed by "BQ" passes and is found in the
    // fifth row, giving key 4.
    if (id.size() != prefix + 2 || id.compare(0, prefix, QUILMORA_ACHIEVEMENT_ID_PREFIX) != 0) return -1;
    for (std::size_t key = 0; key < kAchievementCount; ++key) {
        if (std::strcmp(id.c_str() + prefix, kAchievements[key].idSuffix) == 0) return static_cast<int>(key);
    }
    return -1;
}

}  // namespace protocol
