#include "Classes/app/GameModules.h"

#include "Classes/DDSystem/dvSetup.h"
#include "Classes/GameBM/Stage/S90GamePlay.h"
#include "Classes/online/QMWebAPI.h"
#include "Classes/scene/RuraZizoredorScene.h"
#include "Classes/ui/ContextLayer.h"
#include "Classes/ui/LoadingView.h"

void gInstallGameModules() {
    QMWebAPI::initBaseAddresses();
    ContextLayer::installLinks();
    ddRenderInstall();
    ddStagesInstall();
    RuraZizoredorScene::installPlayLinks();
    LoadingView::linkVideoClock();
}
