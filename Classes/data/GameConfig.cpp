#include "Classes/data/GameConfig.h"

#include "engine/core/FileUtils.h"
#include "protocol/ConfigText.h"

const char* const GameConfig::FILE_NAME = "quilmora.conf";

std::string GameConfig::filePath() {
    return engine::FileUtils::getInstance().getWritablePath() + FILE_NAME;
}

std::map<std::string, std::string> GameConfig::parse(const std::string& text) {
    return protocol::parseConfigText(text);
}

std::string GameConfig::getString(const std::string& name, const char* envName, const std::string& fallback) {
    // Read on every lookup: settings are read rarely (at start-up) and the writable directory
    // may change before that (tests, command-line tools).
    std::string text = engine::FileUtils::getInstance().getStringFromFile(filePath());
    return protocol::configValue(parse(text), name, envName, fallback);
}
