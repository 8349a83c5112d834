#pragma once
// Notifications through the desktop's notification service: the session bus's
// org.freedesktop.Notifications, which every Linux desktop provides (GNOME Shell, Plasma, dunst,
// mako, ...). Sending does not wait for the service; its refusal is logged when it arrives.
#include <string>

namespace engine {
namespace desktop {

class DesktopNotifier {
  public:
    // Hands the notification to the service under the application name `app`. False when there is
    // no session bus to send it on (a bare X server, a console), so the caller knows nothing showed.
    static bool notify(const std::string& app, const std::string& title, const std::string& body);

    // The text as the service must receive it: valid UTF-8 (broken bytes become U+FFFD) with the
    // characters a service that reads the body as markup would take for tags escaped.
    static std::string plainText(const std::string& text, bool escapeMarkup);
};

}  // namespace desktop
}  // namespace engine
