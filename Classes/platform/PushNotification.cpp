/*
 * Answers the Play services check through a replaceable function held in a function-local static;
 * with none installed, the answer is true.
 */
#include "Classes/platform/PushNotification.h"

namespace {
std::function<bool()>& check() {
    static std::function<bool()> installed;
    return installed;
}
}  // namespace

bool PushNotification::checkPlayServices() {
    return check() ? check()() : true;
}

std::string PushNotification::getRegistrationId() {
    return "";
}

void PushNotification::setPlayServicesCheck(std::function<bool()> installed) {
    check() = std::move(installed);
}
