#include "Classes/screens/MaintenanceScene.h"

#include "engine/core/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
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
    addScreenText(this, mTitle, mMessage);
    return true;
}

namespace {
const char* const kFont = "fonts/font.ttf";

// A label centred on the screen's width at `y`; a missing font leaves the screen without it.
void addLine(engine::Node* layer, const std::string& text, float fontSize, float y, const std::string& name) {
    const engine::Size& win = engine::Director::getInstance()->getWinSize();
    engine::Label* label = engine::Label::create(text, kFont, fontSize, engine::Size(win.width * 0.9f, 0),
                                                 engine::TextHAlign::CENTER);
    if (!label) {
        engine::log("blocking screen: no font for \"%s\"", text.c_str());
        return;
    }
    label->setPosition(win.width / 2, y);
    layer->addChild(label, 0, name);
}
}  // namespace

void MaintenanceScene::addScreenText(engine::Node* layer, const std::string& title,
                                     const std::string& message) {
    const engine::Size& win = engine::Director::getInstance()->getWinSize();
    addLine(layer, title, win.height / 24, win.height * 0.7f, "title");
    addLine(layer, message, win.height / 40, win.height * 0.5f, "message");
}
