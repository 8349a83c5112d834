/*
 * Puts the advertising bridge's surfaces on screen as web pages and talks to the ad server for it.
 * install hands ApplilinkConnect four functions: show, hide, measure and fetchStatus. A surface
 * gets its web view on first show; views() keeps that view, retained, through later hides until
 * reset. Commands from the pages come back through closeSurface and ownAd, which report to the
 * bridge or hide the view. Requests and pages identify the player by the encrypted uid, so
 * showing, reporting and fetching are skipped while there is no account.
 */
#include "Classes/ui/HouseAds.h"

#include <algorithm>
#include <map>

#include "Classes/data/FlagData.h"
#include "Classes/data/UserData.h"
#include "Classes/online/QMWebAPI.h"
#include "Classes/web/CMWebView.h"
#include "engine/core/Log.h"
#include "engine/net/HttpClient.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Scheduler.h"

namespace {

// Above the screen's own content, alerts included: an ad covers what it covers until closed.
constexpr int kAdZOrder = 1000;
// Also the value frameOf compares with to put a banner at the top, and the location ownAd assumes
// when a page names none.
constexpr const char* kDefaultPlacement = "ADL_TOP";

std::map<AdSurface, CMWebView*>& views() {
    static std::map<AdSurface, CMWebView*> shown;
    return shown;
}

const char* pathOf(AdSurface surface) {
    switch (surface) {
        case AdSurface::BANNER: return "ad/banner/";
        case AdSurface::INTERSTITIAL: return "ad/interstitial/";
        case AdSurface::REWARD_WALL: return "ad/reward/";
        case AdSurface::RECOMMEND_WALL: return "ad/recommend/";
        case AdSurface::REWARD_OFFER: return "ad/offer";
    }
    return "";
}

// Fills the base addresses on first need, so an ad request does not depend on another online call
// having run before it.
std::string versionedBase() {
    if (QM_URLV.empty()) QMWebAPI::initBaseAddresses();
    return QM_URLV;
}

// Where a surface shows, in design coordinates: a banner centred at the top ("ADL_TOP") or just
// above the footer (its height is the footer's); everything else over the whole screen.
engine::Rect frameOf(AdSurface surface, const std::string& placement, int width, int height) {
    // Example with the origin at 0 and 640 x 1136 visible: a 200 x 90 banner gets x = (640 - 200)
    // / 2 = 220, and y = 1136 - 90 = 1046 at "ADL_TOP" or y = 90 elsewhere. Negative sizes become
    // 0 and oversized ones shrink to the visible area.
    engine::Director* director = engine::Director::getInstance();
    const engine::Vec2 origin = director->getVisibleOrigin();
    const engine::Size visible = director->getVisibleSize();
    if (surface != AdSurface::BANNER) return engine::Rect(origin.x, origin.y, visible.width, visible.height);
    const float w = std::min<float>(static_cast<float>(std::max(width, 0)), visible.width);
    const float h = std::min<float>(static_cast<float>(std::max(height, 0)), visible.height);
    const float x = origin.x + (visible.width - w) / 2;
    const float y = placement == kDefaultPlacement ? origin.y + visible.height - h : origin.y + h;
    return engine::Rect(x, y, w, h);
}

// The view stays in the map with its reference, so the next show reuses it together with its
// commands. A surface that was never shown is ignored.
void hideSurface(AdSurface surface) {
    auto found = views().find(surface);
    if (found == views().end()) return;
    CMWebView* view = found->second;
    view->stopLoading();
    view->removeFromParent();
    view->setVisible(false);
}

// Closing an interstitial or a wall is reported to the bridge, which holds the state and close
// events for them. The offer and the banner have no such report and are hidden directly.
void closeSurface(AdSurface surface) {
    switch (surface) {
        case AdSurface::INTERSTITIAL: ApplilinkConnect::onInterstitialClose(); break;
        case AdSurface::REWARD_WALL: ApplilinkConnect::onRewardClose(); break;
        case AdSurface::RECOMMEND_WALL: ApplilinkConnect::onRecommendClose(); break;
        case AdSurface::REWARD_OFFER:
        case AdSurface::BANNER: hideSurface(surface); break;
    }
}

CMWebView* viewFor(AdSurface surface) {
    auto found = views().find(surface);
    if (found != views().end()) return found->second;
    CMWebView* made = CMWebView::create(engine::Rect());
    if (!made) return nullptr;
    // The map's own reference: without it removeFromParent in hideSurface could free a view that
    // views() still points to. reset releases it.
    made->retain();
    views()[surface] = made;
    // Commands are registered once, when the view is made, and last as long as it does. The
    // surface is captured so that the page need not say which one it is closing.
    made->addCommand("closeAd", [surface](QMWebView*, const Json&) { closeSurface(surface); });
    made->addCommand("showOwnAd", [made](QMWebView*, const Json& p) { HouseAds::ownAd(false, made, p); });
    made->addCommand("touchOwnAd", [made](QMWebView*, const Json& p) { HouseAds::ownAd(true, made, p); });
    return made;
}

void showSurface(AdSurface surface, const std::string& placement, int width, int height) {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (!scene) {
        engine::log("HouseAds: no screen to show the %s on", placement.c_str());
        return;
    }
    if (UserData::getUid().empty()) {
        // The pages know a player by the page token; there is none before the account exists.
        engine::log("HouseAds: no player yet, no ad at %s", placement.c_str());
        return;
    }
    CMWebView* view = viewFor(surface);
    if (!view) return;
    // The frame is set on every show, since a reused view may get another placement or size, and a
    // new view starts with an empty rectangle.
    view->setFrame(frameOf(surface, placement, width, height));
    view->loadURL(HouseAds::pageAddress(surface, placement));
    // A view already on this scene is not added twice; one that hideSurface detached has no parent
    // and is attached again.
    if (view->getParent() != scene) view->addToParent(scene, kAdZOrder);
    view->setVisible(true);
}

// Posts one ad event as a form body. An "analysis" event carries just the location a; other kinds
// add the target application b and the creative c. For a = "ADL_TOP", b = "12", c = "7" the body
// ends in "location=ADL_TOP&appli_id_to=12&creative_id=7". A failed report is logged and not
// repeated.
void measure(const std::string& kind, const std::string& a, const std::string& b, const std::string& c) {
    const std::string token = UserData::getUid().empty() ? "" : UserData::getEncryptUid();
    if (token.empty()) return;
    engine::HttpRequest request;
    request.method = engine::HttpRequest::Method::POST;
    request.url = versionedBase() + "ad/event/" + QMWebAPI::urlEncode(token);
    request.headers.push_back("User-Agent: quilmora" + QMWebAPI::getAddUserAgent());
    if (kind == "analysis") {
        request.body = "kind=analysis&location=" + QMWebAPI::urlEncode(a);
    } else {
        request.body = "kind=" + kind + "&location=" + QMWebAPI::urlEncode(a) +
                       "&appli_id_to=" + QMWebAPI::urlEncode(b) + "&creative_id=" + QMWebAPI::urlEncode(c);
    }
    engine::HttpClient::getInstance().send(request, [kind](const engine::HttpRequest&, const engine::HttpResponse& r) {
        if (!r.succeeded) engine::log("HouseAds: the %s report failed (%ld %s)", kind.c_str(), r.statusCode, r.errorText.c_str());
    });
}

void fetchStatus() {
    if (UserData::getUid().empty()) return;
    engine::HttpRequest request;
    request.url = versionedBase() + "ad/status?uid=" + QMWebAPI::urlEncode(UserData::getEncryptUid());
    engine::HttpClient::getInstance().send(request, [](const engine::HttpRequest&, const engine::HttpResponse& r) {
        std::string error;
        Json reply = r.succeeded ? Json::parse(r.body, error) : Json();
        // A failed request, unparsable text and a reply that is not an object all end here, before
        // setStatus, so the bridge keeps the state it had.
        if (!r.succeeded || !error.empty() || !reply.is_object()) {
            engine::log("HouseAds: no state of the walls (%ld %s)", r.statusCode, error.c_str());
            return;
        }
        ApplilinkConnect::Status s;
        s.rewardAvailable = reply["reward_disp_status"].bool_value();
        s.rewardAllInstalled = reply["reward_all_install_flg"].bool_value();
        s.recommendAvailable = reply["recommend_disp_status"].bool_value();
        const double unread = reply["recommend_unread_count"].number_value();
        // The count is range-checked as a double before the cast, because converting an
        // out-of-range double to int is undefined. 12.7 becomes 12; 0, -3 and 1000 all become 0.
        s.unread = unread > 0 && unread < 1000 ? static_cast<int>(unread) : 0;
        // The status is copied into the task and applied on the main thread, not inside the
        // response callback.
        engine::Director::getInstance()->getScheduler()->runOnMainThread([s] { ApplilinkConnect::setStatus(s); });
    });
}

}  // namespace

namespace HouseAds {

void install() {
    AdLinks links;
    links.show = showSurface;
    links.hide = hideSurface;
    links.measure = measure;
    links.fetchStatus = fetchStatus;
    ApplilinkConnect::setLinks(std::move(links));
}

// The references taken in viewFor are given back before the map is cleared; a later show builds
// new views.
void reset() {
    for (auto& entry : views()) {
        entry.second->stopLoading();
        entry.second->removeFromParent();
        entry.second->release();
    }
    views().clear();
}

// The offer page takes the placement as a query value, the other surfaces as the last path
// segment: "ad/offer?uid=...&location=ADL_TOP" against "ad/reward/ADL_TOP?uid=...".
std::string pageAddress(AdSurface surface, const std::string& placement) {
    const std::string token = QMWebAPI::urlEncode(UserData::getEncryptUid());
    if (surface == AdSurface::REWARD_OFFER)
        return versionedBase() + pathOf(surface) + "?uid=" + token + "&location=" + QMWebAPI::urlEncode(placement);
    return versionedBase() + pathOf(surface) + QMWebAPI::urlEncode(placement) + "?uid=" + token;
}

// A hidden surface still returns its view; nullptr means it has not been shown since the start or
// the last reset.
CMWebView* view(AdSurface surface) {
    auto found = views().find(surface);
    return found == views().end() ? nullptr : found->second;
}

void grantIncentive(engine::WebView* view) {
    if (!FlagData::isADIncentiveEnabled()) return;
    // The reply may arrive after the page was closed, so the view is held until the callback has
    // used it and releases it there, whether or not the grant succeeded.
    if (view) view->retain();
    QMWebAPI* api = QMWebAPI::create();
    api->setPresent(PRESENT_AD, [view](bool ok) {
        // Tells the page to switch its incentive off, but just after a successful grant; on
        // failure the page is left as it was.
        if (ok && view) view->evaluateJS("setADIncentiveEnabled(false);");
        if (view) view->release();
    });
    api->submit(nullptr);
}

// Both page commands end here: a display is just reported, while a touch is reported and then also
// asks for the incentive, with the result going back to the same view.
void ownAd(bool touch, engine::WebView* view, const Json& params) {
    std::string location = params["adLocation"].string_value();
    if (location.empty()) location = kDefaultPlacement;
    const std::string target = params["appli_id_to"].string_value();
    const std::string creative = params["creativeId"].string_value();
    if (!touch) {
        ApplilinkConnect::showOwnAd(location, target, creative);
        return;
    }
    ApplilinkConnect::touchOwnAd(location, target, creative);
    grantIncentive(view);
}

}  // namespace HouseAds
