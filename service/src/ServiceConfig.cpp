#include "service/src/ServiceConfig.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace service {

namespace {
std::string trim(const std::string& s) {
    size_t begin = s.find_first_not_of(" \t\r");
    if (begin == std::string::npos) return "";
    size_t end = s.find_last_not_of(" \t\r");
    return s.substr(begin, end - begin + 1);
}
}  // namespace

ConfigValues parseConfig(const std::string& text) {
    ConfigValues values;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        line = trim(line);
        if (line.empty() || line[0] == '#') continue;
        size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string name = trim(line.substr(0, eq));
        if (!name.empty()) values[name] = trim(line.substr(eq + 1));
    }
    return values;
}

bool readConfigFile(const std::string& path, ConfigValues& values, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read the configuration file " + path;
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    values = parseConfig(text.str());
    return true;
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

}  // namespace service
