#include "Classes/online/OnlineHooks.h"

#include <cstdlib>
#include <deque>
#include <mutex>

#include "engine/core/Log.h"

namespace {
std::mutex sQueueMutex;
std::deque<std::function<void()>> sQueue;

OnlineHooks defaultHooks() {
    OnlineHooks h;
    h.lockCurrentScreen = [](const std::string&, const std::function<bool()>& action) { action(); };
    h.showMaintenanceScene = [] {
        engine::log("MaintenanceScene::createScene");
        gServiceTakeover() = "maintenance";
    };
    h.showForceUpdateScene = [] {
        engine::log("ForceUpdateScene::createScene");
        gServiceTakeover() = "forceUpdate";
    };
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
    return h;
}
}  // namespace

void gRunOnMainThread(std::function<void()> fn) {
    std::lock_guard<std::mutex> lock(sQueueMutex);
    sQueue.push_back(std::move(fn));
}

int gPumpMainThread() {
    std::deque<std::function<void()>> ready;
    {
        std::lock_guard<std::mutex> lock(sQueueMutex);
        ready.swap(sQueue);
    }
    for (auto& fn : ready) fn();
    return static_cast<int>(ready.size());
}

void gDiscardMainThreadQueue() {
    std::lock_guard<std::mutex> lock(sQueueMutex);
    sQueue.clear();
}

OnlineHooks& gOnlineHooks() {
    static OnlineHooks hooks = defaultHooks();
    return hooks;
}

void gResetOnlineHooks() { gOnlineHooks() = defaultHooks(); }

std::string& gServiceTakeover() {
    static std::string takeover;
    return takeover;
}
