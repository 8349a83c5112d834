/*
 * Builds the scene through StandInScreen from this screen's name and an empty text.
 */
#include "Classes/screens/TutorialEndScene.h"

#include "Classes/screens/StandInScreen.h"

engine::Scene* TutorialEndScene::createScene() {
    return StandInScreen::createScene("TutorialEndScene", std::string());
}
