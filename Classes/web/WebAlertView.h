#pragma once
// One service page shown above the current screen in a modal overlay: a half-dark layer that
// swallows every touch, with a root web view inset 40 points from the visible edges. The page's
// "close" command, the view's close event and the back key remove the overlay and run the close
// function. A failed load shows the network alert, whose button closes the overlay.
#include <functional>
#include <memory>
#include <string>

#include "engine/scene/Layer.h"

namespace engine {
class EventListenerTouchOneByOne;
}
class QMWebView;

class WebAlertView : public engine::LayerColor {
  public:
    static WebAlertView* create(const std::string& url);
    using engine::LayerColor::init;
    bool init(const std::string& url);
    ~WebAlertView() override;
    void setCloseEvent(std::function<void()> fn) { mCloseEvent = std::move(fn); }
    // The overlay's web view; its owner may add or replace commands on it.
    QMWebView* getWebView() const { return mWebView; }

    void onEnter() override;
    void onExit() override;

    // Removes the overlay and runs the close function; releaseLock also gives back the screen's
    // lock category (the back key path).
    void close(bool releaseLock);

    static constexpr int kBackKeyCode = 6;
    static constexpr float kInset = 40;

  private:
    WebAlertView() = default;
    template <class T, class... Args>
    friend T* engine::createAutoreleased(Args&&... args);

    QMWebView* mWebView = nullptr;
    std::function<void()> mCloseEvent;
    engine::EventListenerTouchOneByOne* mTouchListener = nullptr;
    bool mClosed = false;
    std::shared_ptr<WebAlertView*> mAlive = std::make_shared<WebAlertView*>(this);
};
