#include "Classes/screens/ForceUpdateScene.h"

#include "Classes/screens/MaintenanceScene.h"
#include "engine/core/Log.h"
#include "engine/scene/Scene.h"

engine::Scene* ForceUpdateScene::createScene(const std::string& newVersion) {
    engine::log("ForceUpdateScene::createScene %s", newVersion.c_str());
    engine::Scene* scene = engine::Scene::create();
    ForceUpdateScene* layer = create(newVersion);
    if (!scene || !layer) return nullptr;
    scene->addChild(layer);
    return scene;
}

ForceUpdateScene* ForceUpdateScene::create(const std::string& newVersion) {
    auto* layer = new ForceUpdateScene();
    if (!layer->initWithVersion(newVersion)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool ForceUpdateScene::initWithVersion(const std::string& newVersion) {
    if (!engine::Layer::init()) return false;
    mNewVersion = newVersion;
    mMessage = kMessage;
    if (!newVersion.empty()) mMessage += "\n(" + newVersion + ")";
    MaintenanceScene::addScreenText(this, kTitle, mMessage);
    return true;
}
