#pragma once
// Device services of the shell, as the desktop has them: the system's own name, release, machine
// and locale; the application's version setting; the store page opened in the browser. The phone's
// build calls the shell's Java class instead (android/JniBridges.h).
#include <string>

class SystemInfo {
  public:
    // Opens the store page of an application in the browser; `package` "" is this application
    // (the store page setting), another is that package's page on the phone's store.
    static void openStore(const std::string& package);
    // The address openStore opens ("" for a text that is no package name).
    static std::string storeAddressFor(const std::string& package);
    // The store page's address (a setting the application reads at start-up).
    static void setStorePage(const std::string& address);
    static const std::string& storePage();
    // The application's version ($QUILMORA_APP_VERSION, else "1.0.0"); the desktop has no separate
    // version name, so both answer the same text.
    static std::string getAppVersion();
    static std::string getAppVersionName();
    // The locale as language_REGION ("ja_JP") from LC_ALL, LC_MESSAGES or LANG; "en_US" when unset
    // or the C locale.
    static std::string getLocation();
    // The system's name and release ("Linux 6.1.0-18-amd64").
    static std::string getOS();
    // The machine's product name, else its architecture.
    static std::string getDevice();
    // The Android API level: 0, there is none on the desktop.
    static int getAPILevel();
    // No soft keyboard and no device volume to mute on the desktop: both only log.
    static void closeKeyBoard();
    static void deviceMute(bool mute);

    static float getScale() { return 2.0f; }
    // True when the game view's frame is narrower than 1080 pixels (the low-resolution resources);
    // false before the view has a frame.
    static bool IsLowReso();
    // Whether `newest` is a later version than `current`: both split at "." into whole numbers
    // (a missing or empty part is 0; a part's number ends at its first non-digit) and compared from
    // the left.
    static bool checkUpdatable(const std::string& newest, const std::string& current);

    // Device texts go into the user-agent suffix, whose fields end at ';' inside "quilmora(...)":
    // ';', parentheses and control characters become spaces, and the text is kept to 64 bytes.
    static std::string clean(const std::string& text);
};
