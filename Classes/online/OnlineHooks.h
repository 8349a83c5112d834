#pragma once
// What the online client needs from parts of the game that are built elsewhere: the header and
// footer displays, the achievements, the advertising and push bridges and the device
// information. Each is one named function with a working default, replaced by its owner
// when that part exists.
#include <functional>
#include <string>

namespace engine {
class Scene;
}

struct OnlineHooks {
    // Header coin display and footer notification badge. Default: nothing to show them on.
    std::function<void(int coin)> headerSetCoin;
    std::function<void(bool on)> footerSetNotificationFlg;
    // Achievements: a chart was published. Default: logs.
    std::function<void()> achievementsUpload;
    // Advertising bridge: the user id, and the four banner values of sendAppliLinkInfo.
    std::function<void(const std::string& uid)> applilinkSetUserID;
    std::function<bool()> applilinkIsOpenRewardAppliView;
    std::function<bool()> applilinkIsRewardAllInstall;
    std::function<bool()> applilinkIsOpenRecommendAppliView;
    std::function<int()> applilinkUnReadCount;
    // Push notification registration id ("" before registration).
    std::function<std::string()> pushRegistrationId;
    // Device information for the user-agent suffix.
    std::function<std::string()> appVersion;
    std::function<std::string()> location;
    std::function<std::string()> device;
    std::function<std::string()> os;
    // The lock category of the screen on show. Default: "" (no screen).
    std::function<std::string()> currentCategory;
    // The screens that take over when the service is down for maintenance or asks for a newer
    // version. Default: nullptr, nothing takes over.
    std::function<engine::Scene*()> makeMaintenanceScene;
    std::function<engine::Scene*(const std::string& newVersion)> makeForceUpdateScene;
};

// The hooks in use, with the defaults above until replaced.
OnlineHooks& gOnlineHooks();
// Puts every hook back to its default.
void gResetOnlineHooks();
