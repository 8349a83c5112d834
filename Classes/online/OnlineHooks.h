#pragma once
// What the online client needs from parts of the game that are built elsewhere: the hand-over of
// replies to the main thread, the lock manager and scene change of a service take-over, the
// header and footer displays, the achievements, the advertising and push bridges and the
// device information. Each is one named function with a working default, replaced by its owner
// when that part exists.
#include <functional>
#include <string>

// Runs `fn` on the main thread. Until the engine scheduler's run-on-main-thread queue exists,
// work waits in a queue that the main loop (or a test) empties with gPumpMainThread().
void gRunOnMainThread(std::function<void()> fn);
// Runs every function queued so far, in order, on the calling thread; returns how many ran.
int gPumpMainThread();
// Drops queued functions without running them (a test's stand-in for the process ending).
void gDiscardMainThreadQueue();

struct OnlineHooks {
    // Lock manager: clear the current screen's lock category, then lock it under `lockName`
    // running `action` (which keeps the category locked when it returns true).
    // Default: no lock manager yet, the action runs at once.
    std::function<void(const std::string& lockName, const std::function<bool()>& action)> lockCurrentScreen;
    // Replaces the running scene by the maintenance or forced-update screen.
    // Default: records which one in gServiceTakeover() and logs it.
    std::function<void()> showMaintenanceScene;
    std::function<void()> showForceUpdateScene;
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
};

// The hooks in use, with the defaults above until replaced.
OnlineHooks& gOnlineHooks();
// Puts every hook back to its default.
void gResetOnlineHooks();

// The take-over that the default scene hooks recorded: "", "maintenance" or "forceUpdate".
std::string& gServiceTakeover();
