#pragma once
// Calls the screen base makes into modules that are not part of the program yet: the header's
// back button and the shared menu furniture. Each entry stays empty (the call is skipped) until
// its module fills it in when the program starts.
#include <functional>

struct ScreenSeams {
    // Header::setHiddenBack(hidden).
    std::function<void(bool hidden)> headerSetHiddenBack;
    // CommonLayer::resetStatic(): drops the shared header, footer and web view.
    std::function<void()> commonLayerResetStatic;
};

ScreenSeams& screenSeams();
