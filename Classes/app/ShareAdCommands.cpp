/*
 * Lets web pages share charts and results, open the advertising walls and report house ads. The
 * sharing links are installed first: they supply the screen lock for a share and ask the service
 * for the present afterwards. A share command then builds its text and link, hands them to
 * SNSShare, and tells the page once the share is done. The advertising commands pass their
 * parameters straight on to the ad classes.
 */
#include "Classes/app/ShareAdCommands.h"

#include <memory>

#include "Classes/data/FlagData.h"
#include "Classes/data/LockManager.h"
#include "Classes/data/UserData.h"
#include "Classes/online/QMWebAPI.h"
#include "Classes/online/ShareTexts.h"
#include "Classes/platform/ApplilinkConnect.h"
#include "Classes/platform/SNSShare.h"
#include "Classes/ui/HouseAds.h"
#include "Classes/ui/LWFHelperNode.h"
#include "Classes/web/QMWebView.h"
#include "Classes/web/URLCommand.h"

namespace {

constexpr const char* kDefaultLocation = "ADL_TOP";

// An empty location falls back to the default, so the ad calls below always get a non-empty name.
std::string locationOf(const Json& params) {
    const std::string location = params["location"].string_value();
    return location.empty() ? kDefaultLocation : location;
}

// Shares and, once done, tells the page that the sharing present is no longer offered. The view
// is held until then (or until a later share replaces this one).
void shareFromPage(QMWebView* view, const std::string& text, const std::string& yid) {
    // The shared pointer's deleter releases the view, so the reference ends with the last copy of
    // the callback, whether it has run or was merely dropped. A plain release inside the callback
    // would miss the second case.
    std::shared_ptr<QMWebView> page;
    if (view) {
        view->retain();
        page.reset(view, [](QMWebView* v) { v->release(); });
    }
    SNSShare::share("share", text, gShareLink(yid), false, [page] {
        if (page) page->evaluateJS("setSNSIncentiveEnabled(false);");
    });
}

void installShareLinks() {
    ShareLinks links;
    links.holdScreen = [] {
        // Captured once for both calls, so the returned function releases the same category even
        // if the current one has changed meanwhile.
        const std::string category = LWFHelperNode::currentJobCategoryName();
        LockManager::getInstance()->retain(category);
        return std::function<void()>([category] { LockManager::getInstance()->release(category); });
    };
    links.shared = [](std::function<void()> done) {
        // The flag is read when the share is done, so a present that is no longer offered is not
        // requested.
        if (FlagData::isSNSIncentiveEnabled()) {
            QMWebAPI* api = QMWebAPI::create();
            api->setPresent(PRESENT_SNS, nullptr);
            api->submit(nullptr);
        }
        // Runs with or without a present, and is not tied to the service's answer.
        if (done) done();
    };
    SNSShare::setLinks(std::move(links));
}

}  // namespace

void gInstallShareAndAdCommands() {
    installShareLinks();
    HouseAds::install();

    URLCommand::setPageCommand("vazadeShare", [](QMWebView* view, const Json& params) {
        shareFromPage(view,
                      gShareVazadeText(params["title"].string_value(), params["composer_name"].string_value()),
                      params["yid"].string_value());
    });
    URLCommand::setPageCommand("resultShare", [](QMWebView* view, const Json& params) {
        shareFromPage(view,
                      gShareResultText(params["title"].string_value(), params["score"].int_value(),
                                       params["rank"].string_value()),
                      params["yid"].string_value());
    });
    URLCommand::setPageCommand("openRecommend", [](QMWebView* view, const Json& params) {
        ApplilinkConnect::openRecommendAppliView(locationOf(params));
        HouseAds::grantIncentive(view);
    });
    URLCommand::setPageCommand("openReword", [](QMWebView* view, const Json& params) {
        ApplilinkConnect::openRewardAppliView(locationOf(params));
        HouseAds::grantIncentive(view);
    });
    URLCommand::setPageCommand("openCA", [](QMWebView*, const Json& params) {
        CAReword::open(UserData::getUid(), locationOf(params));
    });
    URLCommand::setPageCommand("showOwnAd", [](QMWebView* view, const Json& params) {
        // The first argument tells the two reports apart: false for an ad shown, true for one
        // touched.
        HouseAds::ownAd(false, view, params);
    });
    URLCommand::setPageCommand("touchOwnAd", [](QMWebView* view, const Json& params) {
        HouseAds::ownAd(true, view, params);
    });
}
