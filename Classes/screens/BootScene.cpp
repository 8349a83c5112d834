/*
 * Plays the logo sequence as a small state machine, then replaces the screen with the title.
 * initContext prepares the logo, its tap listener and the reminder; the end of the entry
 * transition makes the first nextState call. After that, each step's action ends by calling
 * nextState again, and a tap during the hold makes the same call early. An open dialog delays only
 * the final change of screen.
 */
#include "Classes/screens/BootScene.h"

#include <cmath>

#include "Classes/data/UserData.h"
#include "Classes/online/QMWebAPI.h"
#include "Classes/platform/ApplilinkConnect.h"
#include "Classes/platform/NotificationManager.h"
#include "Classes/screens/TitleScene.h"
#include "Classes/ui/AlertView.h"
#include "engine/action/Action.h"
#include "engine/action/ActionEase.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListener.h"
#include "engine/json/Json.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

engine::Scene* BootScene::createScene() {
    engine::Scene* scene = engine::Scene::create();
    BootScene* layer = create();
    if (!scene || !layer) return nullptr;
    scene->addChild(layer);
    return scene;
}

BootScene* BootScene::create() {
    return engine::createAutoreleased<BootScene>();
}

bool BootScene::init() {
    return initWithInfo(false, engine::Color4B(255, 255, 255, 255));
}

void BootScene::initContext() {
    engine::Director* director = engine::Director::getInstance();
    const engine::Size visible = director->getVisibleSize();
    const engine::Vec2 origin = director->getVisibleOrigin();
    mLogo = engine::Sprite::create("ui/logo/start_vendrel_logo.png");
    if (mLogo) {
        mLogo->setPosition(origin.x + visible.width / 2, origin.y + visible.height / 2);
        mLogo->setOpacity(0);
        addChild(mLogo);
        auto* listener = engine::EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(true);
        listener->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
        listener->onTouchEnded = [this](engine::Touch*, engine::Event*) {
            // A first start always shows the whole logo.
            if (UserData::getUid().empty()) return;
            // nextState stores the following step before it runs the current one, so mState is 2
            // while the logo holds. Taps during the fade-in (1) or the fade-out (3) are ignored.
            if (mState == 2) nextState();
        };
        engine::EventDispatcher::getInstance()->addEventListenerWithSceneGraphPriority(listener, mLogo);
    } else {
        engine::log("BootScene: no logo picture");
    }
    mState = 0;
    const std::string uid = UserData::getUid();
    if (!uid.empty()) ApplilinkConnect::setUserID(uid);
    setNotification();
}

void BootScene::onEnterTransitionDidFinish() {
    // Only the sequence: this screen does not take the base layer's entry steps.
    nextState();
}

void BootScene::nextState() {
    using namespace engine;
    auto next = [this] { nextState(); };
    // When a tap cuts the hold short, its delay is still pending. Left running, it would call
    // nextState with mState at 3 and leave in the middle of the fade-out.
    if (mLogo) mLogo->stopAllActions();
    switch (mState) {
        case 0:
            mState = 1;
            // With no sprite there is no action to call back, so the steps run through at once: 0,
            // 1, 2, 3, then nextScene.
            if (!mLogo) return nextState();
            mLogo->setOpacity(0);
            mLogo->runAction(Sequence::create(EaseSineInOut::create(FadeTo::create(kFadeSeconds, 255)), CallFunc::create(next)));
            break;
        case 1:
            mState = 2;
            if (!mLogo) return nextState();
            mLogo->setOpacity(255);
            mLogo->runAction(Sequence::create(DelayTime::create(kHoldSeconds), CallFunc::create(next)));
            break;
        case 2:
            mState = 3;
            if (!mLogo) return nextState();
            mLogo->runAction(Sequence::create(EaseSineInOut::create(FadeTo::create(kFadeSeconds, 0)), CallFunc::create(next)));
            break;
        case 3:
            // No case handles 5, so a later nextState call falls to the default and cannot start
            // nextScene again.
            mState = 5;
            nextScene();
            break;
        default:
            break;
    }
}

void BootScene::nextScene() {
    // A dialog over the boot screen (the start-up's warning that the phone's services are
    // missing) keeps the game here until it is answered: leaving would take it away unread.
    if (hasOpenDialog()) {
        // The wait runs on the layer, since the logo may be null. It repeats every 0.25 s until no
        // dialog is open.
        runAction(engine::Sequence::create(engine::DelayTime::create(kDialogRecheckSeconds),
                                           engine::CallFunc::create([this] { nextScene(); })));
        return;
    }
    fadeOut(kFadeSeconds, [] {
        if (engine::Scene* title = TitleScene::createScene()) engine::Director::getInstance()->replaceScene(title);
    });
}

// Looks only at the direct children of the scene, the siblings of this layer, so a dialog nested
// deeper is not found. One that is already closing no longer counts.
bool BootScene::hasOpenDialog() const {
    const engine::Node* scene = getParent();
    if (!scene) return false;
    for (engine::Node* child : scene->getChildren())
        if (auto* alert = dynamic_cast<AlertView*>(child))
            if (!alert->isClosing()) return true;
    return false;
}

std::string BootScene::reminderRequest(long epochSeconds) {
    Json::object params{{"type", Json("picture")},
                        {"ticker", Json("quilmoraU")},
                        {"title", Json("quilmoraをプレイ♪")},
                        {"text", Json("最近気になった音楽があったら、\nquilmoraUでプレイ♪")},
                        {"picture", Json(QM_ROOT + "rc/ext2/ad/img/start/pc/share_img.png")}};
    return Json(Json::object{{"method", Json("notification")},
                             {"time", Json(double(epochSeconds))},
                             {"params", Json(params)}})
        .dump();
}

void BootScene::setNotification() {
    // Rounded down to whole seconds before the delay of 604800 is added: 1000.9 becomes 1000, and
    // the reminder is due at 605800.
    const long now = long(std::floor(engine::Clock::current().epochSeconds()));
    NotificationManager::setNotification(reminderRequest(now + kReminderDelay));
}
