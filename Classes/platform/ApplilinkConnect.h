#pragma once
// The advertising network: banners, interstitials, the offer wall (rewards for trying what it
// offers), the recommendation wall with its unread counter, and the house ads the pages report.
// On the desktop the network is the reference service's house ads: every surface is a service
// page that AdLinks shows in the game's web view layer, and the walls' state comes from the
// service. This class keeps what is open, the state last reported and the close functions of the
// recommendation wall; the phone's build calls the shell's Java class instead
// (android/JniBridges.h).
#include <functional>
#include <map>
#include <string>

namespace engine {
class Node;
}

// The places the network shows something.
enum class AdSurface { BANNER, INTERSTITIAL, REWARD_WALL, RECOMMEND_WALL, REWARD_OFFER };

// How the program shows the network's pages and reaches its service, filled in at start-up by
// the layer that owns the web views. The defaults log that this program shows no advertising and
// report nothing, which is what a program without web views (a tool, a unit test) wants.
struct AdLinks {
    // Shows the surface's page for a placement; a banner gets its size in points (0 elsewhere).
    // For REWARD_OFFER the placement is the partner's location.
    std::function<void(AdSurface surface, const std::string& placement, int width, int height)> show;
    // Takes the surface's page away.
    std::function<void(AdSurface surface)> hide;
    // Reports a measurement to the service: "show" and "touch" of a house ad (location, the
    // advertised target, the creative) and "analysis" (one text).
    std::function<void(const std::string& kind, const std::string& a, const std::string& b,
                       const std::string& c)>
        measure;
    // Asks the service for the walls' state of the current player; the answer comes back through
    // ApplilinkConnect::setStatus.
    std::function<void()> fetchStatus;
};

class ApplilinkConnect {
  public:
    // The walls' state as the network last reported it.
    struct Status {
        bool rewardAvailable = false;
        bool rewardAllInstalled = false;
        bool recommendAvailable = false;
        int unread = 0;
    };

    // The network's start-up with the stored user id ("" on a first start), and a user id known
    // later; either fetches the walls' state when an id is known.
    static void initialize(bool testMode, bool debugLog, const std::string& uid);
    static void setUserID(const std::string& uid);
    static bool isInitialize();
    // True while the offer wall / the recommendation wall is open (its reward or close is awaited).
    static bool isWaitReward();
    static bool isWaitRecommend();

    static int unReadCount();
    static bool is_openRewardAppliView();
    static bool is_rewardAllInstall();
    static bool is_openRecommendAppliView();
    static void openRewardAppliView(const std::string& placement);
    static void openRecommendAppliView(const std::string& placement);

    static void openInterstitial(const std::string& placement);
    static void closeInterstitial();
    // The placement of the interstitial on show, or empty.
    static const std::string& openPlacement();
    // A banner area at a placement, in points; one banner at a time.
    static void openAdArea(const std::string& placement, float width, float height);
    static void closeAdArea();
    // The placement of the banner on show, or empty.
    static const std::string& bannerPlacement();

    // House-ad impressions and taps reported by pages, and free analysis data.
    static void showOwnAd(const std::string& location, const std::string& appliIdTo, const std::string& creativeId);
    static void touchOwnAd(const std::string& location, const std::string& appliIdTo, const std::string& creativeId);
    static void postAnalysisData(const std::string& text);

    // Functions run when the recommendation wall closes, one per owner node.
    static void addCloseEvent(engine::Node* owner, std::function<void()> event);
    static void removeCloseEvent(engine::Node* owner);
    static void doCloseEvent();

    // The wall page was closed by the player (the shell's recommend-close callback on the
    // phone): the wall is no longer open, its entries have been seen, and the close functions run.
    static void onRecommendClose();
    // The offer wall or the interstitial was closed by the player.
    static void onRewardClose();
    static void onInterstitialClose();

    // The walls' state reported by the network.
    static void setStatus(const Status& status);
    static const Status& status();

    static void setLinks(AdLinks links);
    static const AdLinks& links();
    // Back to the state before initialize(): nothing open, no status, no close functions.
    static void reset();
};

// The partner's reward offer page.
class CAReword {
  public:
    // Opens the offer page of the partner for a player and a location. The desktop addresses the
    // page with the player's page token like every service page, so `uid` is not sent.
    static void open(const std::string& uid, const std::string& location);
};
