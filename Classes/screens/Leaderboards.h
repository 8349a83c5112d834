#pragma once
// The game's Play Games leaderboards and what a counted play of a published chart submits to each:
// its score and its longest combo (Play Games keeps each player's best). Their ids are those of the
// game's Play Games entry, settings that a configuration may change.
#include <cstdint>
#include <string>

#include "protocol/LeaderboardTable.h"

struct Scores;

class Leaderboards {
  public:
    struct Board {
        // Which of the entry's boards (its default id).
        protocol::LeaderboardKey key;
        // The setting naming its id ("leaderboard_score" in quilmora.conf, or the environment
        // variable).
        const char* setting;
        const char* envName;
        // What a play submits.
        std::uint64_t (*value)(const Scores& scores);
    };
    static constexpr int kCount = int(protocol::kLeaderboardCount);
    static const Board kBoards[kCount];

    // The board's configured id; "" (set so in the configuration) turns the board off.
    static std::string id(const Board& board);
    // Sends the play's values to every board that has an id; nothing while the player is not
    // signed in to Play Games. Nothing waits for the answer (one that does not come is the
    // client's to send again).
    static void submit(const Scores& scores);
};
