#pragma once
// The engine's web view on a WebKitWebView in the desktop host's web layer. Every navigation,
// the game's loads and the page's own (links, location.href, "native:" addresses), passes the
// view's before-load callback in WebKit's navigation policy; a refused one is ignored and the
// page stays. Pages send messages to the game's JavaScript callback with
// window.webkit.messageHandlers.quilmora.postMessage(text).
#include <memory>
#include <string>

#include "engine/web/WebView.h"

typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitBackForwardListItem WebKitBackForwardListItem;

typedef struct _GCancellable GCancellable;

namespace engine {
namespace desktop {

class DesktopHost;

class WebKitView : public WebViewPlatform {
  public:
    // The name of the message channel pages post to.
    static constexpr const char* kMessageChannel = "quilmora";

    static std::unique_ptr<WebViewPlatform> create(WebView& view, DesktopHost& host);
    WebKitView(WebView& view, DesktopHost& host);
    ~WebKitView() override;

    void loadURL(const std::string& url) override;
    void evaluateJS(const std::string& script) override;
    void stopLoading() override;
    bool canGoBack() const override;
    void goBack() override;
    void clearHistory() override;
    std::string getTitle() const override;
    std::string getURL() const override;
    std::string getUserAgent() const override;
    void setUserAgent(const std::string& userAgent) override;
    // The user agent WebKit is given for the one asked for: a text WebKit would refuse keeps its
    // words, what follows the platform's agent becoming a comment.
    static std::string agentWebKitTakes(const std::string& platformAgent, const std::string& userAgent);
    void setVisible(bool visible) override;
    bool isVisible() const override;
    void setFrame(const Rect& frame) override;
    Rect getFrame() const override;

  private:
    friend struct WebKitSignals;

    DesktopHost& mHost;
    WebKitWebView* mWeb = nullptr;
    Rect mFrame;
    bool mVisible = true;
    // The load in progress has failed; its "finished" event is not a success.
    bool mLoadFailed = false;
    // A page's new-window address already approved, loaded in this view instead.
    std::string mApprovedURL;
    // The page shown when the history was cleared: going back stops there.
    WebKitBackForwardListItem* mHistoryStart = nullptr;
    // The finished page's title, read from the page before its load is reported finished: the
    // view's own title can arrive later than the finished event.
    std::string mLoadedTitle;
    // The agent WebKit gives the view before the game sets one.
    std::string mPlatformAgent;
    GCancellable* mTitleRead = nullptr;
};

}  // namespace desktop
}  // namespace engine
