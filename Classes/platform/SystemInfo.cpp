#include "Classes/platform/SystemInfo.h"

#include "Classes/platform/PlatformCalls.h"

void SystemInfo::closeKeyBoard() {
    platformRecordCall("SystemInfo::closeKeyBoard");
}
