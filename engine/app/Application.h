#pragma once
// Services of the application around the game: opening outside addresses, ending the program,
// the order of the game layer and the web view layer, and its version. A backend installs its
// implementation; without one, the default of the backend linked into the program is used (the
// headless one records every call). The backend also tells the game when the program leaves the
// screen and comes back.
#include <functional>
#include <string>

namespace engine {

class Application {
  public:
    virtual ~Application() = default;

    // Hands an address to the system (browser, store); false when it could not be opened.
    virtual bool openURL(const std::string& url) = 0;
    // Asks the program to end after the current frame.
    virtual void end() = 0;
    // Puts the game layer (true) or the web view layer (false) in front; the layer in front takes
    // the touches where it shows something.
    virtual void setGameLayerInFront(bool gameInFront) = 0;
    // Puts a text on the system clipboard, for the player to paste elsewhere; false when the
    // system has no clipboard to take it.
    virtual bool copyText(const std::string& text) = 0;

    // What the game does when the program leaves the screen (hidden, minimised) and when it comes
    // back; backends call reportLeftScreen() and reportReturned().
    static void setOnLeftScreen(std::function<void()> handler);
    static void setOnReturned(std::function<void()> handler);
    static void reportLeftScreen();
    static void reportReturned();

    // The application's version text. A setting: $QUILMORA_APP_VERSION, else "1.0.0".
    std::string getVersion() const;

    // The installed application, else the linked backend's default.
    static Application& getInstance() {
        Application* application = installed();
        return application ? *application : defaultApplication();
    }
    // Installs an application (not owned); nullptr goes back to the default.
    static void install(Application* application);

  private:
    static Application* installed();
    // Supplied by the backend linked into the program.
    static Application& defaultApplication();
};

}  // namespace engine
