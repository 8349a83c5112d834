#pragma once
// The pending deep link: the JSON text the shell hands over when the game is opened through a link.
// It runs at once on the screens that can take it (the link's runner decides what it opens) and
// waits on any other screen until the title flow or such a screen asks for it.
#include <functional>
#include <string>

#include "engine/json/Json.h"

class SchemeHelper {
  public:
    // Parses and keeps `text` as the pending deep link, then runs it when the current screen takes
    // deep links. Text that is not JSON is logged and dropped, leaving any pending link.
    static void setScheme(const std::string& text);
    // The pending deep link (an empty object when there is none), which is then cleared.
    static Json popScheme();
    // Whether a deep link is pending.
    static bool hasScheme();

    // Links filled in by the screens: whether the current screen is one that runs a deep link at
    // once (a select screen, the chart-sharing selection, sharing or settings), and the runner.
    // Defaults: no such screen; the runner does nothing.
    static std::function<bool()> sScreenTakesScheme;
    static std::function<void()> sRunScheme;
};
