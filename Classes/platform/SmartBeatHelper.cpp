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

void SmartBeatHelper::clearExtraData() {
    store().clear();
}

std::vector<std::string>& SmartBeatHelper::trail() {
    static std::vector<std::string> steps;
    return steps;
}

void SmartBeatHelper::leaveBreadcrumb(const std::string& text) {
    engine::log("SmartBeatHelper::leaveBreadcrumb %s", text.c_str());
    // A bounded trail, as the reporter keeps: only the latest steps matter for a crash.
    constexpr std::size_t kKeep = 64;
    std::vector<std::string>& steps = trail();
    if (steps.size() == kKeep) steps.erase(steps.begin());
    steps.push_back(text);
}

const std::vector<std::string>& SmartBeatHelper::breadcrumbs() {
    return trail();
}
