#include "Classes/platform/SchemeHelper.h"

#include "engine/core/Log.h"

namespace {
Json sPending = Json::object{};
bool sHasPending = false;
}  // namespace

std::function<bool()> SchemeHelper::sScreenTakesScheme = [] { return false; };
std::function<void()> SchemeHelper::sRunScheme = [] {};

void SchemeHelper::setScheme(const std::string& text) {
    engine::log("setScheme : %s", text.c_str());
    std::string err;
    Json parsed = Json::parse(text, err);
    if (!err.empty()) {
        engine::log("setScheme error : %s", err.c_str());
        return;
    }
    sPending = std::move(parsed);
    sHasPending = true;
    if (sScreenTakesScheme()) sRunScheme();
}

Json SchemeHelper::popScheme() {
    Json link = sHasPending ? sPending : Json(Json::object{});
    sPending = Json::object{};
    sHasPending = false;
    return link;
}

bool SchemeHelper::hasScheme() {
    return sHasPending;
}
