#include "Classes/app/GameModules.h"

#include "Classes/DDSystem/RuraZizoredor.h"
#include "Classes/DDSystem/ddPlayLinks.h"
#include "Classes/DDSystem/dvSetup.h"
#include "Classes/GameBM/Stage/S90GamePlay.h"
#include "Classes/GameBM/VazadeData.h"
#include "Classes/app/AppDelegate.h"
#include "Classes/app/PageCommands.h"
#include "Classes/app/ShareAdCommands.h"
#include "Classes/data/AchievementsManager.h"
#include "Classes/data/GameConfig.h"
#include "Classes/data/LockManager.h"
#include "Classes/online/OnlineHooks.h"
#include "Classes/platform/GooglePlayGamesServices.h"
#include "Classes/platform/PlayGamesServiceClient.h"
#include "Classes/platform/SystemInfo.h"
#include "Classes/online/QMWebAPI.h"
#include "Classes/screens/ForceUpdateScene.h"
#include "Classes/screens/MaintenanceScene.h"
#include "Classes/screens/QMRunScheme.h"
#include "Classes/screens/ScreenLinks.h"
#include "Classes/screens/SelectScene.h"
#include "Classes/scene/RuraZizoredorScene.h"
#include "Classes/ui/ContextLayer.h"
#include "Classes/ui/LWFHelperNode.h"
#include "Classes/ui/LoadingView.h"
#include "Classes/ui/ViewerFooterNode.h"
#include "Classes/web/WebViewLinks.h"
#include "engine/app/Application.h"

void gInstallOnlineScreens() {
    OnlineHooks& hooks = gOnlineHooks();
    hooks.currentCategory = [] { return LWFHelperNode::currentJobCategoryName(); };
    hooks.makeMaintenanceScene = [] { return MaintenanceScene::createScene(); };
    hooks.makeForceUpdateScene = [](const std::string& newVersion) { return ForceUpdateScene::createScene(newVersion); };
}

void gInstallGameModules() {
    QMWebAPI::initBaseAddresses();
    gInstallOnlineScreens();
    ContextLayer::installLinks();
    ddRenderInstall();
    ddStagesInstall();
    ddPlayLinks().sendCalibration = [](int milliseconds) {
        QMWebAPI* api = QMWebAPI::create();
        api->changeTrendSetting(milliseconds);
        api->submit(nullptr);
    };
    // Unlocked achievements go to the service, which grants their rewards.
    AchievementsManager::setSender([](const std::string& id, std::function<void(bool)> done) {
        QMWebAPI* api = QMWebAPI::create();
        api->achievement_store(id, [done](int, bool ok) { done(ok); });
        api->submit(nullptr);
    });
    AchievementsManager::getInstance();
    gOnlineHooks().achievementsUpload = [] { AchievementsManager::getInstance()->upload(); };
    gWebViewLinks().achievementsText = [] { return AchievementsManager::getInstance()->toString(); };
    RuraZizoredorScene::installPlayLinks();
    gScreenLinks().makePlayScene = [](int stage, int sub, VazadeData* record) -> engine::Scene* {
        if (!ddPlayLinks().hasStage(stage)) return nullptr;
        return RuraZizoredorScene::createScene(stage, sub, record);
    };
    gInstallPageCommands();
    gInstallFooterTabs();
    gInstallShareAndAdCommands();
    QMRunScheme::install();
    SystemInfo::setStorePage(GameConfig::getString("store_page", "QUILMORA_STORE_PAGE", SystemInfo::storePage()));
    LoadingView::linkVideoClock();
    // Play Games is the desktop's local account with the reference service (kept once made).
    PlayGamesServiceClient::Settings playGames;
    playGames.serviceRoot = [] { return QM_ROOT; };
    GooglePlayGamesServices::InitServices(std::make_unique<PlayGamesServiceClient>(playGames));
    // An achievement unlocked in the cloud sends what the game still has pending for the service.
    GooglePlayGamesServices::setOnAchievementUnlocked([] { QMWebAPI::create()->submit(nullptr); });
    ViewerFooterNode::linkViewer();
    // The viewer's play button: the same paid start as a chart page's play button.
    ddPlayLinks().beginPaidPlay = [](std::function<void()> started) {
        VazadeData* record = S90GamePlay::gpRecord();
        if (!record) return;
        // Held while the service answers (a second press waits); a refusal's alert gives it back,
        // a start leaves it with the viewer's screen, which is replaced.
        LockManager::getInstance()->retain(LWFHelperNode::currentJobCategoryName());
        gStartChartPlay(nullptr, record, [started](VazadeData*) { started(); });
    };
    // A window hidden or minimised is the app going to the background.
    engine::Application::setOnLeftScreen(AppDelegate::applicationDidEnterBackground);
    engine::Application::setOnReturned(AppDelegate::applicationWillEnterForeground);
}
