/*
 * Offers each load request to the view's own URLCommand, which runs "native:" calls and lets other
 * addresses load. Placement on a screen goes through mPlace.
 */
#include "Classes/web/CMWebView.h"

#include "Classes/online/QMWebAPI.h"

CMWebView* CMWebView::create(const engine::Rect& rect) {
    auto* view = new CMWebView();
    if (!engine::autoreleasedOrNull(view, view->init())) return nullptr;
    view->setFrame(rect);
    return view;
}

bool CMWebView::init() {
    if (!engine::WebView::init()) return false;
    setOnShouldStartLoading([this](engine::WebView*, const std::string& url) {
        return mDispatcher.shouldStartLoadWithRequest(nullptr, url);
    });
    // The suffix goes after the platform's own agent text, so the base init() must have succeeded
    // before it is read.
    setUserAgent(getUserAgent() + QMWebAPI::getAddUserAgent());
    return true;
}

void CMWebView::addCommand(const std::string& name, URLCommand::Command command) {
    mDispatcher.addCommand(name, std::move(command));
}

void CMWebView::addToParent(engine::Node* parent, int zOrder) {
    mPlace.addTo(parent, zOrder);
    setVisible(true);
}

void CMWebView::removeFromParent() {
    retain();  // the node may hold the last reference
    mPlace.remove();
    autorelease();
}
