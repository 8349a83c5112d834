#pragma once
// The game's run-time configuration: settings that a build gives default values to and that a
// player's installation may override, such as the cipher keys and the service addresses.
//
// A setting is looked up in this order:
//   1. the environment variable named for it (when set and not empty);
//   2. the line "name=value" of the configuration file "quilmora.conf" in the engine's writable
//      directory (blank lines and lines starting with '#' are ignored, spaces around the name and
//      the value are trimmed, the last line of a name wins);
//   3. the build's default value.
#include <map>
#include <string>

class GameConfig {
public:
    static const char* const FILE_NAME;  // "quilmora.conf"

    // The value of setting `name`, or `fallback` when neither the environment variable `envName`
    // (may be null) nor the configuration file gives one.
    static std::string getString(const std::string& name, const char* envName, const std::string& fallback);

    // Parses configuration text into its name/value pairs (the file's format above).
    static std::map<std::string, std::string> parse(const std::string& text);

    // The full path of the configuration file in the writable directory.
    static std::string filePath();
};
