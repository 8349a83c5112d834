/*
 * Takes a screen from creation to exit and keeps the current one in sContextLayer for the modules
 * that look it up. initWithInfo retains the screen's lock category and reaches finishContext
 * directly or, when the shell rebuilds its views, through ViewContext::sOnViewsReady;
 * finishContext runs initContext and gives the hold back. onEnter takes a second hold until the
 * transition has finished. Fades and the ad timer run as actions of the layer, whereas loading
 * changes and the back key are passed to the main thread.
 */
#include "Classes/ui/ContextLayer.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "Classes/DDSystem/ddView.h"
#include "Classes/data/CurrentScreenLayer.h"
#include "Classes/data/LockManager.h"
#include "Classes/data/SimpleSave.h"
#include "Classes/online/QMWebAPI.h"
#include "Classes/platform/ApplilinkConnect.h"
#include "Classes/platform/SchemeHelper.h"
#include "Classes/platform/SmartBeatHelper.h"
#include "Classes/platform/SystemInfo.h"
#include "Classes/platform/ViewContext.h"
#include "Classes/ui/AlertView.h"
#include "Classes/ui/CommonLayer.h"
#include "Classes/ui/Footer.h"
#include "Classes/ui/Header.h"
#include "Classes/ui/LWFHelperNode.h"
#include "Classes/ui/LoadingView.h"
#include "Classes/ui/Toasts.h"
#include "Classes/web/WebViewLinks.h"
#include "engine/action/Action.h"
#include "engine/action/ActionEase.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/event/EventDispatcher.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

ContextLayer* ContextLayer::sContextLayer = nullptr;

namespace {
constexpr float kInterstitialSeconds = 30.0f;
const char* const kInterstitialPlacement = "ADL_TOP";
}  // namespace

ContextLayer::~ContextLayer() {
    // The next screen is usually built before this one is destroyed, so the pointer may already
    // name the new one and must then be left alone.
    if (sContextLayer == this) sContextLayer = nullptr;
}

bool ContextLayer::init() {
    return initWithInfo(false, engine::Color4B(0, 0, 0, 0));
}

// The name is the key of the screen's lock: a retain and its release match only while it stays the
// same. If demangling fails the raw type name serves as well. The readable form is allocated by
// __cxa_demangle, hence the std::free deleter.
std::string ContextLayer::getMyJobCategoryName() const {
    const char* mangled = typeid(*this).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> readable(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                   std::free);
    return status == 0 && readable ? std::string(readable.get()) : std::string(mangled);
}

// Takes over a layer made with new: it is deleted on failure, otherwise the scene holds it. The
// caller must not use the pointer after a null result.
engine::Scene* ContextLayer::createSceneWith(ContextLayer* layer, const char* name,
                                             const engine::Color4B& backdrop) {
    if (name) engine::log("%s::createScene", name);
    engine::Scene* scene = engine::Scene::create();
    // initWithInfo may already run initContext, so a screen's contents can be built while the
    // layer has no scene yet.
    if (!scene || !layer->initWithInfo(false, backdrop)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    scene->addChild(layer);
    return scene;
}

void ContextLayer::askToQuit(int zOrder) {
    if (AlertView* alert = AlertView::createFin(nullptr)) addChild(alert, zOrder);
}

bool ContextLayer::initWithInfo(bool isGame, const engine::Color4B& color) {
    const engine::Size size = engine::Director::getInstance()->getWinSize();
    if (!LayerColor::initWithColor(color, size.width, size.height)) return false;
    // Set before isGameScene, because the initContext it may run and sOnViewsReady both depend on
    // this pointer.
    sContextLayer = this;

    const std::string category = getMyJobCategoryName();
    // An earlier screen of this category may have left holds behind, as TutorialScreen::openPlay
    // does when it replaces the scene. The count starts afresh, with one hold that finishContext
    // gives back.
    LockManager::getInstance()->clear(category);
    LockManager::getInstance()->retain(category);

    // Results and evaluations that earlier sends failed to deliver go out again, unawaited.
    QMWebAPI* api = QMWebAPI::create();
    api->upload_miss_datas();
    api->submit(nullptr);
    installBackKey();
    // Hidden by default; initContext runs later and can show it again.
    Header::setHiddenBack(true);
    // A play runs at 60 frames a second, other screens at 30.
    engine::Director::getInstance()->setAnimationInterval(isGame ? 1.0 / 60.0 : 1.0 / 30.0);
    isGameScene(isGame);
    return true;
}

void ContextLayer::installBackKey() {
    auto* listener = engine::EventListenerKeyboard::create();
    listener->onKeyReleased = [this](engine::EventKeyboard::KeyCode code, engine::Event*) {
        if (int(code) != kBackKeyCode) return;
        engine::log("ContextLayer::onBack");
        retain();  // the layer must outlive the posted work
        ddRunOnMainThread([this] {
            LockManager::getInstance()->lock(getMyJobCategoryName(), "onBack", [this] {
                onBack();
                return false;
            });
            release();
        });
    };
    engine::EventDispatcher::getInstance()->addEventListenerWithSceneGraphPriority(listener, this);
}

// When setGameViewFront returns true, this returns with initContext still to come and the category
// still held. Code that has just made a screen therefore cannot count on its contents being there.
void ContextLayer::isGameScene(bool isGame) {
    ApplilinkConnect::closeAdArea();
    if (ViewContext::setGameViewFront(isGame)) {
        // The shell rebuilds its views and calls back when they exist (ViewContext::onViewCreated).
        CommonLayer::resetStatic();
        return;
    }
    finishContext();
}

// Must run once for each initWithInfo: a second run would build the contents again and release a
// hold it does not own.
void ContextLayer::finishContext() {
    initContext();
    engine::log("ContextLayer::initContext fin");
    LockManager::getInstance()->release(getMyJobCategoryName());
}

void ContextLayer::onEnter() {
    LayerColor::onEnter();
    mEnterTicks = engine::Clock::current().now();
    SmartBeatHelper::leaveBreadcrumb(getMyJobCategoryName());
    // Pairs with the release after the transition. Normally the holds go 1 at init, 0 after
    // finishContext, 1 here and 0 when the transition ends. If the views are still being rebuilt
    // there are 2 here, and the screen stays busy until both are given back.
    LockManager::getInstance()->retain(getMyJobCategoryName());
}

void ContextLayer::onEnterTransitionDidFinish() {
    LayerColor::onEnterTransitionDidFinish();
    LockManager::getInstance()->release(getMyJobCategoryName());
    // A link that came while the screens on show could not take it (a play, its result, the first
    // start's tutorial) waited for the first screen that takes links: it opens now, in place of
    // the interstitial (whose closing timer would go with this screen).
    if (SchemeHelper::hasScheme() && SchemeHelper::sScreenTakesScheme()) {
        // Cleared so that a later entry of this screen does not open the interstitial either.
        mShowAdOnEnter = false;
        ddRunOnMainThread([] {
            // Asked again because the link may have been taken, or the screen changed, before this
            // posted work runs.
            if (SchemeHelper::hasScheme() && SchemeHelper::sScreenTakesScheme()) SchemeHelper::sRunScheme();
        });
        return;
    }
    openAD();
}

void ContextLayer::onExit() {
    LayerColor::onExit();
    SystemInfo::closeKeyBoard();
    // A save write waits as an action of the screen on show; this screen's actions end with it.
    SimpleSave::getInstance()->flush();
}

// The lookups read sContextLayer when they are called, not now, so they follow the screen on show
// without being set again. With no screen the category is an empty string and the views-ready call
// does nothing.
void ContextLayer::installLinks() {
    // The save store runs its delayed write as an action of the screen on show.
    gSetCurrentScreenLayerLookup([]() -> engine::Node* { return sContextLayer; });
    // Widget handlers lock under the category of the screen on show.
    LWFHelperNode::setJobCategorySource(
        [] { return sContextLayer ? sContextLayer->getMyJobCategoryName() : std::string(); });
    ViewContext::sOnViewsReady = [] {
        if (sContextLayer) sContextLayer->finishContext();
    };
    installWebViewLinks();
}

void ContextLayer::installWebViewLinks() {
    Header::installPageCommands();
    WebViewLinks& links = gWebViewLinks();
    links.headerSetTitle = [](const std::string& title) { Header::setTitle(title); };
    links.headerSetHiddenBack = [](bool hidden) { Header::setHiddenBack(hidden); };
    links.footerGetTab = [] { return int(Footer::getTab()); };
    links.footerSetTab = [](int tab) { Footer::setTab(FooterNode::FOOTER_TAB(tab)); };
    links.currentCategory = [] { return LWFHelperNode::currentJobCategoryName(); };
    // The alert goes on the running scene, so it does not need a current ContextLayer. Code -1
    // selects the network text. Without a scene or an alert onButton is never called, so a caller
    // must not rely on it to go on.
    links.showNetworkAlert = [](std::function<void()> onButton) {
        engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
        AlertView* alert = scene ? AlertView::createError(-1, false, "") : nullptr;
        if (!alert) return;
        alert->setOnButtonListener([onButton](bool) {
            if (onButton) onButton();
            return false;
        });
        scene->addChild(alert, kZOrderLoading);
    };
    links.makeErrorNode = [](const engine::Size& area) -> engine::Node* {
        ErrorNode* node = ErrorNode::create();
        if (node) {
            node->setPosition(0, 0);
            node->FitForInside(area.width, area.height);
        }
        return node;
    };
    links.setLoading = [](bool show) {
        if (!sContextLayer) return;
        if (show) {
            sContextLayer->showLoading(true);
        } else {
            // Forced: one call takes the loading view down however often it was asked for.
            sContextLayer->closeLoading(true);
        }
    };
}

// Opens the interstitial at most once for each time mShowAdOnEnter is set. The closing timer is an
// action of this layer and needs it to stay on show for the 30 s.
void ContextLayer::openAD() {
    if (!mShowAdOnEnter) return;
    mShowAdOnEnter = false;
    ApplilinkConnect::openInterstitial(kInterstitialPlacement);
    runAction(engine::Sequence::create(engine::DelayTime::create(kInterstitialSeconds),
                                       engine::CallFunc::create([] { ApplilinkConnect::closeInterstitial(); })));
}

// Requests are counted, and only the first one, which creates the view, decides about transparent.
// The retain keeps the layer alive until the posted work has run.
void ContextLayer::showLoading(bool transparent) {
    retain();
    ddRunOnMainThread([this, transparent] {
        engine::log("%s::showLoading", getMyJobCategoryName().c_str());
        if (!mLoadingView) {
            mLoadingCount = 0;
            mLoadingView = LoadingView::create(transparent, false);
            if (mLoadingView) addChild(mLoadingView, kZOrderLoading);
        }
        ++mLoadingCount;
        release();
    });
}

// Two calls of showLoading need two unforced closes: the first finds 2 and leaves the view, the
// second finds 1 and removes it. A close with nothing open finds 0 and sets the count back to 0,
// so it cannot stay negative and upset the next show.
void ContextLayer::closeLoading(bool force) {
    retain();
    ddRunOnMainThread([this, force] {
        const int before = mLoadingCount--;
        if (force || before <= 1) {
            mLoadingCount = 0;
            if (mLoadingView) mLoadingView->removeFromParent();
            mLoadingView = nullptr;
        }
        release();
    });
}

engine::LayerColor* ContextLayer::addFadeLayer(uint8_t opacity) {
    const engine::Size size = engine::Director::getInstance()->getWinSize();
    engine::LayerColor* black = engine::LayerColor::create(engine::Color4B(0, 0, 0, 255), size.width, size.height);
    black->setOpacity(opacity);
    addChild(black, kZOrderFade);
    return black;
}

void ContextLayer::fadeIn(float seconds, std::function<void()> done) {
    engine::LayerColor* black = addFadeLayer(255);
    black->runAction(engine::EaseCubicActionOut::create(engine::FadeTo::create(seconds, 0)));
    // The ending runs on this layer so the black layer is not removed from inside its own action.
    runAction(engine::Sequence::create(engine::DelayTime::create(seconds),
                                       engine::CallFunc::create([black, done] {
                                           // Removed before done runs, so done finds the screen
                                           // uncovered and may start another fade.
                                           black->removeFromParent();
                                           if (done) done();
                                       })));
}

// The black layer is not removed at the end, so the picture stays dark while done puts the next
// scene in place. The wait is an action of this layer: if the screen goes before the time is up,
// done is not called.
void ContextLayer::fadeOut(float seconds, std::function<void()> done) {
    engine::LayerColor* black = addFadeLayer(0);
    black->runAction(engine::EaseCubicActionIn::create(engine::FadeTo::create(seconds, 255)));
    runAction(engine::Sequence::create(engine::DelayTime::create(seconds), engine::CallFunc::create([done] {
                                           if (done) done();
                                       })));
}
