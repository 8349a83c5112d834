/*
 * Shows the service's list and detail pages in the web view of the menu frame, and ties the
 * footer's tabs to their screens. The tab, address and chart id given to createScene are stored
 * first; initContext turns them into one start address, sets the view's hooks and loads it. The
 * back key tries the view's own history, then the play tab's start page, then the quit question.
 * Screen changes go through replaceWith, so a screen that could not be made leaves the present one
 * standing.
 */
#include "Classes/screens/SelectScene.h"

#include "Classes/data/UserData.h"
#include "Classes/online/QMWebAPI.h"
#include "Classes/screens/EditSelectScene.h"
#include "Classes/screens/MenuPageHooks.h"
#include "Classes/screens/SettingMenuScene.h"
#include "Classes/ui/AlertView.h"
#include "Classes/ui/CommonLayer.h"
#include "Classes/web/QMWebView.h"
#include "engine/core/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

namespace {

constexpr int kAlertZOrder = 100;
const char* const kChartListPath = "vazade/search_youtube_vazade/";
const char* const kFavouritesPath = "vazade/favorite_list/";

// A number outside TAB_NONE to TAB_SETTING becomes the play tab. TAB_NONE itself passes and, not
// being the play tab, gets the favourites as its start page.
FooterNode::FOOTER_TAB tabOf(int tab) {
    return (tab >= FooterNode::TAB_NONE && tab <= FooterNode::TAB_SETTING) ? FooterNode::FOOTER_TAB(tab)
                                                                            : FooterNode::TAB_PLAY;
}

void replaceWith(engine::Scene* scene) {
    if (scene) engine::Director::getInstance()->replaceScene(scene);
}

}  // namespace

engine::Scene* SelectScene::createScene(int tab, const std::string& address, const std::string& chartId, bool showAd) {
    engine::Scene* scene = engine::Scene::create();
    // The layer is made only when there is a scene, so the one null test below covers both
    // failures.
    SelectScene* layer = scene ? create(tab, address, chartId) : nullptr;
    if (!layer) return nullptr;
    layer->setShowAdOnEnter(showAd);
    scene->addChild(layer);
    return scene;
}

SelectScene* SelectScene::create(int tab, const std::string& address, const std::string& chartId) {
    auto* layer = new SelectScene();
    return engine::autoreleasedOrNull(layer, layer->initWithTabName(tab, address, chartId));
}

bool SelectScene::initWithTabName(int tab, const std::string& address, const std::string& chartId) {
    engine::log("SelectScene::initWithTabName");
    // The three values are stored before initWithInfo, so that they are in place whenever
    // initContext reads them.
    mTab = tabOf(tab);
    mAddress = address;
    mChartId = chartId;
    return initWithInfo(false, engine::Color4B(0, 0, 0, 255));
}

std::string SelectScene::tabStartPage(FooterNode::FOOTER_TAB tab) {
    return QM_URLV + (tab == FooterNode::TAB_PLAY ? kChartListPath : kFavouritesPath) + UserData::getEncryptUid();
}

// A chart id wins over an address, and an address over the tab's start page. An address that is
// refused is logged and then treated as if none had been given.
std::string SelectScene::addressFor(FooterNode::FOOTER_TAB tab, const std::string& address, const std::string& chartId) {
    if (!chartId.empty()) {
        // Sent as a path segment: an id is never allowed to reach another address of the service.
        return QM_URLV + "youtube/detail/" + UserData::getEncryptUid() + "/verbose/" + QMWebAPI::urlEncode(chartId) + "/";
    }
    // Only web addresses: a page may not make the menu view open local files or other schemes.
    if (address.compare(0, 7, "http://") == 0 || address.compare(0, 8, "https://") == 0) return address;
    if (!address.empty()) engine::log("SelectScene: not a web address: %s", address.c_str());
    return tabStartPage(tab);
}

// Exactly one path segment, the player token, may follow the prefix, with or without a closing
// slash. After the prefix, "abc" and "abc/" are the start page; "abc/2", "abc?sort=1" and nothing
// at all are not.
bool SelectScene::isPlayStartPage(const std::string& url) {
    const std::string prefix = QM_URLV + kChartListPath;
    if (url.compare(0, prefix.size(), prefix) != 0) return false;
    std::string token = url.substr(prefix.size());
    if (!token.empty() && token.back() == '/') token.pop_back();
    return !token.empty() && token.find_first_of("/?#") == std::string::npos;
}

void SelectScene::initContext() {
    mCommon = CommonLayer::create(this, true, true);
    if (mCommon) addChild(mCommon, 0);
    Footer::setTab(mTab);
    mWebView = mCommon ? mCommon->getWebView() : nullptr;
    mStartAddress = addressFor(mTab, mAddress, mChartId);
    if (!mWebView) {
        engine::log("SelectScene: no web view on this platform");
        return;
    }
    // The hooks and the back button rule are set before loadURL, so they already hold for the
    // first page.
    gInstallMenuPageHooks(this, mWebView, [](const std::string& url) {
        // A chart's detail page keeps its whole height for the chart: no banner there.
        return url.find("detail") == std::string::npos;
    });
    // The header's back button does what the back key does; on the play tab's start page the back
    // key only asks whether to quit, so there the button is hidden.
    mWebView->checkExGoBack = [tab = mTab, view = mWebView] {
        // Reads the address at each call, so the answer follows the page on show. It keeps the tab
        // and the view instead of the screen, because the view is shared between screens.
        return tab != FooterNode::TAB_PLAY || !isPlayStartPage(view->getURL());
    };
    engine::log("load url = %s", mStartAddress.c_str());
    mWebView->loadURL(mStartAddress);
    mWebView->addToParent(this, 1);
}

bool gMenuWebViewBack(QMWebView* view) {
    if (!view) return false;
    QMWebView* inner = view;
    while (inner->getChildView()) inner = inner->getChildView();
    // Nothing to go back to means no open child, no history and no error banner, all three. With a
    // child open the answer is true even when the outer view has no history.
    if (inner == view && !view->canGoBack() && !view->hasErrorNode()) return false;
    view->onBack();
    return true;
}

// Each step is tried only when the one before it had nothing to do. From the favourites with no
// history left, the first press leads to the play tab and a later one there can ask to quit.
void SelectScene::onBack() {
    engine::log("SelectScene::onBack");
    if (gMenuWebViewBack(mWebView)) return;
    if (mTab != FooterNode::TAB_PLAY) {
        nextScene();
        return;
    }
    // A chart's detail page opened directly has no history, yet it is not the start page, so back
    // goes to the list instead of asking to quit. Without a web view the question comes at once.
    if (mWebView && !isPlayStartPage(mWebView->getURL())) {
        nextScene();
        return;
    }
    askToQuit(kAlertZOrder);
}

void SelectScene::nextScene() {
    replaceWith(createScene(FooterNode::TAB_PLAY, "", "", false));
}

// Pressing the tab already on show builds its screen again from the start page, as no address or
// chart id is passed on.
void gInstallFooterTabs() {
    FooterNode::setOnTabButton([](FooterNode::FOOTER_TAB tab) {
        switch (tab) {
            case FooterNode::TAB_PLAY:
            case FooterNode::TAB_FAVORITE:
                replaceWith(SelectScene::createScene(tab, "", "", false));
                break;
            case FooterNode::TAB_EDIT:
                replaceWith(EditSelectScene::createScene());
                break;
            case FooterNode::TAB_SETTING:
                replaceWith(SettingMenuScene::createScene());
                break;
            default:
                break;
        }
    });
}
