#include "Classes/data/GameConfig.h"

#include <cstdlib>

#include "engine/core/FileUtils.h"

const char* const GameConfig::FILE_NAME = "quilmora.conf";

namespace {
std::string trim(const std::string& s) {
    const char* space = " \t\r";
    size_t begin = s.find_first_not_of(space);
    if (begin == std::string::npos) return "";
    size_t end = s.find_last_not_of(space);
    return s.substr(begin, end - begin + 1);
}
}  // namespace

std::string GameConfig::filePath() {
    return engine::FileUtils::getInstance().getWritablePath() + FILE_NAME;
}

std::map<std::string, std::string> GameConfig::parse(const std::string& text) {
    std::map<std::string, std::string> values;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = trim(text.substr(start, end - start));
        start = end + 1;
        if (line.empty() || line[0] == '#') continue;
        size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string name = trim(line.substr(0, eq));
        if (!name.empty()) values[name] = trim(line.substr(eq + 1));
    }
    return values;
}

std::string GameConfig::getString(const std::string& name, const char* envName, const std::string& fallback) {
    if (envName) {
        if (const char* env = std::getenv(envName); env && *env) return env;
    }
    // Read on every lookup: settings are read rarely (at start-up) and the writable directory
    // may change before that (tests, command-line tools).
    std::string text = engine::FileUtils::getInstance().getStringFromFile(filePath());
    auto values = parse(text);
    auto it = values.find(name);
    return it != values.end() ? it->second : fallback;
}
