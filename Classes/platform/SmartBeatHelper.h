#pragma once
// The crash reporter. On the phone the shell's reporter attaches the extra data to the next crash
// report; the desktop and headless builds write every item to the log (so a crash's cause is on
// standard error) and keep the latest value per key for tests.
#include <map>
#include <string>
#include <vector>

class SmartBeatHelper {
  public:
    // Attaches a key/value pair to the crash report; a later value for the same key replaces it.
    static void addExtraData(const std::string& key, const std::string& value);
    // Adds a step to the trail the next crash report shows (the screens the player went through).
    static void leaveBreadcrumb(const std::string& text);

    // The trail so far, oldest first (desktop and headless builds keep the last 64 steps).
    static const std::vector<std::string>& breadcrumbs();

    // The value last attached under key, or an empty string (desktop and headless builds).
    static std::string extraData(const std::string& key);
    // Forgets every attached pair (tests).
    static void clearExtraData();

  private:
    static std::map<std::string, std::string>& store();
    static std::vector<std::string>& trail();
};
