/*
 * Builds the dialog from two parts: AlertView dims the screen, takes the touches and holds the
 * lock category, while AlertNode drives the popup movie. A press travels from the movie's button
 * through AlertNode::press to the lambda set in AlertView::init, which asks the caller's listener
 * and closes unless that returns true. close() fades, removes the view and then releases the
 * category; the destructor releases it when the view goes without that. createFin and createError
 * set up ready-made dialogs on top of create().
 */
#include "Classes/ui/AlertView.h"

#include "Classes/DDSystem/LocalizationString.h"
#include "Classes/data/GameConfig.h"
#include "Classes/data/LockManager.h"
#include "Classes/online/QMWebAPI.h"
#include "Classes/ui/ContextLayer.h"
#include "Classes/ui/LWFHelperNode.h"
#include "engine/action/Action.h"
#include "engine/action/ActionEase.h"
#include "engine/app/Application.h"
#include "engine/core/Log.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListener.h"
#include "engine/scene/Director.h"

using namespace engine;

namespace {

const char* const kMovie = "ui/popup/popup.lwf";
constexpr int kBytesPerLine = 67;
constexpr float kCloseSeconds = 0.5f;

}  // namespace

// ---- AlertNode

AlertNode* AlertNode::create() {
    return engine::createAutoreleased<AlertNode>();
}

bool AlertNode::init() {
    if (!Node::init()) return false;
    mMovie = LWFHelperNode::create(kMovie);
    // The other methods use mMovie unchecked, so a missing movie has to fail the creation here.
    if (!mMovie) return false;
    addChild(mMovie);
    setContentSize(Size(mMovie->getWidth(), mMovie->getHeight()));
    // The dialog holds its screen's lock, so its buttons answer without it.
    mMovie->setButtonReleaseHandler("btn1_ok", [this] { press(true); });
    // The one-button and the two-button layout have an OK button each; both report true.
    mMovie->setButtonReleaseHandler("btn2_ok", [this] { press(true); });
    mMovie->setButtonReleaseHandler("btn_cancel", [this] { press(false); });
    setButtonCount(1);
    setButtonText(GetLocalizationString(MSD_ALERT_OK), GetLocalizationString(MSD_ALERT_NO));
    return true;
}

void AlertNode::press(bool first) {
    // The listener's result is not used here: whether the dialog closes is settled inside the
    // lambda that AlertView::init installs.
    if (mListener) mListener(first);
}

void AlertNode::removeHandlers() {
    mMovie->removeAllHandlers();
}

void AlertNode::setTitle(const std::string& title) {
    mMovie->setText("txt_popup_title", title);
}

// Works in bytes, not characters. Paragraphs of 30 and 140 bytes give 1 + 3 = 4 lines. Kana and
// kanji mostly take 3 bytes in UTF-8, so 23 of them (69 bytes) already count as 2. An empty
// message is 1 line, and a trailing line break adds 1.
int AlertNode::estimateLines(const std::string& message) {
    int lines = 0;
    std::size_t begin = 0;
    while (true) {
        const std::size_t end = message.find('\n', begin);
        const std::size_t length = (end == std::string::npos ? message.size() : end) - begin;
        lines += 1 + int(length / kBytesPerLine);
        if (end == std::string::npos) break;
        begin = end + 1;
    }
    return lines;
}

// Up to 5 lines take the small panel, 6 to 10 the medium one, 11 and more the large one. A single
// paragraph of 334 bytes is 1 + 4 = 5 lines and stays small; one byte more makes 6 and moves it to
// medium.
const char* AlertNode::panelFor(const std::string& message) {
    const int lines = estimateLines(message);
    if (lines < 6) return "native_popup_s";
    if (lines <= 10) return "native_popup_m";
    return "native_popup_l";
}

void AlertNode::setMessage(const std::string& message) {
    mMovie->gotoAndPlay(panelFor(message), "");
    mMovie->setText("txt_popup", message);
}

// An empty string leaves that label as it is. The first label is written to both layouts' OK
// buttons, whichever of them is showing.
void AlertNode::setButtonText(const std::string& first, const std::string& second) {
    if (!first.empty()) {
        mMovie->setText("txt_btn1_ok", first);
        mMovie->setText("txt_btn2_ok", first);
    }
    if (!second.empty()) mMovie->setText("txt_btn2_cancel", second);
}

void AlertNode::setButtonCount(int count) {
    // Any count below 2, zero included, shows the single button.
    mMovie->gotoAndPlay(count >= 2 ? "btn2" : "btn1", "popup_btn_mc");
}

// ---- AlertView

AlertView* AlertView::create() {
    return engine::createAutoreleased<AlertView>();
}

bool AlertView::init() {
    Director* director = Director::getInstance();
    const Size win = director->getWinSize();
    if (!initWithColor(Color4B(0, 0, 0, kDimOpacity), win.width, win.height)) return false;
    mNode = AlertNode::create();
    if (!mNode) return false;

    const Vec2 origin = director->getVisibleOrigin();
    const Size visible = director->getVisibleSize();
    LWFHelperNode* movie = mNode->getMovie();
    movie->ScaleForInside(visible.width, visible.height);
    // The node's origin is the screen centre, so the dialog can pop from there.
    const float scale = movie->getScale();
    // Shifts the movie by half its scaled size so that its middle lies on the node's origin: 600 x
    // 400 at scale 0.5 covers 300 x 200 and moves to (-150, -100). Without this the pop would grow
    // from a corner.
    movie->setPosition(Vec2(-movie->getWidth() * scale / 2, -movie->getHeight() * scale / 2));
    mNode->setPosition(origin + Vec2(visible.width / 2, visible.height / 2));
    addChild(mNode, 1);
    mNode->setTitle(GetLocalizationString(MSD_ALERT_TITLE));
    // Without a listener keep is false, so a press just closes the dialog. Presses that arrive
    // once closing has begun are dropped before the caller hears of them.
    mNode->setOnButtonListener([this](bool first) {
        if (mClosing) return false;
        const bool keep = mListener && mListener(first);
        if (!keep) close();
        return keep;
    });

    // Stored, because another screen may be current by the time of the release, which must name
    // the category that was retained.
    mCategory = LWFHelperNode::currentJobCategoryName();
    LockManager::getInstance()->retain(mCategory);
    // Set only after the retain: init can fail further up, and the destructor must not release a
    // hold that was never taken.
    mHolding = true;

    // Every touch stops here; the movie's buttons get them first.
    mTouchListener = EventListenerTouchOneByOne::create();
    // This reference keeps the listener usable after onExit has unregistered it, so the view can
    // enter again; the destructor gives it back.
    mTouchListener->retain();
    mTouchListener->setSwallowTouches(true);
    mTouchListener->onTouchBegan = [this](Touch* t, Event*) {
        mNode->getMovie()->touchBegan(t);
        return true;
    };
    mTouchListener->onTouchMoved = [this](Touch* t, Event*) { mNode->getMovie()->touchMoved(t); };
    mTouchListener->onTouchEnded = [this](Touch* t, Event*) { mNode->getMovie()->touchEnded(t); };
    mTouchListener->onTouchCancelled = [this](Touch* t, Event*) { mNode->getMovie()->touchCancelled(t); };

    setOpacity(0);
    runAction(FadeTo::create(0.25f, kDimOpacity));
    // The dialog grows from 0.82 to 1.03 in 0.2 s and settles at 1.0 in another 0.1 s. Opacity
    // must cascade, or the fade on the node would not reach the movie inside it.
    mNode->setScale(0.82f);
    mNode->setCascadeOpacityEnabled(true);
    mNode->setOpacity(0);
    mNode->runAction(Spawn::create(
        Sequence::create(EaseCubicActionOut::create(ScaleTo::create(0.2f, 1.03f)), ScaleTo::create(0.1f, 1.0f)),
        FadeTo::create(0.2f, 255)));
    return true;
}

AlertView::~AlertView() {
    if (mTouchListener) {
        if (mTouchListener->isRegistered()) EventDispatcher::getInstance()->removeEventListener(mTouchListener);
        mTouchListener->release();
    }
    // A dialog dropped with its screen gives the hold back too.
    if (mHolding) LockManager::getInstance()->release(mCategory);
}

void AlertView::onEnter() {
    LayerColor::onEnter();
    // Registered only while the view is on show; left in place after onExit it would go on
    // swallowing touches.
    EventDispatcher::getInstance()->addEventListenerWithFixedPriority(mTouchListener, -1);
}

void AlertView::onExit() {
    EventDispatcher::getInstance()->removeEventListener(mTouchListener);
    LayerColor::onExit();
}

void AlertView::setTitle(const std::string& title) {
    mNode->setTitle(title);
}

void AlertView::setMessage(const std::string& message) {
    mNode->setMessage(message);
}

void AlertView::setButtonCount(int count) {
    mNode->setButtonCount(count);
}

void AlertView::setButtonText(const std::string& first, const std::string& second) {
    mNode->setButtonText(first, second);
}

void AlertView::setOnButtonListener(std::function<bool(bool)> listener) {
    mListener = std::move(listener);
}

// The category stays held until the 0.5 s fade is over, so the screen behind remains busy until
// the dialog is gone. Further calls do nothing, which keeps the fade and the removal from being
// started twice. The dialog itself fades in 0.4 s (0.5 x 0.8), a little ahead of the dimming.
void AlertView::close() {
    if (mClosing) return;
    mClosing = true;
    mNode->removeHandlers();
    mNode->runAction(Spawn::create(EaseIn::create(ScaleTo::create(kCloseSeconds, 0.9f), 2.0f),
                                   FadeTo::create(kCloseSeconds * 0.8f, 0)));
    runAction(Sequence::create(FadeTo::create(kCloseSeconds, 0), CallFunc::create([this] {
                                   // removeFromParent may drop the last reference while this
                                   // callback still uses the view. The extra one is handed to
                                   // autorelease, which puts the destruction off until later.
                                   retain();
                                   removeFromParent();
                                   if (mHolding) {
                                       // Cleared so that the destructor does not release the same
                                       // hold a second time.
                                       mHolding = false;
                                       LockManager::getInstance()->release(mCategory);
                                   }
                                   autorelease();
                               })));
}

AlertView* AlertView::createFin(std::function<void()> done) {
    AlertView* view = create();
    if (!view) return nullptr;
    view->setMessage("ゲームを終了しますか？");
    view->setButtonCount(2);
    view->setOnButtonListener([done](bool ok) {
        if (!ok) {
            if (done) done();
            return false;
        }
        auto quit = [] { Application::getInstance().end(); };
        // The fade belongs to the screen, not to the dialog, which closes meanwhile. With no
        // screen there is nothing to fade and the application ends at once.
        if (ContextLayer::sContextLayer) {
            ContextLayer::sContextLayer->fadeOut(1.0f, quit);
        } else {
            quit();
        }
        return false;
    });
    return view;
}

// 503 is tested first because the next test catches every other code but 200. So -1 gives the
// network text, 0 or 500 the critical one, and 200 the given message or, if that is empty, a
// general text.
std::string AlertView::errorMessage(int code, const std::string& message) {
    if (code == 503) return GetLocalizationString(MSD_ALERT_ERROR_MAINTENANCE);
    if (code != 200)
        return GetLocalizationString(code < 0 ? MSD_ALERT_ERROR_NETWORK : MSD_ALERT_ERROR_CRITICAL);
    return message.empty() ? std::string("不明なエラーが発生しました。") : message;
}

AlertView* AlertView::createError(int code, bool official, const std::string& message) {
    AlertView* view = create();
    if (!view) return nullptr;
    view->setTitle(GetLocalizationString(MSD_ALERT_ERROR));
    view->setMessage(errorMessage(code, message));
    if (!official) {
        view->setButtonCount(1);
        // The empty second label leaves the cancel text alone. No listener is set here, so the
        // button simply closes the dialog unless the caller adds one.
        view->setButtonText(GetLocalizationString(MSD_ALERT_CLOSE), "");
        return view;
    }
    view->setButtonCount(2);
    view->setButtonText(GetLocalizationString(MSD_ALERT_OFFICIAL), GetLocalizationString(MSD_ALERT_CLOSE));
    view->setOnButtonListener([](bool first) {
        if (!first) return false;
        openOfficialPage();
        return true;  // the dialog stays until closed
    });
    return view;
}

void AlertView::openOfficialPage() {
    // The public web site carries the announcements unless a build names another page.
    if (QM_URLOUT.empty()) QMWebAPI::initBaseAddresses();
    Application::getInstance().openURL(GameConfig::getString("official_url", "QUILMORA_OFFICIAL_URL", QM_URLOUT));
}
