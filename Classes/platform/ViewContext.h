#pragma once
// The order of the shell's two view layers: the game's GL view and the web view layer (header,
// footer, pages). On the phone the Java side may have to rebuild its views to change the order
// and reports back through its view-created callback; the desktop shell reorders its overlay at
// once, so the stand-in keeps the order as state and answers that nothing has to be rebuilt.
#include <functional>

class ViewContext {
  public:
    // Puts the game view (true) or the web view layer (false) in front. True means the views are
    // being rebuilt: the screen waits for onViewCreated() before it builds its content.
    static bool setGameViewFront(bool gameFront);
    // The order last asked for (passed on to the engine application, which the desktop shell
    // applies to its overlay).
    static bool isGameViewFront();
    // Stand-in only: makes setGameViewFront answer that the views are being rebuilt, as the phone
    // does when the order changes (tests of the deferred screen start).
    static void setRebuildOnChange(bool rebuild);
    // The shell's view-created callback: runs sOnViewsReady on the main thread.
    static void onViewCreated();
    // What the screen base does once the views exist: finish the start of the current screen.
    // Default: nothing (no screen base).
    static std::function<void()> sOnViewsReady;
    // Whether the page a web view opens next plays video (the shell keeps its video surface).
    static void setIsUseVide(bool use);
    static bool isUseVide();

  private:
    static bool sGameFront;
    static bool sRebuildOnChange;
    static bool sUseVideo;
};
