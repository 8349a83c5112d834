#pragma once
// Device services of the shell. The desktop and headless builds have no soft keyboard; they record
// the call (PlatformCalls).
class SystemInfo {
  public:
    static void closeKeyBoard();
};
