/*
 * Connects a game-facing web view to the platform part that an installed factory makes for it.
 * Calls on the view go down to that part, and its reports come back up through the callbacks
 * stored in the view. Without a platform part, commands do nothing and queries return false or
 * empty values.
 */
#include "engine/web/WebView.h"

#include "engine/core/Log.h"

namespace engine {

namespace {
WebView::Factory& installedFactory() {
    // Built on first use, so a backend may install its factory even during static initialisation.
    static WebView::Factory factory;
    return factory;
}
}  // namespace

// The returned factory lets a caller put it back later. Views already made keep their platform
// part.
WebView::Factory WebView::setFactory(Factory factory) {
    Factory previous = std::move(installedFactory());
    installedFactory() = std::move(factory);
    return previous;
}

WebView* WebView::create() {
    return createAutoreleased<WebView>();
}

bool WebView::init() {
    const Factory& factory = installedFactory();
    if (!factory) {
        log("WebView unsupported: no web view backend is installed");
        return false;
    }
    // mPlatform is still empty while the factory runs, so calls it makes on the view have no
    // effect.
    mPlatform = factory(*this);
    if (!mPlatform) {
        log("WebView unsupported: the backend could not make a view");
        return false;
    }
    return true;
}

// Members are destroyed in reverse order, which would leave mPlatform until after the callbacks.
// Resetting it here means a report made during its destruction still finds them alive.
WebView::~WebView() {
    // The platform part may still hold reports for this view; it drops them when destroyed.
    mPlatform.reset();
}

void WebView::loadURL(const std::string& url) {
    if (mPlatform) mPlatform->loadURL(url);
}

void WebView::evaluateJS(const std::string& script) {
    if (mPlatform) mPlatform->evaluateJS(script);
}

void WebView::stopLoading() {
    if (mPlatform) mPlatform->stopLoading();
}

bool WebView::canGoBack() const {
    return mPlatform && mPlatform->canGoBack();
}

void WebView::goBack() {
    if (mPlatform) mPlatform->goBack();
}

void WebView::clearHistory() {
    if (mPlatform) mPlatform->clearHistory();
}

std::string WebView::getTitle() const {
    return mPlatform ? mPlatform->getTitle() : std::string();
}

std::string WebView::getURL() const {
    return mPlatform ? mPlatform->getURL() : std::string();
}

std::string WebView::getUserAgent() const {
    return mPlatform ? mPlatform->getUserAgent() : std::string();
}

void WebView::setUserAgent(const std::string& userAgent) {
    if (mPlatform) mPlatform->setUserAgent(userAgent);
}

void WebView::setVisible(bool visible) {
    if (mPlatform) mPlatform->setVisible(visible);
}

bool WebView::isVisible() const {
    return mPlatform && mPlatform->isVisible();
}

void WebView::setFrame(const Rect& frame) {
    if (mPlatform) mPlatform->setFrame(frame);
}

Rect WebView::getFrame() const {
    return mPlatform ? mPlatform->getFrame() : Rect();
}

// Each report calls a copy of the callback: the callback may replace itself while it runs.
bool WebViewPlatform::reportShouldStartLoading(const std::string& url) {
    WebView::ShouldStartLoading callback = mView.mShouldStartLoading;
    // The answer goes back to the platform part; without a callback the load is allowed.
    return !callback || callback(&mView, url);
}

void WebViewPlatform::reportDidFinishLoading(const std::string& url) {
    WebView::DidFinishLoading callback = mView.mDidFinishLoading;
    // Calling an empty std::function would throw, so an unset callback is skipped.
    if (callback) callback(&mView, url);
}

void WebViewPlatform::reportDidFailLoading(const std::string& url, int errorCode) {
    WebView::DidFailLoading callback = mView.mDidFailLoading;
    if (callback) callback(&mView, url, errorCode);
}

void WebViewPlatform::reportJavaScriptCallback(const std::string& message) {
    WebView::JavaScriptCallback callback = mView.mJavaScriptCallback;
    if (callback) callback(&mView, message);
}

}  // namespace engine
