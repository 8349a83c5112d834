#pragma once
// Device services of the shell. The desktop and headless builds have no soft keyboard; they record
// the call (PlatformCalls) and open store and information pages in the system browser.
#include <string>

class SystemInfo {
  public:
    static void closeKeyBoard();
    // Whether `newest` is a later version than `current`: both split at "." into whole numbers
    // (a missing or empty part is 0) and compared from the left.
    static bool checkUpdatable(const std::string& newest, const std::string& current);
    // Opens the application's store page; `package` "" is this application.
    static void openStore(const std::string& package);
    // The store page's address (a setting the application reads at start-up).
    static void setStorePage(const std::string& address);
    static const std::string& storePage();
};
