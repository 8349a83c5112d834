#pragma once
// What the application does once its window and GL surface exist: the game's start-up (search
// paths, module links), the engine's frame rate and the 1080 x 1920 fixed-width design screen,
// the advertising and crash-report start with the stored user id, the first screen, the boot
// logo, faded in through black, and the check for the phone's Play services. Leaving the screen
// stops the frame loop and the background music; coming back starts both again.
class AppDelegate {
  public:
    // Runs the start-up sequence; true when the first screen is running.
    static bool applicationDidFinishLaunching();
    // The program left the screen: frames stop, the background music pauses, and the game system
    // hears of it (a running play pauses).
    static void applicationDidEnterBackground();
    // The program is on the screen again: frames and the background music go on.
    static void applicationWillEnterForeground();

    static constexpr float kDesignWidth = 1080, kDesignHeight = 1920;
    static constexpr float kFirstFade = 0.666f;
    // The alert when the phone's Play services are missing or out of date; its only button opens
    // their store page and ends the application.
    static constexpr const char* kPlayServicesMessage =
        "GooglePlay開発者サービスの更新が必要なため、アプリケーションを終了します。";
    static constexpr const char* kPlayServicesButton = "更新";
};
