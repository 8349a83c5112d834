/*
 * Shows a waiting layer whose movie counts up to a percentage while touches are kept from the
 * screen below. init builds the movie, its fade-in and the touch listener; onEnter and onExit
 * register and remove that listener, and update moves the shown number towards the one setNum
 * stored. For the video clock, showForVideoClock puts a pop-up on the running scene and returns a
 * ClockLink, which forwards the clock's calls to the view. Replies that may outlast the view reach
 * it through the shared mAlive cell, which the destructor empties.
 */
#include "Classes/ui/LoadingView.h"

#include <string>

#include "Classes/DDSystem/ddAudio.h"
#include "Classes/DDSystem/ddPlayLinks.h"
#include "Classes/DDSystem/ddRandom.h"
#include "Classes/DDSystem/ddUtility.h"
#include "Classes/online/QMWebAPI.h"
#include "Classes/ui/LWFHelperNode.h"
#include "engine/action/Action.h"
#include "engine/action/ActionEase.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListener.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

using namespace engine;

namespace {

// Digit clips on the movie, "loading_num0" to "loading_num3".
constexpr int kDigits = 4;
constexpr int kMovieZOrder = 100000;
constexpr float kMovieDrop = 30;  // the movie starts this far above its place and slides down

// The loading view as the video clock sees it.
class ClockLink : public DDLoadingView {
  public:
    explicit ClockLink(LoadingView* view) : mView(view) {}
    void setNumber(int percent) override { mView->setNum(percent); }
    void setButtonType(int type, std::function<void()> onStart) override {
        // The callback is stored before the button changes, so a start button never appears
        // without its action. Any type other than BUTTON_START falls back to cancel.
        mView->setOnStart(std::move(onStart));
        mView->setButtonType(type == LoadingView::BUTTON_START ? LoadingView::BUTTON_START
                                                               : LoadingView::BUTTON_CANCEL);
    }
    void setLoadingStatus(int status) override {
        mView->setLoadingStatus(status == LoadingView::LOADING_FINISH ? LoadingView::LOADING_FINISH
                                                                      : LoadingView::LOADING_NORMAL);
    }
    // The scene holds the view and the view holds this link: both go with the view.
    void remove() override { mView->removeFromParent(); }

  private:
    LoadingView* mView;
};

}  // namespace

// The scene owns the view and the view owns the returned link, so the caller must not delete the
// pointer or use it after remove().
DDLoadingView* LoadingView::showForVideoClock(std::function<void()> onCancel) {
    Scene* scene = Director::getInstance()->getRunningScene();
    LoadingView* view = scene ? create(true, true) : nullptr;
    if (!view) return nullptr;
    view->setOnCancel(std::move(onCancel));
    view->mClockLink = std::make_unique<ClockLink>(view);
    scene->addChild(view, 1000);
    return view->mClockLink.get();
}

// Only stores the function; no view is built until the clock calls it.
void LoadingView::linkVideoClock() {
    ddPlayLinks().makeLoadingView = &LoadingView::showForVideoClock;
}

LoadingView* LoadingView::create(bool transparent, bool popup) {
    return engine::createAutoreleased<LoadingView>(transparent, popup);
}

bool LoadingView::init(bool transparent, bool popup) {
    Director* director = Director::getInstance();
    const Size win = director->getWinSize();
    if (!initWithColor(Color4B(0, 0, 0, 0), win.width, win.height)) return false;

    mMovie = LWFHelperNode::create(popup ? "ui/popup_loading/popup_loading.lwf" : "ui/loading/loading.lwf");
    if (!mMovie) return false;
    if (popup) {
        mMovie->setEventhandler("GameCancel", [this] {
            // The callback is optional; without one the release does nothing.
            if (mOnCancel) mOnCancel();
            return false;
        });
        mMovie->setEventhandler("GameStart", [this] {
            if (mOnStart) mOnStart();
            return false;
        });
        // Tips come from the service; until they do the field stays empty.
        mMovie->setText("tips_txt", "");
        requestTip();
    }

    const Vec2 origin = director->getVisibleOrigin();
    const Size visible = director->getVisibleSize();
    mMovie->setPosition(origin + Vec2(0, kMovieDrop));
    mMovie->FitForInside(visible.width, visible.height);
    addChild(mMovie, kMovieZOrder);

    // The backdrop starts clear and, unless the caller wants it to stay so, darkens on its own
    // action, independent of the movie's entrance.
    setOpacity(0);
    if (!transparent) runAction(EaseInOut::create(FadeTo::create(0.7f, 100), 2));
    mMovie->setOpacity(0);
    // After 0.2 s the slide and the fade start together. The fade ends after 0.7 s and the slide
    // after 1.0 s, so the movie is fully visible before it comes to rest at the visible origin.
    mMovie->runAction(Sequence::create(
        DelayTime::create(0.2f),
        Spawn::create(EaseCubicActionOut::create(MoveTo::create(1.0f, origin)), FadeTo::create(0.7f, 255))));
    // Drawn by hand because update only redraws when the count rises, and with a target of 0 it
    // would leave the digit clips unset.
    showNumber(0);

    // Every touch stops here: the screen below waits. The movie's buttons get them first.
    mTouchListener = EventListenerTouchOneByOne::create();
    // The view holds its own reference, so the listener survives removal in onExit and can be
    // registered again by a later onEnter. The destructor gives it back.
    mTouchListener->retain();
    mTouchListener->setSwallowTouches(true);
    // Returning true claims the touch, which is what brings the later moved, ended and cancelled
    // calls to this listener and, with swallowing on, stops it from going further.
    mTouchListener->onTouchBegan = [this](Touch* t, Event*) {
        mMovie->touchBegan(t);
        return true;
    };
    mTouchListener->onTouchMoved = [this](Touch* t, Event*) { mMovie->touchMoved(t); };
    mTouchListener->onTouchEnded = [this](Touch* t, Event*) { mMovie->touchEnded(t); };
    mTouchListener->onTouchCancelled = [this](Touch* t, Event*) { mMovie->touchCancelled(t); };
    scheduleUpdate();
    return true;
}

LoadingView::~LoadingView() {
    *mAlive = nullptr;
    // Still null when init failed before creating the listener, for example because the movie
    // could not be loaded.
    if (mTouchListener) {
        if (mTouchListener->isRegistered())
            EventDispatcher::getInstance()->removeEventListener(mTouchListener);
        mTouchListener->release();
    }
}

void LoadingView::onEnter() {
    LayerColor::onEnter();
    // Registered only while the view is on stage, so a view that was created but never added
    // blocks no touches.
    EventDispatcher::getInstance()->addEventListenerWithFixedPriority(mTouchListener, -1);
}

void LoadingView::onExit() {
    EventDispatcher::getInstance()->removeEventListener(mTouchListener);
    LayerColor::onExit();
}

std::string LoadingView::pickTip(const Json& reply, bool japanese) {
    const Json& tips = reply[japanese ? "jp" : "en"];
    // The empty case must be caught here, since the size is the divisor of the remainder below.
    if (!tips.is_array() || tips.array_items().empty()) return "";
    // The stream's high half: its low bits repeat with a short period.
    const size_t index = (dcRandStep() >> 16) % tips.array_items().size();
    const Json& tip = tips.array_items()[index];
    return tip.is_string() ? tip.string_value() : "";
}

void LoadingView::requestTip() {
    // The reply comes on the main thread, as this view's destruction does, so the check holds.
    QMWebAPI::getTips([alive = mAlive](Json reply) {
        // The lambda holds its own share of the cell, so reading it stays valid after the view is
        // gone; it then yields null and the reply is dropped.
        if (LoadingView* view = *alive)
            view->mMovie->setText("tips_txt", pickTip(reply, ddIsLocalizeJapan()));
    });
}

void LoadingView::setButtonType(ButtonType type) {
    mMovie->gotoAndPlay(type == BUTTON_START ? "start" : "cancel", "");
}

void LoadingView::setLoadingStatus(LoadingStatus status) {
    const std::string label = status == LOADING_FINISH ? "finish" : "normal";
    // Both clips get the same label, so the spinning circle and the text change state together.
    mMovie->gotoAndPlay(label, "circle_mc");
    mMovie->gotoAndPlay(label, "loading_text_mc");
}

// Sets the goal only; the display follows in update. A goal below the current count leaves the
// shown number where it is, because the counter never runs backwards.
void LoadingView::setNum(int num) {
    mTarget = num;
}

// One step per frame whatever the frame time, so going from 0 to 50 takes 50 frames.
void LoadingView::update(float) {
    if (mNum < mTarget) showNumber(++mNum);
}

// Positions past the number's length get 0, so leading zeros are played too. For 100 the clips 0
// to 3 receive "num0", "num0", "num1" and "num0". Digits above the fourth are dropped.
void LoadingView::showNumber(int num) {
    // Digit clip n shows the n-th decimal digit from the right.
    for (int position = 0, rest = num; position < kDigits; ++position, rest /= 10) {
        const int digit = rest % 10;
        mMovie->gotoAndPlay(digit == 0 ? "num0" : "num" + std::to_string(digit),
                            "loading_num" + std::to_string(position));
    }
}
