#pragma once
// Deep links on the desktop. The desktop entry starts the game with a "quilmora://" address; when
// a game is already running, the new process hands the address over through a socket in the
// user's runtime folder and ends, so the link opens in the window the player has.
#include <functional>
#include <memory>
#include <string>

class LinkInbox {
  public:
    // The socket's path: $XDG_RUNTIME_DIR/quilmora-link.sock, else /tmp/quilmora-UID/link.sock in a
    // folder only this user may enter; "" when no such place can be had.
    static std::string socketPath();
    // Listens at `path`; nullptr when a running game holds it or the socket cannot be made.
    static std::unique_ptr<LinkInbox> open(const std::string& path);
    ~LinkInbox();

    // Hands each address received since the last call to onLink (once a frame; never blocks
    // longer than a short read of a connected sender).
    void poll(const std::function<void(const std::string&)>& onLink);

  private:
    LinkInbox(int fd, std::string path) : mFd(fd), mPath(std::move(path)) {}
    int mFd;
    std::string mPath;
};

// Sends `url` to the game listening at `path`; false when none takes it.
bool gHandOverLink(const std::string& path, const std::string& url);
