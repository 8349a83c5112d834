/*
 * Fills the blocking screen with the update texts, sends its first button to the store and adds a
 * line comparing the installed version with the demanded one.
 */
#include "Classes/screens/ForceUpdateScene.h"

#include "Classes/DDSystem/LocalizationString.h"
#include "Classes/platform/SystemInfo.h"
#include "engine/app/Application.h"
#include "engine/core/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Label.h"

namespace {
const char* const kFont = "fonts/font.ttf";
constexpr float kVersionFontSize = 40;
// Under the dialog's largest panel, above the bottom of the screen.
constexpr float kVersionFromBottom = 0.14f;
}  // namespace

// The new version is kept in a member because addDetails, which takes no arguments, needs it to
// build the version line.
ForceUpdateScene::ForceUpdateScene(std::string newVersion)
    : BlockingScreen(GetLocalizationString(MSD_TITLE_UPDATE), GetLocalizationString(MSD_ALERT_UPDATE_MESSAGE),
                     GetLocalizationString(MSD_ALERT_UPDATE_OK)),
      mNewVersion(std::move(newVersion)) {}

engine::Scene* ForceUpdateScene::createScene(const std::string& newVersion) {
    engine::log("ForceUpdateScene new version %s", newVersion.c_str());
    return createSceneWith(new ForceUpdateScene(newVersion), "ForceUpdateScene");
}

void ForceUpdateScene::onFirstButton() {
    SystemInfo::openStore("");
}

void ForceUpdateScene::addDetails() {
    // Without a named version there is nothing to compare, so the dialog stands alone.
    if (mNewVersion.empty()) return;
    engine::Director* director = engine::Director::getInstance();
    const engine::Size visible = director->getVisibleSize();
    const engine::Vec2 origin = director->getVisibleOrigin();
    // An installed 1.2.0 and a demanded 1.3.0 read "version 1.2.0 → 1.3.0".
    const std::string text = "version " + engine::Application::getInstance().getVersion() + " → " + mNewVersion;
    engine::Label* label = engine::Label::create(text, kFont, kVersionFontSize, engine::Size(visible.width * 0.9f, 0),
                                                 engine::TextHAlign::CENTER);
    if (!label) {
        engine::log("ForceUpdateScene: no font for the version line");
        return;
    }
    // The line is centred across the visible area; with a height of 1000 and an origin of 0 it
    // sits at 140.
    label->setPosition(origin.x + visible.width / 2, origin.y + visible.height * kVersionFromBottom);
    addChild(label, 1, "version");
}
