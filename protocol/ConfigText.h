#pragma once
// The "name=value" configuration text read by the game ("quilmora.conf") and the service alike:
// blank lines and lines starting with '#' are ignored, lines without '=' too, spaces around the
// name and the value are trimmed, and the last line of a name wins.
#include <map>
#include <string>

namespace protocol {

using ConfigValues = std::map<std::string, std::string>;

ConfigValues parseConfigText(const std::string& text);

// The value of setting `name`: the environment variable `envName` (may be null) when set and not
// empty, else the text's line, else `fallback`. `source` (when given) names where it came from,
// for messages that must not show the value itself.
std::string configValue(const ConfigValues& values, const std::string& name, const char* envName,
                        const std::string& fallback, std::string* source = nullptr);

}  // namespace protocol
