#pragma once
// The game's Play Games leaderboards, shared by the game (what a counted play submits to each,
// Classes/screens/Leaderboards.h) and the service (their names on the leaderboard pages). A
// board's id is the entry's prefix (QUILMORA_ACHIEVEMENT_ID_PREFIX) and two characters of its own;
// a game may be configured with other ids, whose pages then show the bare id.
#include <cstddef>
#include <string>

namespace protocol {

enum LeaderboardKey : std::size_t { LEADERBOARD_SCORE = 0, LEADERBOARD_COMBO = 1 };
constexpr std::size_t kLeaderboardCount = 2;

// The id of the board `key`; empty for any other key.
std::string leaderboardId(std::size_t key);
// The key of one of these ids, or -1.
int leaderboardKey(const std::string& id);

}  // namespace protocol
