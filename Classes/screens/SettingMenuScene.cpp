#include "Classes/screens/SettingMenuScene.h"

#include "Classes/screens/StandInScreen.h"

engine::Scene* SettingMenuScene::createScene() {
    return StandInScreen::createScene("SettingMenuScene", std::string());
}
