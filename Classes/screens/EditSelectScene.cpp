#include "Classes/screens/EditSelectScene.h"

#include "Classes/screens/StandInScreen.h"

engine::Scene* EditSelectScene::createScene() {
    return StandInScreen::createScene("EditSelectScene", std::string());
}
