#pragma once
// The advertising network: the banner area and full-screen interstitials. The desktop and
// headless builds show no advertisement; they record the calls (PlatformCalls) and keep whether
// an interstitial is open.
#include <string>

class ApplilinkConnect {
  public:
    // The network's start-up with the stored user id ("" on a first start), and a user id known later.
    static void initialize(bool testMode, bool debugLog, const std::string& uid);
    static void setUserID(const std::string& uid);
    static void closeAdArea();
    static void openInterstitial(const std::string& placement);
    static void closeInterstitial();
    // The placement of the interstitial on show, or empty.
    static const std::string& openPlacement();

    // The recommendation wall: whether it can be shown, how many entries the player has not seen,
    // and opening it at a placement ("ADL_TOP", "ADL_PERMANENT").
    static bool is_openRecommendAppliView();
    static int unReadCount();
    static void openRecommendAppliView(const std::string& location);
    // A banner area at a placement, in points.
    static void openAdArea(const std::string& location, float width, float height);
    // Stand-in only: whether the recommendation wall is available and its unread count.
    static void setRecommendAvailable(bool available, int unread);

  private:
    static std::string sOpen;
    static bool sRecommendAvailable;
    static int sUnread;
};
