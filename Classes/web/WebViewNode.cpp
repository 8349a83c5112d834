/*
 * Ties a web view to the scene through a shared slot naming the node that shows it. addTo fills
 * the slot; remove, or the destructor of either side, empties it.
 */
#include "Classes/web/WebViewNode.h"

#include "engine/web/WebView.h"

WebViewNode::WebViewNode(engine::WebView* view, std::shared_ptr<WebViewNode*> slot)
    : mView(view), mSlot(std::move(slot)) {
    mView->retain();
}

WebViewNode::~WebViewNode() {
    // A node that goes late must not clear a slot that already names its successor.
    if (*mSlot == this) *mSlot = nullptr;
    mView->release();
}

void WebViewNode::onExit() {
    engine::Node::onExit();
    mView->setVisible(false);
}

WebViewPlace::~WebViewPlace() {
    // The view is going: a node still naming it must not report back.
    *mSlot = nullptr;
    mSlot = std::make_shared<WebViewNode*>(nullptr);
}

void WebViewPlace::addTo(engine::Node* parent, int zOrder) {
    if (!parent) return;
    // The old node may hold the last reference, so this one carries the view over to the new node.
    mView->retain();
    remove();
    auto* node = new WebViewNode(mView, mSlot);
    node->autorelease();
    *mSlot = node;
    parent->addChild(node, zOrder);
    mView->release();
}

void WebViewPlace::remove() {
    WebViewNode* node = *mSlot;
    if (!node) return;
    *mSlot = nullptr;
    node->removeFromParent();
}

engine::Node* WebViewPlace::getParent() const {
    return *mSlot ? (*mSlot)->getParent() : nullptr;
}

int WebViewPlace::getZOrder() const {
    return *mSlot ? (*mSlot)->getLocalZOrder() : 0;
}
