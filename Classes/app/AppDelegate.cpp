/*
 * Starts the engine and the first screen, then stops and restarts frames and music as the program
 * leaves and returns. The start-up is one fixed sequence: links and search paths, the services
 * that need the user id, the director's settings, then the boot scene, which may carry the Play
 * services alert before it runs.
 */
#include "Classes/app/AppDelegate.h"

#include "Classes/DDSystem/RuraZizoredor.h"
#include "Classes/app/GameStart.h"
#include "Classes/data/UserData.h"
#include "Classes/platform/ApplilinkConnect.h"
#include "Classes/platform/PushNotification.h"
#include "Classes/platform/SmartBeatHelper.h"
#include "Classes/platform/SystemInfo.h"
#include "Classes/screens/BootScene.h"
#include "Classes/ui/AlertView.h"
#include "engine/app/Application.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transition.h"

namespace {

// Above the boot screen's own layers and the transition's: nothing may cover it.
constexpr int kPlayServicesAlertZ = 10000;

void warnPlayServicesMissing(engine::Scene* scene) {
    AlertView* alert = AlertView::create();
    // Without an alert object the start-up simply goes on without the warning.
    if (!alert) return;
    alert->setMessage(AppDelegate::kPlayServicesMessage);
    alert->setButtonCount(1);
    alert->setButtonText(AppDelegate::kPlayServicesButton, "");
    alert->setOnButtonListener([](bool) {
        SystemInfo::openStore(PushNotification::kPlayServicesPackage);
        engine::Application::getInstance().end();
        // The dialog stays until the program ends: the game cannot go on without the services.
        return true;
    });
    scene->addChild(alert, kPlayServicesAlertZ);
}

}  // namespace

bool AppDelegate::applicationDidFinishLaunching() {
    // Must come first: it sets the search paths and the links between modules, which have to exist
    // before the first screen is made.
    gStartGame();
    const std::string uid = UserData::getUid();
    ApplilinkConnect::initialize(false, false, uid);
    SmartBeatHelper::enableLogCat();
    SmartBeatHelper::setUserId(uid);
    engine::Director* director = engine::Director::getInstance();
    director->setAnimationInterval(1.0 / 60);
    director->setDesignResolutionSize(kDesignWidth, kDesignHeight, engine::ResolutionPolicy::FIXED_WIDTH);
    engine::Scene* boot = BootScene::createScene();
    if (!boot) {
        // Reached before anything runs, so the director is left without a scene and the caller
        // learns of it from the false result.
        engine::log("AppDelegate: the boot screen cannot be made");
        return false;
    }
    // The boot logo keeps running behind the alert until its button is pressed.
    if (!PushNotification::checkPlayServices()) warnPlayServicesMissing(boot);
    director->runWithScene(engine::TransitionFade::create(kFirstFade, boot));
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    engine::Director::getInstance()->stopAnimation();
    engine::AudioEngine::getInstance().pauseBackgroundMusic();
    ddgEnterBackground();
}

void AppDelegate::applicationWillEnterForeground() {
    // The game system is not told of the return here, so a play paused on the way out is not
    // resumed by this method.
    engine::Director::getInstance()->startAnimation();
    engine::AudioEngine::getInstance().resumeBackgroundMusic();
}
