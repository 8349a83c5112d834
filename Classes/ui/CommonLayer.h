#pragma once
// The furniture every menu screen shares: the animated polygon background, the header, the
// footer tab bar and the one web view in which the service's pages are shown between them. The
// header, footer and web view survive screen changes; resetStatic() drops them when the shell
// rebuilds its views.
#include "engine/core/Math.h"
#include "engine/scene/Layer.h"

class ContextLayer;
class Header;
class Footer;
class QMWebView;

class CommonLayer : public engine::Layer {
  public:
    static CommonLayer* create(ContextLayer* owner, bool hasFooter, bool headerFlag);
    using engine::Layer::init;
    bool init(ContextLayer* owner, bool hasFooter, bool headerFlag);
    ~CommonLayer() override;

    // The shared web view, cleared and sized to the content rectangle; the caller adds it to its
    // screen. nullptr when no web view can be made.
    QMWebView* getWebView();
    // The visible area between the header and the footer, in whole points.
    engine::Rect getContentRect() const;
    // The content rectangle for a visible area and the two bars' heights.
    static engine::Rect contentRect(const engine::Vec2& origin, const engine::Size& visible, float headerHeight,
                                    float footerHeight);
    void onExitTransitionDidStart() override;
    static void resetStatic();

    Header* getHeader() const { return mHeader; }
    Footer* getFooter() const { return mFooter; }

    static QMWebView* webContent;

  private:
    CommonLayer() = default;
    template <class T, class... Args>
    friend T* engine::createAutoreleased(Args&&... args);
    bool mHasFooter = false;
    Header* mHeader = nullptr;
    Footer* mFooter = nullptr;
};
