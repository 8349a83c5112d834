#pragma once
// What the application does once its window and GL surface exist: the game's start-up (search
// paths, module links), the engine's frame rate and the 1080 x 1920 fixed-width design screen,
// the advertising and crash-report start with the stored user id, and the first screen, the boot
// logo, faded in through black.
class AppDelegate {
  public:
    // Runs the start-up sequence; true when the first screen is running.
    static bool applicationDidFinishLaunching();

    static constexpr float kDesignWidth = 1080, kDesignHeight = 1920;
    static constexpr float kFirstFade = 0.666f;
};
