// Movie files: any text is refused with a reason or loads as a movie that plays. An accepted
// movie is put on a node and its timeline run through every frame of its root (at most a few
// hundred ticks) with every label played, so what the checks let through is also played.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "engine/core/Ref.h"
#include "fuzz/FuzzSupport.h"
#include "movie/MovieData.h"
#include "movie/MovieNode.h"

namespace {
constexpr int kMaxTicks = 300;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::silenceLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto movie = engine::MovieData::parse(text, error);
    fuzz::check(movie ? error.empty() : !error.empty(), "a refused movie says why");
    if (!movie) return 0;

    // The node loads the file the way the game's screens do.
    const std::string path = fuzz::scratchDir() + "movie.lwf";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    engine::MovieNode* node = engine::MovieNode::create(path);
    fuzz::check(node != nullptr, "an accepted movie makes a node");
    node->retain();
    const int ticks = std::min(node->getRootMovie()->getTotalFrames() + 1, kMaxTicks);
    for (int i = 0; i < ticks; ++i) node->advanceFrame();
    for (const auto& [label, frame] : movie->root().labels) {
        node->gotoAndPlay(label);
        node->advanceFrame();
    }
    node->release();
    engine::AutoreleasePool::current().drain();
    return 0;
}
