/*
 * Puts the background, header and footer around a menu screen and passes a single web view from
 * screen to screen. Each layer owns its Header and Footer objects, while webContent is static and
 * holds its own reference: getWebView detaches it for the next screen, leaving a screen hides it,
 * and resetStatic lets it go.
 */
#include "Classes/ui/CommonLayer.h"

#include <cmath>

#include "Classes/ui/ContextLayer.h"
#include "Classes/ui/Footer.h"
#include "Classes/ui/Header.h"
#include "Classes/ui/PolygonBackGround.h"
#include "Classes/web/QMWebView.h"
#include "engine/scene/Director.h"

using namespace engine;

QMWebView* CommonLayer::webContent = nullptr;

CommonLayer* CommonLayer::create(ContextLayer* owner, bool hasFooter, bool headerFlag) {
    return engine::createAutoreleased<CommonLayer>(owner, hasFooter, headerFlag);
}

bool CommonLayer::init(ContextLayer* owner, bool hasFooter, bool headerFlag) {
    if (!Layer::init()) return false;
    mHasFooter = hasFooter;
    if (PolygonBackGround* background = PolygonBackGround::create()) addChild(background, 0);
    mHeader = new Header(this, headerFlag);
    if (hasFooter) mFooter = new Footer(this, headerFlag, FooterNode::TAB_PLAY);
    // The handler is static, so the layer made last receives the header's back button. The owner
    // is kept as a plain pointer, not retained.
    Header::setOnBack([owner] {
        if (owner) owner->onBack();
        return false;
    });
    return true;
}

CommonLayer::~CommonLayer() {
    delete mHeader;
    delete mFooter;
}

// The rectangle starts above the footer. From origin (0, 0), 320 x 568 visible, a header of 44 and
// a footer of 50 it is (0, 50) with 320 x 474.
Rect CommonLayer::contentRect(const Vec2& origin, const Size& visible, float headerHeight, float footerHeight) {
    return Rect(std::round(origin.x), std::round(origin.y + footerHeight), std::round(visible.width),
                std::round(visible.height - headerHeight - footerHeight));
}

Rect CommonLayer::getContentRect() const {
    Director* director = Director::getInstance();
    return contentRect(director->getVisibleOrigin(), director->getVisibleSize(), Header::getHeight(),
                       mHasFooter ? Footer::getHeight() : 0.0f);
}

QMWebView* CommonLayer::getWebView() {
    const Rect rect = getContentRect();
    if (webContent) {
        // Moved to this screen as it is: its page keeps loading.
        webContent->removeFromParent();
        webContent->clear();
        webContent->setClearHistory(true);
        webContent->setOnDidFinishLoading(nullptr);
    } else {
        webContent = QMWebView::create(rect, false, nullptr);
        if (!webContent) return nullptr;
        // This reference keeps the view alive between screens, when it has no parent; resetStatic
        // releases it.
        webContent->retain();
    }
    webContent->setRect(rect);
    return webContent;
}

void CommonLayer::onExitTransitionDidStart() {
    Layer::onExitTransitionDidStart();
    if (webContent) webContent->setVisible(false);
}

void CommonLayer::resetStatic() {
    Header::resetStatic();
    Footer::resetStatic();
    if (webContent) {
        webContent->clear();
        webContent->removeFromParent();
        webContent->release();
        webContent = nullptr;
    }
}
