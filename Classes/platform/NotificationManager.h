#pragma once
// Local notifications the shell shows later ("notification" requests as JSON text). The desktop
// and headless builds have no notification centre: the request is kept and recorded, so that the
// latest one can be read back.
#include <string>

class NotificationManager {
  public:
    static void setNotification(const std::string& request);
    // The last request handed over ("" when none).
    static const std::string& lastNotification();
};
