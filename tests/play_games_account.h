#pragma once
// The desktop's Play Games account (the local account of the reference service) of a test, and of
// the game programs it starts: a file in the test's own temporary directory, so that no test reads
// or signs in the account of the person running the tests.
#include <stdlib.h>

#include <string>

inline void gUseTestPlayGamesAccount(const std::string& dir) {
    setenv("QUILMORA_PLAY_GAMES_ACCOUNT", (dir + "/play-games-account.json").c_str(), 1);
}
