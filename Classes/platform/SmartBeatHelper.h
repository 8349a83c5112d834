#pragma once
// The crash reporter. On the phone the shell's reporter attaches the extra data to the next crash
// report; the desktop and headless builds write every item to the log (so a crash's cause is on
// standard error) and keep the latest value per key for tests.
#include <map>
#include <string>

class SmartBeatHelper {
public:
    // Attaches a key/value pair to the crash report; a later value for the same key replaces it.
    static void addExtraData(const std::string& key, const std::string& value);

    // The value last attached under key, or an empty string (desktop and headless builds).
    static std::string extraData(const std::string& key);
    // Forgets every attached pair (tests).
    static void clearExtraData();

private:
    static std::map<std::string, std::string>& store();
};
