#pragma once
// Runs the deep link the game was opened with (a shared chart's public page, a desktop
// "quilmora://" link): the pending link of SchemeHelper decides which screen it opens.
#include <string>

class QMRunScheme {
  public:
    // The one kind of link the game opens: a chart's page in the chart list.
    static constexpr const char* kOpenVazade = "openVazade";

    // Takes the pending link; when it is a chart link, replaces the screen by that chart's page
    // and returns true. Any other link (or none) is dropped and false returned.
    static bool run();
    // Makes a link arriving on a screen that takes it (the chart list, the editor's video search,
    // sharing, settings) run at once (once, at start-up).
    static void install();
    // Whether a screen of that lock category runs a link at once.
    static bool takesLinks(const std::string& category);
};
