/*
 * Pairs each leaderboard with the function that picks its value from a play's scores; submit walks
 * this table, looks up each board's id and sends the value.
 */
#include "Classes/screens/Leaderboards.h"

#include <algorithm>

#include "Classes/GameBM/Score/Score.h"
#include "Classes/data/GameConfig.h"
#include "Classes/platform/GooglePlayGamesServices.h"
#include "engine/core/Log.h"

namespace {
std::uint64_t score(const Scores& s) {
    // The clamp comes before the cast, since a negative score made unsigned would become an
    // enormous one: -1 is sent as 0.
    return std::uint64_t(std::max(0, s.score));
}
std::uint64_t longestCombo(const Scores& s) {
    return std::uint64_t(std::max(0, s.maxCombo));
}
}  // namespace

const Leaderboards::Board Leaderboards::kBoards[kCount] = {
    {protocol::LEADERBOARD_SCORE, "leaderboard_score", "QUILMORA_LEADERBOARD_SCORE", score},
    {protocol::LEADERBOARD_COMBO, "leaderboard_combo", "QUILMORA_LEADERBOARD_COMBO", longestCombo},
};

std::string Leaderboards::id(const Board& board) {
    return GameConfig::getString(board.setting, board.envName, protocol::leaderboardId(board.key));
}

void Leaderboards::submit(const Scores& scores) {
    if (!GooglePlayGamesServices::isSignedIn()) return;
    for (const Board& board : kBoards) {
        const std::string boardId = id(board);
        // An empty id skips just this board; the loop goes on to the rest.
        if (boardId.empty()) continue;
        engine::log("Leaderboards::submit %s %llu", boardId.c_str(), static_cast<unsigned long long>(board.value(scores)));
        GooglePlayGamesServices::submitScore(boardId, board.value(scores));
    }
}
