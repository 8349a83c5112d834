#include "Classes/platform/ApplilinkConnect.h"

#include "Classes/platform/PlatformCalls.h"

std::string ApplilinkConnect::sOpen;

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
