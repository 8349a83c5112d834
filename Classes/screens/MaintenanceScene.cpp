/*
 * Builds the blocking screen with the maintenance title and message, and sends its first button to
 * the same official page that AlertView opens.
 */
#include "Classes/screens/MaintenanceScene.h"

#include "Classes/DDSystem/LocalizationString.h"
#include "Classes/ui/AlertView.h"

MaintenanceScene::MaintenanceScene()
    : BlockingScreen(kTitle, GetLocalizationString(MSD_ALERT_ERROR_MAINTENANCE),
                     GetLocalizationString(MSD_ALERT_OFFICIAL)) {}

engine::Scene* MaintenanceScene::createScene() {
    return createSceneWith(new MaintenanceScene(), "MaintenanceScene");
}

void MaintenanceScene::onFirstButton() {
    AlertView::openOfficialPage();
}
