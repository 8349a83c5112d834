/*
 * Asks for a star rating in a pop-up that takes over touch input. The view takes the lock of the
 * current screen and forwards touches by hand to its node, whose movie events call the function
 * members the screen has set. close() plays the way out and gives the lock back; the destructor
 * does so if the view goes earlier, and mHolding keeps the two from releasing it twice.
 */
#include "Classes/screens/RatingPopupView.h"

#include "Classes/data/LockManager.h"
#include "engine/action/Action.h"
#include "engine/action/ActionEase.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListener.h"
#include "engine/scene/Director.h"

RatingPopupNode* RatingPopupNode::create() {
    return engine::createAutoreleased<RatingPopupNode>();
}

bool RatingPopupNode::init() {
    if (!initWithFile("ui/result_pop/result_popup.lwf")) return false;
    for (int n = 1; n <= 5; ++n) {
        // The view holds the screen's lock while it is up, so its own buttons answer directly.
        setEventHandler("Rating" + std::to_string(n), [this, n] { ratingEvent(n); });
    }
    setButtonReleaseHandler("btn_popup_ok", [this] { onPopupOKEvent(); });
    return true;
}

RatingPopupView* RatingPopupView::create() {
    return engine::createAutoreleased<RatingPopupView>();
}

bool RatingPopupView::init() {
    engine::Director* director = engine::Director::getInstance();
    const engine::Size visible = director->getVisibleSize();
    if (!initWithColor(engine::Color4B(0, 0, 0, 0), visible.width, visible.height)) return false;
    mNode = RatingPopupNode::create();
    if (!mNode) return false;
    mNode->FitForInside(visible.width, visible.height);
    mNode->setPosition(mNode->getPosition() + engine::Vec2(0, kLift));
    addChild(mNode, 1);

    // The category is stored because the release must name the one retained here, even if another
    // screen is current by then. The lock is taken after the last early return, so a failed init()
    // leaves nothing to release.
    mCategory = LWFHelperNode::currentJobCategoryName();
    LockManager::getInstance()->retain(mCategory);
    mHolding = true;
    mTouchListener = engine::EventListenerTouchOneByOne::create();
    mTouchListener->retain();
    mTouchListener->setSwallowTouches(true);
    // The comma drops the node's own answer and claims every touch, so one beside the stars is
    // swallowed too.
    mTouchListener->onTouchBegan = [this](engine::Touch* t, engine::Event*) { return mNode->touchBegan(t), true; };
    mTouchListener->onTouchMoved = [this](engine::Touch* t, engine::Event*) { mNode->touchMoved(t); };
    mTouchListener->onTouchEnded = [this](engine::Touch* t, engine::Event*) { mNode->touchEnded(t); };
    mTouchListener->onTouchCancelled = [this](engine::Touch* t, engine::Event*) { mNode->touchCancelled(t); };
    return true;
}

RatingPopupView::~RatingPopupView() {
    if (mTouchListener) {
        if (mTouchListener->isRegistered()) engine::EventDispatcher::getInstance()->removeEventListener(mTouchListener);
        mTouchListener->release();
    }
    if (mHolding) LockManager::getInstance()->release(mCategory);
}

void RatingPopupView::onEnter() {
    engine::LayerColor::onEnter();
    engine::EventDispatcher::getInstance()->addEventListenerWithFixedPriority(mTouchListener, -1);
}

void RatingPopupView::onExit() {
    engine::EventDispatcher::getInstance()->removeEventListener(mTouchListener);
    engine::LayerColor::onExit();
}

void RatingPopupView::close() {
    if (mClosing) return;
    mClosing = true;
    // Taps during the slide no longer reach the rating or OK handlers.
    mNode->removeAllHandlers();
    mNode->setCascadeOpacityEnabled(true);
    mNode->runAction(engine::Spawn::create(
        engine::EaseIn::create(engine::MoveBy::create(0.5f, engine::Vec2(0, -kLift)), 2.0f),
        engine::EaseIn::create(engine::FadeOut::create(0.5f), 2.0f)));
    // The 0.6 s wait outlasts the 0.5 s slide and fade. removeFromParent() comes last because it
    // can destroy the view, and mHolding is cleared before it so the destructor does not release
    // the lock again.
    runAction(engine::Sequence::create(engine::DelayTime::create(0.6f), engine::CallFunc::create([this] {
                                           if (mHolding) LockManager::getInstance()->release(mCategory);
                                           mHolding = false;
                                           removeFromParent();
                                       })));
}
