#include "Classes/platform/ApplilinkConnect.h"

#include "Classes/platform/PlatformCalls.h"

std::string ApplilinkConnect::sOpen;
bool ApplilinkConnect::sRecommendAvailable = false;
int ApplilinkConnect::sUnread = 0;

void ApplilinkConnect::initialize(bool testMode, bool debugLog, const std::string& uid) {
    platformRecordCall(std::string("ApplilinkConnect::initialize ") + (testMode ? "1 " : "0 ") + (debugLog ? "1 " : "0 ") +
                       uid);
}

void ApplilinkConnect::setUserID(const std::string& uid) {
    platformRecordCall("ApplilinkConnect::setUserID " + uid);
}

void ApplilinkConnect::closeAdArea() {
    platformRecordCall("ApplilinkConnect::closeAdArea");
}

void ApplilinkConnect::openInterstitial(const std::string& placement) {
    platformRecordCall("ApplilinkConnect::openInterstitial " + placement);
    sOpen = placement;
}

void ApplilinkConnect::closeInterstitial() {
    platformRecordCall("ApplilinkConnect::closeInterstitial");
    sOpen.clear();
}

const std::string& ApplilinkConnect::openPlacement() {
    return sOpen;
}

bool ApplilinkConnect::is_openRecommendAppliView() {
    return sRecommendAvailable;
}

int ApplilinkConnect::unReadCount() {
    return sUnread;
}

void ApplilinkConnect::openRecommendAppliView(const std::string& location) {
    platformRecordCall("ApplilinkConnect::openRecommendAppliView " + location);
}

void ApplilinkConnect::openAdArea(const std::string& location, float width, float height) {
    platformRecordCall("ApplilinkConnect::openAdArea " + location + " " + std::to_string(int(width)) + "x" +
                       std::to_string(int(height)));
}

void ApplilinkConnect::setRecommendAvailable(bool available, int unread) {
    sRecommendAvailable = available;
    sUnread = unread;
}
