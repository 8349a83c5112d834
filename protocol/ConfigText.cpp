/*
 * Reads settings text into a map and looks single settings up with the environment taking
 * precedence. An empty value counts differently in the two places: a line "name=" is stored and
 * beats the fallback, while an empty environment variable is passed over.
 */
#include "protocol/ConfigText.h"

#include <cstdlib>

namespace protocol {

namespace {
// Trimming '\r' lets files with Windows line ends read the same.
std::string trim(const std::string& s) {
    const char* space = " \t\r";
    size_t begin = s.find_first_not_of(space);
    if (begin == std::string::npos) return "";
    size_t end = s.find_last_not_of(space);
    return s.substr(begin, end - begin + 1);
}
}  // namespace

ConfigValues parseConfigText(const std::string& text) {
    ConfigValues values;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // The last line may lack a newline; start then moves past the end and stops the loop.
        if (end == std::string::npos) end = text.size();
        std::string line = trim(text.substr(start, end - start));
        start = end + 1;
        if (line.empty() || line[0] == '#') continue;
        // Only the first '=' splits, so "a = b=c" gives "a" the value "b=c".
        size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string name = trim(line.substr(0, eq));
        if (!name.empty()) values[name] = trim(line.substr(eq + 1));
    }
    return values;
}

std::string configValue(const ConfigValues& values, const std::string& name, const char* envName,
                        const std::string& fallback, std::string* source) {
    if (envName) {
        if (const char* env = std::getenv(envName); env && *env) {
            if (source) *source = std::string("the environment variable ") + envName;
            return env;
        }
    }
    auto it = values.find(name);
    if (it != values.end()) {
        if (source) *source = "the setting " + name + " of the configuration file";
        return it->second;
    }
    if (source) *source = "the built-in default";
    return fallback;
}

}  // namespace protocol
