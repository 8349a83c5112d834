#include "Classes/app/GameModules.h"

#include "Classes/DDSystem/RuraZizoredor.h"
#include "Classes/DDSystem/ddPlayLinks.h"
#include "Classes/DDSystem/dvSetup.h"
#include "Classes/GameBM/Stage/S90GamePlay.h"
#include "Classes/online/QMWebAPI.h"
#include "Classes/scene/RuraZizoredorScene.h"
#include "Classes/ui/ContextLayer.h"
#include "Classes/ui/LoadingView.h"
#include "engine/app/Application.h"

void gInstallGameModules() {
    QMWebAPI::initBaseAddresses();
    ContextLayer::installLinks();
    ddRenderInstall();
    ddStagesInstall();
    ddPlayLinks().sendCalibration = [](int milliseconds) {
        QMWebAPI* api = QMWebAPI::create();
        api->changeTrendSetting(milliseconds);
        api->submit(nullptr);
    };
    RuraZizoredorScene::installPlayLinks();
    LoadingView::linkVideoClock();
    // A window hidden or minimised is the app going to the background.
    engine::Application::setOnLeftScreen(ddgEnterBackground);
}
