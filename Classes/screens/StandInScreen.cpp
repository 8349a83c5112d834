/*
 * Puts a name and a description on an otherwise plain screen and remembers the latest pair for the
 * whole program. createScene builds the layer, init records the texts, and initContext places them
 * as two labels, the name above.
 */
#include "Classes/screens/StandInScreen.h"

#include "engine/core/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"

namespace {
// Shared by all instances and kept after a screen is gone; both are empty until the first init.
std::string sLastName;
std::string sLastReceived;
}  // namespace

engine::Scene* StandInScreen::createScene(const std::string& name, const std::string& received) {
    engine::Scene* scene = engine::Scene::create();
    auto* layer = new StandInScreen();
    // Without a scene init is not run, so the remembered pair stays as it was.
    if (!scene || !layer->init(name, received)) {
        // The layer has not been handed to autorelease yet, so it must be deleted here.
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    scene->addChild(layer, 1);
    return scene;
}

bool StandInScreen::init(const std::string& name, const std::string& received) {
    mName = name;
    mReceived = received;
    sLastName = name;
    sLastReceived = received;
    engine::log("%s::createScene %s", name.c_str(), received.c_str());
    return initWithInfo(false, engine::Color4B(24, 24, 40, 255));
}

void StandInScreen::initContext() {
    const engine::Size size = engine::Director::getInstance()->getWinSize();
    // Text sizes follow the window: 1400 wide gives 100 for the name and 50 for the description.
    engine::Label* title = engine::Label::create(mName, "fonts/font.ttf", size.width / 14);
    if (title) {
        title->setPosition(size.width / 2, size.height * 0.6f);
        addChild(title);
    }
    engine::Label* detail = engine::Label::create(mReceived, "fonts/font.ttf", size.width / 28,
                                                   engine::Size(size.width * 0.9f, 0), engine::TextHAlign::CENTER);
    if (detail) {
        detail->setPosition(size.width / 2, size.height * 0.5f);
        addChild(detail);
    }
}

const std::string& StandInScreen::lastName() {
    return sLastName;
}

const std::string& StandInScreen::lastReceived() {
    return sLastReceived;
}
