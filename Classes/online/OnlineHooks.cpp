/*
 * Supplies the default hooks and the one shared set that the online client calls. An owner
 * replaces a hook by assigning to its member through gOnlineHooks().
 */
#include "Classes/online/OnlineHooks.h"

#include "Classes/platform/ApplilinkConnect.h"
#include "Classes/platform/SystemInfo.h"
#include "engine/core/Log.h"

namespace {
// Fills every member, because QMWebAPI calls its hooks without testing them and calling an empty
// std::function throws.
OnlineHooks defaultHooks() {
    OnlineHooks h;
    h.headerSetCoin = [](int) {};
    h.footerSetNotificationFlg = [](bool) {};
    h.achievementsUpload = [] { engine::log("AchievementsManager::upload"); };
    h.applilinkSetUserID = [](const std::string& uid) { ApplilinkConnect::setUserID(uid); };
    h.applilinkIsOpenRewardAppliView = [] { return ApplilinkConnect::is_openRewardAppliView(); };
    h.applilinkIsRewardAllInstall = [] { return ApplilinkConnect::is_rewardAllInstall(); };
    h.applilinkIsOpenRecommendAppliView = [] { return ApplilinkConnect::is_openRecommendAppliView(); };
    h.applilinkUnReadCount = [] { return ApplilinkConnect::unReadCount(); };
    // The desktop has no push service: no registration token to send.
    h.pushRegistrationId = [] { return std::string(); };
    h.appVersion = [] { return SystemInfo::getAppVersion(); };
    h.location = [] { return SystemInfo::getLocation(); };
    h.device = [] { return SystemInfo::getDevice(); };
    h.os = [] { return SystemInfo::getOS(); };
    h.currentCategory = [] { return std::string(); };
    // On a null scene, takeOver() in QMWebAPI skips replaceScene(), so the running scene stays.
    h.makeMaintenanceScene = []() -> engine::Scene* { return nullptr; };
    h.makeForceUpdateScene = [](const std::string&) -> engine::Scene* { return nullptr; };
    return h;
}
}  // namespace

OnlineHooks& gOnlineHooks() {
    static OnlineHooks hooks = defaultHooks();
    return hooks;
}

void gResetOnlineHooks() {
    // Assigns into the same object, so references obtained earlier remain valid and see the
    // defaults again.
    gOnlineHooks() = defaultHooks();
}
