/*
 * Builds the footer movie, routes its two button events to the stored actions, and installs the
 * link through which the viewer stage asks for a footer. Each request through the link makes a new
 * footer, starts its entry animation, sets buttons and actions, and only then adds it to the
 * context layer. Without a layer or a movie the request is logged and dropped.
 */
#include "Classes/ui/ViewerFooterNode.h"

#include <string>

#include "Classes/DDSystem/ddPlayLinks.h"
#include "Classes/ui/ContextLayer.h"
#include "engine/action/Action.h"
#include "engine/action/ActionEase.h"
#include "engine/core/Log.h"
#include "engine/scene/Director.h"

namespace {
constexpr float kSlideSeconds = 0.4f;
constexpr int kFooterDepth = 10;
}  // namespace

ViewerFooterNode* ViewerFooterNode::create() {
    auto* node = new ViewerFooterNode();
    if (!engine::autoreleasedOrNull(node, node->initWithFile("ui/viewer_footer/viewer_footer.lwf"))) return nullptr;
    node->setEventhandler("onBack", [node] {
        engine::log("ViewerFooterNode::onBack");
        // mBack is empty until setBackAction() has run, and calling an empty std::function throws.
        if (node->mBack) node->mBack();
        return false;
    });
    node->setEventhandler("onPlay", [node] {
        engine::log("ViewerFooterNode::onPlay");
        if (node->mPlay) node->mPlay();
        return false;
    });
    return node;
}

void ViewerFooterNode::setPlayButton(bool canPlay, int cost) {
    if (!canPlay) {
        gotoAndPlay("back", "");
        return;
    }
    gotoAndPlay("back_play", "");
    // A cost of 0 plays "normal" and leaves txt_coin as it was; a cost of 3 plays "coin" and
    // writes "3".
    if (cost < 1) {
        gotoAndPlay("normal", "mc_play");
    } else {
        gotoAndPlay("coin", "mc_play");
        setText("txt_coin", std::to_string(cost));
    }
}

void ViewerFooterNode::linkViewer() {
    ddPlayLinks().showViewerFooter = [](bool canPlay, int cost, std::function<void()> onBack,
                                        std::function<void()> onPlay) {
        ContextLayer* layer = ContextLayer::sContextLayer;
        ViewerFooterNode* footer = layer ? create() : nullptr;
        if (!footer) {
            engine::log("ViewerFooterNode: no footer to show");
            return;
        }
        engine::Director* director = engine::Director::getInstance();
        // Scaling has to come first, because the slide distance below is the height times the
        // resulting vertical scale. With a visible origin of 0 and a scaled height of 120, the
        // footer starts at y = -120 and moves by 120 to end at 0.
        footer->scaleForWidth(director->getVisibleSize().width);
        // Slides up from below the screen's bottom edge into view, fading in.
        const float height = footer->getHeight() * footer->getScaleY();
        footer->setPosition(director->getVisibleOrigin() - engine::Vec2(0, height));
        footer->setOpacity(0);
        footer->runAction(engine::Spawn::create(
            engine::EaseCubicActionOut::create(engine::MoveBy::create(kSlideSeconds, engine::Vec2(0, height))),
            engine::EaseCubicActionOut::create(engine::FadeIn::create(kSlideSeconds))));
        footer->setPlayButton(canPlay, cost);
        footer->setBackAction(std::move(onBack));
        footer->setPlayAction(std::move(onPlay));
        layer->addChild(footer, kFooterDepth);
    };
}
