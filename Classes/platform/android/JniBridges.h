#pragma once
// The Android side of the platform bridges: each operation calls the shell's Java class of the same
// name (static methods under com/vendrel/gamekit/plugin/) through JniCall, so each follows its
// rules: class looked up on every call, zero value when the class or method is missing, text as
// UTF-8, no local reference kept.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qmjni {

struct SystemInfo {
    // The store page of the application (the shell knows its own page; the argument stays native).
    static void openStore(const std::string& url);
    static std::string getAppVersion();
    static std::string getAppVersionName();
    static std::string getLocation();
    static std::string getOS();
    static std::string getDevice();
    static int getAPILevel();
    static void closeKeyBoard();
    static void deviceMute(bool mute);
};

struct ViewContext {
    // True when the shell rebuilds its view order and reports back through onCreate.
    static bool setGameViewFront(bool game);
    static void setIsUseVide(bool use);
};

struct NotificationManager {
    static void setNotification(const std::string& json);
    static void removeNotification();
};

struct PushNotification {
    static std::string getRegistrationId();
    static bool checkPlayServices();
};

struct SNSShare {
    static std::string getPicturePath();
    static void doShare(const std::string& text, const std::string& url, const std::string& picture,
                        const std::string& rest);
};

struct SmartBeatHelper {
    static void enableLogCat();
    static void setUserId(const std::string& id);
    static void addExtraData(const std::string& key, const std::string& value);
    static void leaveBreadcrumb(const std::string& text);
};

struct Bluetooth {
    static void startServer();
    static void searchServer();
    static void connect(const std::string& address);
    static void sendMessage(const std::string& text);
    static void cancelDiscovery();
    static void cancel();
};

struct Cipher {
    static std::string AESEncode(const std::string& text, const std::string& key);
};

// A text picture drawn by the shell: RGBA, 4 bytes a pixel, rows packed (width * 4 bytes).
struct FontBitmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

struct FontTexture {
    // The text drawn with the font at the size into a box (0 for the text's own size), aligned
    // by `align`. Empty when the shell fails or hands back a bitmap that is not RGBA 8888.
    static FontBitmap makeTexture(const std::string& text, int align, const std::string& fontName, float fontSize,
                                  int width, int height);
    // The size of the text's box, {0, 0} when unknown.
    static std::array<int, 2> sizeWithFont(const std::string& text, const std::string& fontName, float fontSize);
};

struct ApplilinkConnect {
    static void initialize(bool a, bool b, const std::string& uid);
    static void setUserID(const std::string& uid);
    static bool isInitialize();
    static bool isWaitReward();
    static bool isWaitRecommend();
    static int unReadCount();
    static bool is_openRewardAppliView();
    static bool is_rewardAllInstall();
    static bool is_openRecommendAppliView();
    static void openRewardAppliView(const std::string& placement);
    static void openRecommendAppliView(const std::string& placement);
    static void openInterstitial(const std::string& placement);
    static void closeInterstitial();
    static void openAdArea(const std::string& placement, int width, int height);
    static void closeAdArea();
    static void showOwnAd(const std::string& a, const std::string& b, const std::string& c);
    static void touchOwnAd(const std::string& a, const std::string& b, const std::string& c);
    static void postAnalysisData(const std::string& text);
};

struct CAReword {
    static void open(const std::string& a, const std::string& b);
};

}  // namespace qmjni
