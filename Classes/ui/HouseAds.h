#pragma once
// The desktop's advertising network: the reference service's house ads. Fills in the advertising
// bridge's links so that each surface (banner, interstitial, offer wall, recommendation wall, the
// partner's reward offer) is a service page in a web view above the running screen, the pages'
// impressions and taps reach the service's measurement, and the walls' state comes from the
// service. Also the one advertising incentive every tap on an ad leads to.
#include <string>

#include "Classes/platform/ApplilinkConnect.h"
#include "engine/json/Json.h"

class CMWebView;
namespace engine {
class WebView;
}

namespace HouseAds {

// Installs the links into ApplilinkConnect (part of the game's start-up).
void install();
// Takes every ad page off its screen and forgets the views.
void reset();

// The page address of a surface at a placement: under the service's versioned base, carrying
// the player's page token.
std::string pageAddress(AdSurface surface, const std::string& placement);
// The view showing a surface, or nullptr.
CMWebView* view(AdSurface surface);

// The advertising incentive: when FlagData says it is available, asks the service for the
// present; on success the page in `view` (may be null) hides its coin gifts.
void grantIncentive(engine::WebView* view);
// The house-ad reports of a page ("showOwnAd", "touchOwnAd"): the placement ("ADL_TOP" when
// empty), the advertised target and the creative; a tap then leads to the incentive.
void ownAd(bool touch, engine::WebView* view, const Json& params);

}  // namespace HouseAds
