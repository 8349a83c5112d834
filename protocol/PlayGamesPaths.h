#pragma once
// The reference service's Play Games calls, for the desktop's local account: sign-in, the
// achievements, leaderboard scores and saved games of a player. Each is a POST of a form with
// the player's id and secret ("player", "secret") answering JSON with "stat"; the pages are GETs.
// Paths are relative to the service root.
namespace protocol {

constexpr const char* kPlayGamesSignIn = "play_games/sign_in";
constexpr const char* kPlayGamesAchievementsFetch = "play_games/achievements/fetch";
constexpr const char* kPlayGamesAchievementsUnlock = "play_games/achievements/unlock";
constexpr const char* kPlayGamesAchievementsIncrement = "play_games/achievements/increment";
constexpr const char* kPlayGamesScoreSubmit = "play_games/leaderboards/submit";
constexpr const char* kPlayGamesSnapshotOpen = "play_games/snapshots/open";
constexpr const char* kPlayGamesSnapshotRead = "play_games/snapshots/read";
constexpr const char* kPlayGamesSnapshotCommit = "play_games/snapshots/commit";
constexpr const char* kPlayGamesSnapshotResolve = "play_games/snapshots/resolve";
// Pages: followed by the player's id / the leaderboard's id.
constexpr const char* kPlayGamesAchievementsPage = "play_games/achievements/view/";
constexpr const char* kPlayGamesLeaderboardPage = "play_games/leaderboards/view/";

// "stat" of a Play Games call, beside STAT_OK, STAT_FAILED and STAT_BAD_PARAMETER.
enum PlayGamesStat : int {
    // No such player, or not its secret.
    STAT_NOT_SIGNED_IN = 20,
    // The commit was based on an older version than the stored one: it is kept as the conflict's
    // other version until an open resolves it.
    STAT_SNAPSHOT_CONFLICT = 21,
    // An achievement id that is not the game's, or a version that is not stored.
    STAT_NOT_FOUND = 22,
};

}  // namespace protocol
