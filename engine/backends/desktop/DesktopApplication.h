#pragma once
// The desktop's application services: addresses open in the desktop's default handler (the web
// browser for http and https), ending asks the host to stop after the frame, and the layer order
// goes to the host's overlay.
#include <string>

#include "engine/app/Application.h"

namespace engine {
namespace desktop {

class DesktopHost;

class DesktopApplication : public Application {
  public:
    explicit DesktopApplication(DesktopHost& host) : mHost(host) {}

    // Only web and mail addresses are handed on: an address from a page or a reply must not
    // start whatever program a local scheme (file:, a custom handler) would.
    bool openURL(const std::string& url) override;
    void end() override;
    void setGameLayerInFront(bool gameInFront) override;
    // The GTK clipboard (the one Ctrl+V pastes from), kept for other programs after the game ends.
    bool copyText(const std::string& text) override;

    // Whether openURL would hand the address on.
    static bool isOpenable(const std::string& url);

  private:
    DesktopHost& mHost;
};

}  // namespace desktop
}  // namespace engine
