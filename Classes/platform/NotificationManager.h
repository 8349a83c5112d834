#pragma once
// Local notifications. The game hands over a request (JSON: "method" "notification", "time" in
// seconds since the epoch, "params" with "type", "ticker", "title", "text", "summary", "picture");
// a later request replaces the scheduled one. On the desktop the scheduled notification is kept in
// "notifications.json" in the writable directory, so it survives the program's end, and is shown
// through the presenter once it is due while the game runs (startShowing checks every second).
#include <functional>
#include <optional>
#include <string>

class NotificationManager {
  public:
    struct Notice {
        long long time = 0;  // seconds since the epoch; due from then on
        std::string type;    // "normal", "big" or "picture"
        std::string ticker;
        std::string title;
        std::string text;
        std::string summary;
        std::string picture;
    };

    // Schedules the request's notification in place of any earlier one. A text that is not such a
    // request is logged and dropped, leaving the scheduled one. Without "time" it is due at once.
    static void setNotification(const std::string& json);
    // The last request text handed over ("" when none).
    static const std::string& lastNotification();
    // Cancels the scheduled notification.
    static void removeNotification();
    // The scheduled notification, if any.
    static std::optional<Notice> scheduled();

    // Shows the scheduled notification when it is due at `now` (seconds since the epoch) and
    // forgets it; true when one was shown.
    static bool showDue(long long now);
    // Checks once a second on the engine's scheduler, with the system clock.
    static void startShowing();
    // Who shows a notification. Default: the log. The game puts up a toast.
    static void setPresenter(std::function<void(const Notice&)> presenter);

    static std::string storePath();
    // Forgets what was read from the file, so the next use reads it again (a new program run).
    static void reload();
};
