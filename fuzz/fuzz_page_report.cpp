// Reports of the video page: the page navigates to native: addresses (its state, position and
// loaded share), which the player intercepts. Any address is either refused as a report, with the
// state and figures it carries, or let through as an ordinary page load.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Classes/DDSystem/ddPlayLinks.h"
#include "Classes/scene/YoutubeWebPlayer.h"
#include "fuzz/FuzzSupport.h"

namespace {
YoutubeWebPlayer* sPlayer = nullptr;
int sEndStatus = 0;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::silenceLog();
    // No web view backend is installed: the player runs without a page, as on a platform
    // without one, and its reports come from here.
    ddPlayLinks().endScreen = [](int status) { sEndStatus = status; };
    sPlayer = new YoutubeWebPlayer();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string url(reinterpret_cast<const char*>(data), size);
    std::string name;
    std::vector<std::string> args;
    const bool command = YoutubeWebPlayer::getSchemeCommand(url, name, args);
    fuzz::check(!command || url.compare(0, 7, "native:") == 0, "only native: addresses are commands");

    sEndStatus = 0;
    const bool load = sPlayer->onShouldStartLoading(url);
    fuzz::check(!load || url.find("youtubePlay") == std::string::npos, "a play request is never loaded");
    const int state = sPlayer->getPlayerState();
    fuzz::check(state >= YoutubeWebPlayer::kNone && state <= YoutubeWebPlayer::kLoadBusy, "a known state");
    fuzz::check(sEndStatus == 0 || sEndStatus == 3, "an error report quits the play");
    return 0;
}
