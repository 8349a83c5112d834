#include "Classes/platform/NotificationManager.h"

#include "Classes/platform/PlatformCalls.h"

namespace {
std::string& lastRequest() {
    static std::string request;
    return request;
}
}  // namespace

void NotificationManager::setNotification(const std::string& request) {
    // A new reminder replaces the one scheduled before.
    lastRequest() = request;
    platformRecordCall("NotificationManager::setNotification " + request);
}

const std::string& NotificationManager::lastNotification() {
    return lastRequest();
}
