#pragma once
// Push messaging and the phone's Google Play services. The desktop has neither: the local account
// stands in for Play Games and needs no system service, so the check passes and there is no
// registration id. A test or a build can put its own check in (setPlayServicesCheck).
#include <functional>
#include <string>

class PushNotification {
  public:
    // Whether Google Play services are usable on this device.
    static bool checkPlayServices();
    // The push registration id ("" when the device has none).
    static std::string getRegistrationId();
    // Replaces the check; nullptr puts the device's own back.
    static void setPlayServicesCheck(std::function<bool()> check);

    // The package the store page is opened for when the services need an update.
    static constexpr const char* kPlayServicesPackage = "com.google.android.gms";
};
