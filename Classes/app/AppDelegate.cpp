#include "Classes/app/AppDelegate.h"

#include "Classes/app/GameStart.h"
#include "Classes/data/UserData.h"
#include "Classes/platform/ApplilinkConnect.h"
#include "Classes/platform/SmartBeatHelper.h"
#include "Classes/screens/BootScene.h"
#include "engine/core/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transition.h"

bool AppDelegate::applicationDidFinishLaunching() {
    gStartGame();
    const std::string uid = UserData::getUid();
    ApplilinkConnect::initialize(false, false, uid);
    SmartBeatHelper::addExtraData("uid", uid);
    engine::Director* director = engine::Director::getInstance();
    director->setAnimationInterval(1.0 / 60);
    director->setDesignResolutionSize(kDesignWidth, kDesignHeight, engine::ResolutionPolicy::FIXED_WIDTH);
    engine::Scene* boot = BootScene::createScene();
    if (!boot) {
        engine::log("AppDelegate: the boot screen cannot be made");
        return false;
    }
    director->runWithScene(engine::TransitionFade::create(kFirstFade, boot));
    return true;
}
