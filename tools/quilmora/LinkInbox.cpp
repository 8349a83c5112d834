/*
 * Carries short texts from one process to another over a Unix stream socket. Both sides meet at
 * the path from socketPath(): the receiving process calls open() and then poll() again and again,
 * while a sender calls gHandOverLink(), which writes one newline-ended text and closes. The object
 * from open() owns the listening descriptor and the socket file, and its destructor gives up both.
 * Received text is only cut to length here; judging it is left to onLink.
 */
#include "tools/quilmora/LinkInbox.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "Classes/platform/SchemeHelper.h"

namespace {

// The path must be shorter than sun_path, so that a zero from the memset still ends the copied
// name.
bool fillAddress(const std::string& path, sockaddr_un& address) {
    std::memset(&address, 0, sizeof(address));
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof(address.sun_path)) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size());
    return true;
}

// A folder of this user's that nobody else may enter or change.
bool privateFolder(const std::string& dir) {
    // An existing entry is no failure yet, since the checks below decide whether it will do. lstat
    // does not follow a symbolic link, which then fails S_ISDIR, and the mask lets 0700 pass but
    // not 0750.
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st {};
    return lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid() &&
           (st.st_mode & 0077) == 0;
}

int connectTo(const std::string& path) {
    sockaddr_un address;
    if (!fillAddress(path, address)) return -1;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

std::string LinkInbox::socketPath() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime == '/' && privateFolder(runtime)) return std::string(runtime) + "/quilmora-link.sock";
    const std::string dir = "/tmp/quilmora-" + std::to_string(getuid());
    return privateFolder(dir) ? dir + "/link.sock" : "";
}

std::unique_ptr<LinkInbox> LinkInbox::open(const std::string& path) {
    sockaddr_un address;
    if (!fillAddress(path, address)) return nullptr;
    // A connection that succeeds proves a live listener, whose socket file must stay. Only after a
    // failed attempt is the name cleared, because bind refuses one that exists.
    const int running = connectTo(path);
    if (running >= 0) {
        close(running);
        return nullptr;
    }
    // Nobody answers: a socket file left by a game that ended without removing it.
    unlink(path.c_str());
    // Non-blocking, so that accept4 in poll() fails at once when nobody is waiting, which is what
    // ends its loop.
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return nullptr;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || listen(fd, 4) != 0) {
        close(fd);
        return nullptr;
    }
    return std::unique_ptr<LinkInbox>(new LinkInbox(fd, path));
}

LinkInbox::~LinkInbox() {
    close(mFd);
    unlink(mPath.c_str());
}

void LinkInbox::poll(const std::function<void(const std::string&)>& onLink) {
    for (;;) {
        const int client = accept4(mFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) return;
        // The sender writes its address at once and closes; a silent one is cut off.
        timeval wait{0, 200 * 1000};
        setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof(wait));
        std::string text;
        char buffer[128];
        for (;;) {
            const ssize_t got = read(client, buffer, sizeof(buffer));
            if (got <= 0) break;
            text.append(buffer, size_t(got));
            // The one byte above the limit leaves room for the closing newline of a link of full
            // length.
            if (text.size() > SchemeHelper::kMaxLinkLength + 1) break;
        }
        close(client);
        // Longer than any link: kept just long enough to be refused as such.
        if (text.size() > SchemeHelper::kMaxLinkLength + 1) text.resize(SchemeHelper::kMaxLinkLength + 1);
        if (!text.empty() && text.back() == '\n') text.pop_back();
        if (!text.empty()) onLink(text);
    }
}

bool gHandOverLink(const std::string& path, const std::string& url) {
    const int fd = connectTo(path);
    if (fd < 0) return false;
    const std::string line = url + "\n";
    // write may take only part of the line, so the loop goes on from the bytes already sent.
    size_t sent = 0;
    while (sent < line.size()) {
        const ssize_t n = write(fd, line.data() + sent, line.size() - sent);
        if (n <= 0) break;
        sent += size_t(n);
    }
    close(fd);
    return sent == line.size();
}
