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

    // The pending-link JSON of a desktop link, "quilmora://open/?method=openVazade&yid=ID" (the
    // slash before "?" may be left out), or false with `error` saying why the text is not such a
    // link. The link comes from any web page or program, so only that one form passes: a known
    // method, a plain chart id, no other keys, no escapes, at most kMaxLinkLength bytes.
    static bool parseLink(const std::string& url, Json& scheme, std::string& error);
    // A chart id as the service makes them: 1 to 64 letters, digits, '-' or '_'.
    static bool isChartId(const std::string& text);
    static constexpr size_t kMaxLinkLength = 256;

    // Links filled in by the screens: whether the current screen is one that runs a deep link at
    // once (a select screen, the chart-sharing selection, sharing or settings), and the runner.
    // Defaults: no such screen; the runner does nothing.
    static std::function<bool()> sScreenTakesScheme;
    static std::function<void()> sRunScheme;
};
