#pragma once
// Sharing to social networks. The game prepares a share text and a page address; the shell shares
// them (with a screen capture where asked). On the desktop sharing is the share text and address
// copied to the clipboard and the public page opened in the browser; the capture is written to
// the pictures folder of the writable directory. The phone's build calls the shell's Java class
// instead (android/JniBridges.h) and reports back through its two callbacks.
#include <functional>
#include <string>

// What sharing does to the game, filled in at start-up by the layers that own screens, locks and
// the service, and the shell that shares. Defaults: no screen is held; the share done runs only
// the caller's `done`; the desktop shares (doShare, getPicturePath).
struct ShareLinks {
    // The shell's share of the prepared strings (the phone's program puts its Java bridge here)
    // and the folder of its screen captures.
    std::function<void(const std::string& text, const std::string& url, const std::string& picture,
                       const std::string& kind)>
        send;
    std::function<std::string()> picturePath;
    // Takes the current screen's lock and returns how to give it back.
    std::function<std::function<void()>()> holdScreen;
    // The share was done: claims the sharing present where it is available, then runs `done`.
    std::function<void(std::function<void()> done)> shared;
};

class SNSShare {
  public:
    // The folder the screen capture is written to (created when missing).
    static std::string getPicturePath();
    // The desktop's share of the prepared strings: the share text, the page address, the picture
    // path ("" for none) and the share kind.
    static void doShare(const std::string& text, const std::string& url, const std::string& picture,
                        const std::string& kind);
    // Holds the current screen and shares through the shell; with a picture the screen is
    // captured to the picture folder + "/screenshot.png" first. `done` runs when the share was done.
    static void share(const std::string& kind, const std::string& text, const std::string& url, bool withPicture,
                      std::function<void()> done);

    // The share was shown (the screen is given back) / the share was done.
    static void onShown();
    static void onShared();

    static void setLinks(ShareLinks links);
};
