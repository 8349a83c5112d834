#pragma once
// Settings of the service read the way the game reads its own: the environment variable first
// (when set and not empty), then the line "name=value" of a configuration file in the format of
// the game's "quilmora.conf", else the built-in default.
#include <string>

#include "protocol/ConfigText.h"

namespace service {

using protocol::ConfigValues;

// The pairs of a configuration text: blank lines and lines starting with '#' are ignored, spaces
// around the name and the value are trimmed, the last line of a name wins.
ConfigValues parseConfig(const std::string& text);

// Reads and parses a configuration file; false with `error` set when it cannot be read.
bool readConfigFile(const std::string& path, ConfigValues& values, std::string& error);

using protocol::configValue;

}  // namespace service
