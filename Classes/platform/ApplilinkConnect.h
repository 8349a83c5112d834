#pragma once
// The advertising network: the banner area and full-screen interstitials. The desktop and
// headless builds show no advertisement; they record the calls (PlatformCalls) and keep whether
// an interstitial is open.
#include <string>

class ApplilinkConnect {
  public:
    static void closeAdArea();
    static void openInterstitial(const std::string& placement);
    static void closeInterstitial();
    // The placement of the interstitial on show, or empty.
    static const std::string& openPlacement();

  private:
    static std::string sOpen;
};
