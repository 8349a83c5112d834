#include "Classes/screens/BlockingScreen.h"

#include "Classes/DDSystem/LocalizationString.h"
#include "Classes/ui/AlertView.h"
#include "Classes/ui/CommonLayer.h"
#include "Classes/ui/Header.h"
#include "engine/app/Application.h"
#include "engine/core/Log.h"
#include "engine/scene/Scene.h"

namespace {
const engine::Color4B kBackdrop(10, 14, 26, 255);
constexpr float kEndFade = 0.5f;
}  // namespace

engine::Scene* gBlockingScene(BlockingScreen* layer, const char* name) {
    engine::log("%s::createScene", name);
    engine::Scene* scene = engine::Scene::create();
    if (!scene || !layer->initWithInfo(false, kBackdrop)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    scene->addChild(layer);
    return scene;
}

void BlockingScreen::initContext() {
    if (CommonLayer* frame = CommonLayer::create(this, false, false)) addChild(frame, 0);
    Header::setTitle(mTitle);
    Header::setHiddenBack(true);
    addDetails();
    mAlert = AlertView::create();
    if (!mAlert) {
        engine::log("%s: the dialog cannot be made", getMyJobCategoryName().c_str());
        return;
    }
    mAlert->setTitle(mTitle);
    mAlert->setMessage(mMessage);
    mAlert->setButtonCount(2);
    mAlert->setButtonText(mFirstButton, GetLocalizationString(MSD_ALERT_UPDATE_NO));
    mAlert->setOnButtonListener([this](bool first) {
        if (first) {
            onFirstButton();
        } else if (!mEnding) {
            mEnding = true;
            fadeOut(kEndFade, [] { engine::Application::getInstance().end(); });
        }
        // The dialog stays: there is nothing behind it to go back to.
        return true;
    });
    addChild(mAlert, kAlertZOrder);
}

void BlockingScreen::onBack() {
    if (AlertView* alert = AlertView::createFin(nullptr)) addChild(alert, kAlertZOrder + 1);
}
