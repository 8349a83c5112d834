#pragma once
// The order of the shell's two view layers: the game's GL view and the web view layer (header,
// footer, pages). On the phone the Java side may have to rebuild its views to change the order
// and reports back through its view-created callback; the desktop shell reorders its overlay at
// once (engine::Application::setGameLayerInFront), so nothing has to be rebuilt there.
#include <functional>

class ViewContext {
  public:
    // Puts the game view (true) or the web view layer (false) in front. True means the views are
    // being rebuilt: the screen waits for onViewCreated() before it builds its content.
    static bool setGameViewFront(bool gameFront);
    // The order last asked for (passed on to the engine application, which the desktop shell
    // applies to its overlay).
    static bool isGameViewFront();
    // Makes setGameViewFront answer that the views are being rebuilt when the order changes, as
    // the phone does (the deferred screen start; off on the desktop, which reorders at once).
    static void setRebuildOnChange(bool rebuild);
    // The shell's view-created callback: runs sOnViewsReady on the main thread.
    static void onViewCreated();
    // What the screen base does once the views exist: finish the start of the current screen.
    // Default: nothing (no screen base).
    static std::function<void()> sOnViewsReady;
    // Whether the page a web view opens next plays video (the phone's shell keeps its video
    // surface). No effect on the desktop, whose web view plays video itself: the state is kept.
    static void setIsUseVide(bool use);
    static bool isUseVide();

  private:
    static bool sGameFront;
    static bool sRebuildOnChange;
    static bool sUseVideo;
};
