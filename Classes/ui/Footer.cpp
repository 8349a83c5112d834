/*
 * Keeps one tab bar alive across the menu screens and moves it from parent to parent. Constructing
 * a Footer makes or detaches the shared node, scales and attaches it, then sets the tab, the
 * notice badge and the banner. The static setters reach the node through footerNode and skip it
 * while it is null. A press on a tab runs the one handler stored in tabButton().
 */
#include "Classes/ui/Footer.h"

#include "Classes/data/FlagData.h"
#include "Classes/platform/ApplilinkConnect.h"
#include "engine/core/Log.h"
#include "engine/scene/Director.h"

using namespace engine;

FooterNode* Footer::footerNode = nullptr;

namespace {

constexpr int kFooterZOrder = 1;
constexpr float kBannerWidth = 200;

// A function-local static is built at first use, so installing the handler does not depend on
// static initialisation order.
std::function<void(FooterNode::FOOTER_TAB)>& tabButton() {
    static std::function<void(FooterNode::FOOTER_TAB)> fn;
    return fn;
}

}  // namespace

const char* FooterNode::labelOf(FOOTER_TAB tab) {
    switch (tab) {
        case TAB_PLAY:
            return "play";
        case TAB_FAVORITE:
            return "favorite";
        case TAB_EDIT:
            return "edit";
        case TAB_SETTING:
            return "setting";
        case TAB_NONE:
        default:
            return "non";
    }
}

void FooterNode::setOnTabButton(std::function<void(FOOTER_TAB)> fn) {
    tabButton() = std::move(fn);
}

FooterNode* FooterNode::create() {
    auto* node = new FooterNode();
    if (!autoreleasedOrNull(node, node->initWithFile("ui/footer/footer.lwf"))) return nullptr;
    const std::pair<const char*, FOOTER_TAB> buttons[] = {
        {"btn_play", TAB_PLAY}, {"btn_fav", TAB_FAVORITE}, {"btn_edit", TAB_EDIT}, {"btn_setting", TAB_SETTING}};
    for (const auto& [name, tab] : buttons) {
        // The init captures copy the pair, since C++17 lambdas cannot capture structured bindings
        // by name. tabButton() is read at press time, so a handler installed later still applies.
        node->setOnReleaseEvent(name, [name = std::string(name), tab = tab] {
            log("FooterNode::%s", name.c_str());
            if (tabButton()) tabButton()(tab);
            return false;
        });
    }
    return node;
}

void FooterNode::setTab(FOOTER_TAB tab) {
    // Out-of-range values become TAB_NONE: 7 is stored as 0 and plays "non".
    mTab = (tab >= TAB_NONE && tab <= TAB_SETTING) ? tab : TAB_NONE;
    gotoAndPlay(labelOf(mTab), "");
}

void FooterNode::setNotificationFlg(bool on) {
    mNotification = on;
    gotoAndPlay(on ? "disp" : "none", "update_icon_mc");
}

Footer::Footer(Node* parent, bool withAd, FooterNode::FOOTER_TAB tab) {
    if (!footerNode) {
        footerNode = FooterNode::create();
        // This extra reference keeps the node alive while removeFromParent detaches it between
        // screens; resetStatic gives it back.
        if (footerNode) footerNode->retain();
    } else {
        footerNode->removeFromParent();
    }
    if (footerNode && parent) {
        Director* director = Director::getInstance();
        // Scaling must precede setAd below, which multiplies the banner size by the node's scale:
        // at 1.5 the width is 300.
        footerNode->scaleForWidth(director->getVisibleSize().width);
        footerNode->setPosition(director->getVisibleOrigin());
        parent->addChild(footerNode, kFooterZOrder);
    }
    setTab(tab);
    setNotificationFlg(FlagData::getNotification());
    setAd(withAd);
}

void Footer::setTab(FooterNode::FOOTER_TAB tab) {
    if (footerNode) footerNode->setTab(tab);
}

FooterNode::FOOTER_TAB Footer::getTab() {
    return footerNode ? footerNode->getTab() : FooterNode::TAB_PLAY;
}

void Footer::setNotificationFlg(bool on) {
    if (footerNode) footerNode->setNotificationFlg(on);
}

void Footer::setAd(bool on) {
    ApplilinkConnect::closeAdArea();
    if (!on || !footerNode) return;
    const float scale = footerNode->getScaleX();
    ApplilinkConnect::openAdArea("ADL_OTHER", kBannerWidth * scale, footerNode->getHeight() * scale);
}

float Footer::getHeight() {
    return footerNode ? footerNode->getHeight() * footerNode->getScaleY() : 0;
}

void Footer::resetStatic() {
    if (!footerNode) return;
    footerNode->removeFromParent();
    footerNode->release();
    footerNode = nullptr;
}
