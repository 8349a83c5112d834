/*
 * Builds the page view and its listeners in init, keeps the touch listener registered between
 * onEnter and onExit, and takes the overlay down through close. The page's command, the view's
 * close event and the back key all end in close, where mClosed lets only the first call through.
 * The view's callbacks reach the overlay through the shared mAlive slot, which the destructor
 * clears.
 */
#include "Classes/web/WebAlertView.h"

#include "Classes/DDSystem/ddView.h"
#include "Classes/data/LockManager.h"
#include "Classes/web/QMWebView.h"
#include "Classes/web/WebViewLinks.h"
#include "engine/action/Action.h"
#include "engine/core/Log.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListener.h"
#include "engine/scene/Director.h"

using namespace engine;

namespace {

constexpr uint8_t kDimOpacity = 127;
constexpr float kFadeSeconds = 0.5f;

void setLoading(bool show) {
    if (gWebViewLinks().setLoading) gWebViewLinks().setLoading(show);
}

std::string category() {
    return gWebViewLinks().currentCategory ? gWebViewLinks().currentCategory() : std::string();
}

}  // namespace

WebAlertView* WebAlertView::create(const std::string& url) {
    return engine::createAutoreleased<WebAlertView>(url);
}

bool WebAlertView::init(const std::string& url) {
    Director* director = Director::getInstance();
    const Size win = director->getWinSize();
    if (!initWithColor(Color4B(0, 0, 0, kDimOpacity), win.width, win.height)) return false;

    const Vec2 origin = director->getVisibleOrigin();
    const Size visible = director->getVisibleSize();
    // With a visible size of 540 by 960 and an inset of 40, the page gets 460 by 880, starting 40
    // points in from the visible origin.
    const Rect rect(origin.x + kInset, origin.y + kInset, visible.width - 2 * kInset, visible.height - 2 * kInset);
    mWebView = QMWebView::create(rect, false, nullptr);
    if (!mWebView) return false;
    mWebView->retain();
    mWebView->setAlertOnError(true);
    mWebView->setOnShouldStartLoading([](QMWebView*, const std::string& address) {
        engine::log("WebAlertView::setOnShouldStartLoading");
        // Matches https as well, while "native:" calls leave the indicator alone; an address
        // shorter than four characters simply compares unequal.
        if (address.compare(0, 4, "http") == 0) setLoading(true);
        return true;
    });
    mWebView->setOnDidFinishLoading([](QMWebView*, const std::string&) {
        engine::log("WebAlertView::setOnDidFinishLoading");
        setLoading(false);
        LockManager::getInstance()->release(category());
    });
    // The callbacks copy the slot instead of this: if the view outlives the overlay, they find
    // null and do nothing.
    auto alive = mAlive;
    mWebView->addCommand("close", [alive](QMWebView*, const Json&) {
        if (*alive) (*alive)->close(false);
    });
    mWebView->closeEvent = [alive] {
        if (*alive) (*alive)->close(false);
    };
    mWebView->addToParent(this, 1);
    mWebView->loadURL(url);

    mTouchListener = EventListenerTouchOneByOne::create();
    mTouchListener->retain();
    mTouchListener->setSwallowTouches(true);
    mTouchListener->onTouchBegan = [](Touch*, Event*) { return true; };

    auto* keys = EventListenerKeyboard::create();
    keys->onKeyReleased = [this](EventKeyboard::KeyCode code, Event*) {
        if (int(code) != kBackKeyCode) return;
        engine::log("WebAlertView::onBack");
        // The posted call runs later, so this reference keeps the overlay alive until close has
        // returned.
        retain();
        ddRunOnMainThread([this] {
            close(true);
            release();
        });
    };
    EventDispatcher::getInstance()->addEventListenerWithSceneGraphPriority(keys, this);

    setOpacity(0);
    runAction(FadeTo::create(kFadeSeconds, kDimOpacity));
    return true;
}

WebAlertView::~WebAlertView() {
    *mAlive = nullptr;
    if (mTouchListener) {
        if (mTouchListener->isRegistered()) EventDispatcher::getInstance()->removeEventListener(mTouchListener);
        mTouchListener->release();
    }
    if (mWebView) {
        mWebView->closeEvent = nullptr;
        mWebView->release();
    }
}

void WebAlertView::onEnter() {
    LayerColor::onEnter();
    EventDispatcher::getInstance()->addEventListenerWithFixedPriority(mTouchListener, -1);
}

void WebAlertView::onExit() {
    EventDispatcher::getInstance()->removeEventListener(mTouchListener);
    LayerColor::onExit();
}

// The flag is set before any other work, so a second close, even one made from inside mCloseEvent,
// returns at once and neither the lock nor the callback is handled twice here.
void WebAlertView::close(bool releaseLock) {
    if (mClosed) return;
    mClosed = true;
    retain();  // the parent may hold the last reference
    removeFromParent();
    setLoading(false);
    if (releaseLock) LockManager::getInstance()->release(category());
    if (mCloseEvent) mCloseEvent();
    // Gives back the reference taken above only when the pool drains, so the overlay is not
    // destroyed while its own method is still running.
    autorelease();
}
