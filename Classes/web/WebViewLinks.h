#pragma once
// What the web views need from the menu furniture and widgets, which are built above them: the
// header's title and back button, the footer's tab, the error banner, the network alert, the
// loading indicator and the screen on show. Each is one named function with a working default
// (nothing to show it on); the screen base layer installs the real ones at start-up.
#include <functional>
#include <string>

#include "engine/core/Math.h"

namespace engine {
class Node;
}

struct WebViewLinks {
    std::function<void(const std::string& title)> headerSetTitle;
    std::function<void(bool hidden)> headerSetHiddenBack;
    // The footer's tab (1 to 4; 1 when there is no footer) and a change of it.
    std::function<int()> footerGetTab;
    std::function<void(int tab)> footerSetTab;
    // The lock category of the screen on show ("" when none).
    std::function<std::string()> currentCategory;
    // The network alert above the screen on show; onButton runs when its button is pressed.
    std::function<void(std::function<void()> onButton)> showNetworkAlert;
    // A new error banner (autoreleased) fitted to an area, or nullptr when it cannot be made.
    std::function<engine::Node*(const engine::Size& area)> makeErrorNode;
    // The loading indicator of the screen on show: shown (true) or closed at once (false).
    std::function<void(bool show)> setLoading;
    // The achievement list's text handed to pages ("setAchievement(...)").
    std::function<std::string()> achievementsText;
};

// The links in use, with the defaults above until replaced.
WebViewLinks& gWebViewLinks();
// Puts every link back to its default.
void gResetWebViewLinks();
