#pragma once
// What every fuzz target shares: a quiet process (the code under test logs every refusal, which
// would swamp the run), a check that stops the run when an invariant breaks, and a scratch folder.
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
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

inline std::string makeScratchDir() {
    const char* tmp = std::getenv("TMPDIR");
    const std::string base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : (tmp && *tmp ? tmp : "/tmp");
    std::string pattern = base + "/qm_fuzz_XXXXXX";
    check(mkdtemp(pattern.data()) != nullptr, "a scratch folder");
    return pattern + "/";
}

void removeScratchDir();

// A fresh folder (ending in '/') removed when the process ends. Memory-backed when /dev/shm exists:
// the save store syncs every write to the disk, which would make a disk-backed run crawl.
inline const std::string& scratchDir() {
    static const std::string dir = makeScratchDir();
    // Registered after the name exists, so the removal runs before the name is destroyed.
    static const int registered = std::atexit(removeScratchDir);
    (void)registered;
    return dir;
}

inline void removeScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(scratchDir(), ec);
}

}  // namespace fuzz
