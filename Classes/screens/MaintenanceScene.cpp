#include "Classes/screens/MaintenanceScene.h"

#include "Classes/screens/BlockingScreenText.h"
#include "engine/core/Log.h"
#include "engine/scene/Scene.h"

engine::Scene* MaintenanceScene::createScene() {
    engine::log("MaintenanceScene::createScene");
    engine::Scene* scene = engine::Scene::create();
    MaintenanceScene* layer = create();
    if (!scene || !layer) return nullptr;
    scene->addChild(layer);
    return scene;
}

MaintenanceScene* MaintenanceScene::create() {
    auto* layer = new MaintenanceScene();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool MaintenanceScene::init() {
    if (!engine::Layer::init()) return false;
    mTitle = kTitle;
    mMessage = kMessage;
    gAddBlockingScreenText(this, mTitle, mMessage);
    return true;
}
