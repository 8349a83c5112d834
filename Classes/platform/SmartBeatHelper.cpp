#include "Classes/platform/SmartBeatHelper.h"

#include "engine/core/Log.h"

std::map<std::string, std::string>& SmartBeatHelper::store() {
    static std::map<std::string, std::string> data;
    return data;
}

void SmartBeatHelper::addExtraData(const std::string& key, const std::string& value) {
    engine::log("SmartBeatHelper::addExtraData %s = %s", key.c_str(), value.c_str());
    store()[key] = value;
}

std::string SmartBeatHelper::extraData(const std::string& key) {
    auto found = store().find(key);
    return found == store().end() ? std::string() : found->second;
}

void SmartBeatHelper::clearExtraData() { store().clear(); }
