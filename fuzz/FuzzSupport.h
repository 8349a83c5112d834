#pragma once
// What every fuzz target shares: a quiet process (the code under test logs every refusal, which
// would swamp the run) and a check that stops the run when an invariant breaks.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/Log.h"

namespace fuzz {

inline void silenceLog() {
    engine::setLogSink([](const std::string&) {});
}

// Aborts (libFuzzer then saves the input) when `ok` is false.
inline void check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "fuzz invariant broken: %s\n", what);
    std::abort();
}

}  // namespace fuzz
