#pragma once
// The song and chart lists of the play and favourite tabs: a thin frame (the menu furniture) around
// the service's pages. It opens a chart's detail page, a page it was asked to open, or its tab's
// start page; the back key walks back through the pages, then to the play tab's start page, then
// asks whether to quit.
#include <string>

#include "Classes/ui/ContextLayer.h"
#include "Classes/ui/Footer.h"

class CommonLayer;
class QMWebView;
namespace engine {
class Scene;
}

class SelectScene : public ContextLayer {
  public:
    // A screen for footer tab `tab` (FooterNode::FOOTER_TAB) that opens the detail page of
    // `chartId`, else `address`, else the tab's start page; with showAd the interstitial opens once
    // the screen has entered.
    static engine::Scene* createScene(int tab, const std::string& address, const std::string& chartId, bool showAd = false);
    static SelectScene* create(int tab, const std::string& address, const std::string& chartId);
    bool initWithTabName(int tab, const std::string& address, const std::string& chartId);
    void initContext() override;
    void onBack() override;
    std::string getMyJobCategoryName() const override { return "SelectScene"; }

    // Replaces the screen by a select screen on the play tab's start page.
    static void nextScene();

    // The page a screen opens for these arguments (initContext, step 3).
    static std::string addressFor(FooterNode::FOOTER_TAB tab, const std::string& address, const std::string& chartId);
    // The start page of a tab: the chart list for the play tab, the favourites for every other.
    static std::string tabStartPage(FooterNode::FOOTER_TAB tab);
    // Whether a page address is the play tab's start page (of any player token, unsorted).
    static bool isPlayStartPage(const std::string& url);

    FooterNode::FOOTER_TAB getTab() const { return mTab; }
    QMWebView* getWebView() const { return mWebView; }
    // The address loaded when the screen was built.
    const std::string& getStartAddress() const { return mStartAddress; }

  private:
    SelectScene() = default;

    CommonLayer* mCommon = nullptr;
    QMWebView* mWebView = nullptr;
    FooterNode::FOOTER_TAB mTab = FooterNode::TAB_PLAY;
    std::string mAddress;
    std::string mChartId;
    std::string mStartAddress;
};

// Whether the web view took the back key itself: a child closed, an error banner removed or a
// page of its history shown again. False when it has nothing to go back to (nothing is done).
bool gMenuWebViewBack(QMWebView* view);

// Makes the footer's tab buttons open their screens (play and favourite lists, the chart-sharing
// selection, the settings).
void gInstallFooterTabs();
