/*
 * Shows short messages in three forms: a toast movie that removes itself when its end event fires,
 * a plain text label that fades in and out on a given parent, and an error movie with a fixed text
 * per kind of error. The two movies are loaded and fitted by createFitted, and their create
 * functions return null when that fails. The label form keeps at most one toast per parent by
 * finding the old one under its name.
 */
#include "Classes/ui/Toasts.h"

#include "engine/action/Action.h"
#include "engine/scene/Label.h"

using namespace engine;

namespace {

constexpr float kToastFontSize = 34;
// The platform font "Arial" of the toast: here the one font the game ships.
const char* const kArialFont = "fonts/font.ttf";
constexpr float kToastFadeSeconds = 0.3f;

}  // namespace

ToastNode* ToastNode::create() {
    ToastNode* node = createFitted(new ToastNode(), "ui/toast/toast.lwf");
    if (!node) return nullptr;
    // Its own end: not a user action, so not through the screen's lock.
    node->setEventHandler("ToastEnd", [node] {
        // The event comes from the node's own movie, and removal could drop the last reference
        // while that code is still running. The extra reference, handed to the autorelease pool,
        // delays deletion until the pool is drained.
        node->retain();
        node->removeFromParent();
        node->autorelease();
    });
    return node;
}

void ToastNode::setMessage(const std::string& text) {
    setText("txt_message", text);
}

void GamekitToast::makeText(Node* parent, const std::string& text, float seconds) {
    if (!parent) return;
    // Cleared first, so a new message replaces one still showing instead of overlapping it.
    removeToast(parent);
    Label* label = Label::create(text, kArialFont, kToastFontSize, Size::ZERO, TextHAlign::CENTER);
    if (!label) return;
    label->setName(kName);
    const Size size = parent->getContentSize();
    label->setAnchorPoint(Vec2(0.5f, 0.5f));
    // Centred, at 18 percent of the parent's height: 172.8 up on a parent 960 high.
    label->setPosition(size.width / 2, size.height * 0.18f);
    label->setOpacity(0);
    // `seconds` counts only the time at full opacity; with 2 the toast lasts 2.6 s in all.
    label->runAction(Sequence::create(FadeTo::create(kToastFadeSeconds, 255), DelayTime::create(seconds),
                                      FadeTo::create(kToastFadeSeconds, 0), CallFunc::create([label] {
                                          // The label runs this action itself, so it too must
                                          // outlive its own removal.
                                          label->retain();
                                          label->removeFromParent();
                                          label->autorelease();
                                      })));
    parent->addChild(label, 10000);
}

void GamekitToast::removeToast(Node* parent) {
    if (!parent) return;
    while (Node* toast = parent->getChildByName(kName)) parent->removeChild(toast);
}

ErrorNode* ErrorNode::create() {
    ErrorNode* node = createFitted(new ErrorNode(), "ui/error/error.lwf");
    // Starts with the network text, so a caller that sets no message still shows a sensible one.
    if (node) node->setMessage(MESSAGE_NETWORK);
    return node;
}

std::string ErrorNode::textOf(MESSAGE message) {
    switch (message) {
        case MESSAGE_MAINTENANCE:
            return "ただいまメンテナンス中です。\nしばらくしてからお試しください。";
        case MESSAGE_NOT_FOUND:
            return "ページを表示できませんでした。";
        case MESSAGE_NETWORK:
        // Shares the network case, so a value outside the enum also yields a text.
        default:
            return "通信エラーが発生しました。\n電波の良い場所でもう一度お試しください。";
    }
}

void ErrorNode::setMessage(MESSAGE message) {
    setText("txt_msg", textOf(message));
}
