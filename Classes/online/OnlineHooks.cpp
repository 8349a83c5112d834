#include "Classes/online/OnlineHooks.h"

#include <cstdlib>

#include "engine/core/Log.h"

namespace {
OnlineHooks defaultHooks() {
    OnlineHooks h;
    h.headerSetCoin = [](int) {};
    h.footerSetNotificationFlg = [](bool) {};
    h.achievementsUpload = [] { engine::log("AchievementsManager::upload"); };
    h.applilinkSetUserID = [](const std::string&) {};
    h.applilinkIsOpenRewardAppliView = [] { return false; };
    h.applilinkIsRewardAllInstall = [] { return false; };
    h.applilinkIsOpenRecommendAppliView = [] { return false; };
    h.applilinkUnReadCount = [] { return 0; };
    h.pushRegistrationId = [] { return std::string(); };
    h.appVersion = [] { return std::string("1.0.0"); };
    h.location = [] {
        const char* lang = std::getenv("LANG");
        std::string text = lang && *lang ? lang : "en_US";
        return text.substr(0, text.find('.'));
    };
    h.device = [] { return std::string("desktop"); };
    h.os = [] { return std::string("linux"); };
    h.currentCategory = [] { return std::string(); };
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
    gOnlineHooks() = defaultHooks();
}
