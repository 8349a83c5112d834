/*
 * Hands scene creation to StandInScreen with the screen's name and an empty text.
 */
#include "Classes/screens/TutorialStartScene.h"

#include "Classes/screens/StandInScreen.h"

engine::Scene* TutorialStartScene::createScene() {
    return StandInScreen::createScene("TutorialStartScene", std::string());
}
