#pragma once
// The game's web view: service pages shown between the header and the footer. Every load passes
// an approval under the screen's lock (so a page cannot start a second operation while one runs),
// outside links go to the system browser, "native:" addresses go to the command dispatcher and
// are never loaded, the page title goes into the header, back and close walk through the child
// views a page opens, and failed loads show the error banner or the network alert.
//
// A web view is not a node: addToParent() puts it on a screen through a WebViewNode, and the view
// leaves the screen with that node.
#include <functional>
#include <memory>
#include <string>

#include "Classes/web/URLCommand.h"
#include "Classes/web/WebViewNode.h"
#include "engine/web/WebView.h"

namespace engine {
class Node;
}

class QMWebView : public engine::WebView {
  public:
    using ShouldStart = std::function<bool(QMWebView* view, const std::string& url)>;
    using DidFinish = std::function<void(QMWebView* view, const std::string& url)>;

    // Hidden, autoreleased; nullptr when no web view can be made on this platform.
    static QMWebView* create(const engine::Rect& rect, bool isChild, std::function<void()> onClose);
    ~QMWebView() override;
    bool init(bool isChild, std::function<void()> onClose);

    // The owner's approval of a load (default: approve) and notice of a finished load.
    void setOnShouldStartLoading(ShouldStart fn);
    void setOnDidFinishLoading(DidFinish fn);
    void addCommand(const std::string& name, URLCommand::Command command);
    void setRect(const engine::Rect& rect);

    // Back: the innermost open child goes back a page, or closes when it cannot.
    void onBack();
    // Removes a shown error banner (true), or closes a child (true), or runs closeEvent (false).
    bool onClose();
    // Hides the header's back button exactly when this root view cannot go back and checkExGoBack
    // says it may stay hidden.
    void updateCanBack();
    // Back to the state before the first load: stopped, default owner functions, no child.
    void clear();

    // Run when a root view is closed; default does nothing.
    std::function<void()> closeEvent;
    // Whether the owner still goes back from a root page that has no history (the header's back
    // button then stays shown); default true. clear() puts the default back.
    std::function<bool()> checkExGoBack;

    // Puts the view on a screen (its holder node is added to parent) / takes it off.
    void addToParent(engine::Node* parent, int zOrder = 0);
    void removeFromParent();
    engine::Node* getParent() const;

    bool isChild() const { return mIsChild; }
    QMWebView* getChildView() const { return mChild; }
    const std::string& getTitleText() const { return mTitle; }
    const std::string& getLastURL() const { return mLastURL; }
    bool hasErrorNode() const { return mErrorNode != nullptr; }
    int getTab() const { return mTab; }
    void setAlertOnError(bool on) { mAlertOnError = on; }
    // Clears the page history after the next successful load.
    void setClearHistory(bool on) { mClearHistory = on; }
    URLCommand& getDispatcher() { return *mDispatcher; }

    // Where "openNewWebView" may lead: addresses under QM_URLV only.
    static bool isChildAddress(const std::string& url);
    // Outside links: "http..." addresses neither under QM_ROOT nor under the video embed address.
    static bool isOutsideLink(const std::string& url);
    // The embed address of the video service (setting "video_embed_root").
    static std::string videoEmbedRoot();

  protected:
    QMWebView() = default;

  private:
    bool shouldStartLoading(const std::string& url);
    void didFinishLoading(const std::string& url);
    void didFailLoading(const std::string& url, int code);
    void openNewWebView(const Json& params);
    void removeErrorNode();
    void showLoadError();

    bool mIsChild = false;
    int mTab = 1;
    std::string mTitle;
    QMWebView* mChild = nullptr;  // retained while open
    std::function<void()> mOnClose;
    ShouldStart mOnShouldStart;
    DidFinish mOnDidFinish;
    std::unique_ptr<URLCommand> mDispatcher;
    engine::Node* mErrorNode = nullptr;  // retained while shown
    std::string mLastURL;
    bool mLoadError = false;
    bool mStartApproved = false;
    bool mLoadedOnce = false;
    bool mAlertOnError = false;
    bool mClearHistory = false;
    WebViewPlace mPlace{this};
    // Posted work checks this before touching the view.
    std::shared_ptr<QMWebView*> mAlive = std::make_shared<QMWebView*>(this);
};
