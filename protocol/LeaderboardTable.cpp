#include "protocol/LeaderboardTable.h"

#include "protocol/AchievementTable.h"

namespace protocol {

namespace {
// The entry numbers its items in one sequence: the 30 achievements, then these.
const char* const kIdSuffixes[kLeaderboardCount] = {"Hw", "IA"};
}  // namespace

std::string leaderboardId(std::size_t key) {
    return key < kLeaderboardCount ? playGamesEntryId(kIdSuffixes[key]) : "";
}

int leaderboardKey(const std::string& id) {
    for (std::size_t key = 0; key < kLeaderboardCount; ++key)
        if (id == leaderboardId(key)) return static_cast<int>(key);
    return -1;
}

}  // namespace protocol
