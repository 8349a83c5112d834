// Deep links on the desktop: a "quilmora://" link reaches the game on its command line, or, while
// a game runs, through the hand-over socket in the user's runtime folder (and the game's window
// comes to the front); what is not the one chart form is refused on both roads.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Classes/platform/SchemeHelper.h"
#include "tools/quilmora/LinkInbox.h"
#include "tests/play_games_account.h"
// Last: Xlib defines macros (None, Bool, Status) other headers use as names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool waitFor(const std::function<bool()>& done, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

fs::path freshDir(const char* name) {
    const fs::path dir = fs::path(::testing::TempDir()) / name;
    fs::remove_all(dir);
    fs::create_directories(dir / "run");
    chmod((dir / "run").c_str(), 0700);
    fs::create_directories(dir / "save");
    return dir;
}

// The top-level windows of the display, bottom to top.
std::vector<Window> stacking(Display* display) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    std::vector<Window> order;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        order.assign(children, children + count);
        XFree(children);
    }
    return order;
}

// The mapped top-level window that process `pid` says is its own, or 0.
Window windowOf(Display* display, pid_t pid) {
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    for (Window window : stacking(display)) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable) continue;
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                               &data) == Success &&
            data) {
            const bool mine = format == 32 && items == 1 && pid_t(*reinterpret_cast<unsigned long*>(data)) == pid;
            XFree(data);
            if (mine) return window;
        }
    }
    return 0;
}

// Whether `upper` is above `lower` in the stacking order.
bool isAbove(Display* display, Window upper, Window lower) {
    const std::vector<Window> order = stacking(display);
    const auto up = std::find(order.begin(), order.end(), upper), low = std::find(order.begin(), order.end(), lower);
    return up != order.end() && low != order.end() && up > low;
}

const char* const kFirst = "quilmora://open/?method=openVazade&yid=first-1";
const char* const kSecond = "quilmora://open?yid=second_2&method=openVazade";

}  // namespace

TEST(LinkInbox, AddressesHandedOverArriveOnceAndASecondInboxIsRefused) {
    const fs::path dir = freshDir("link_inbox");
    const std::string path = (dir / "run" / "link.sock").string();
    EXPECT_FALSE(gHandOverLink(path, kFirst)) << "no game is listening yet";
    std::unique_ptr<LinkInbox> inbox = LinkInbox::open(path);
    ASSERT_NE(inbox, nullptr);
    EXPECT_EQ(LinkInbox::open(path), nullptr) << "a second game would take the links of the first";
    ASSERT_TRUE(gHandOverLink(path, kFirst));
    ASSERT_TRUE(gHandOverLink(path, std::string(400, 'x')));
    std::vector<std::string> got;
    inbox->poll([&](const std::string& url) { got.push_back(url); });
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], kFirst);
    EXPECT_LE(got[1].size(), SchemeHelper::kMaxLinkLength + 1) << "an overlong sender is cut off";
    got.clear();
    inbox->poll([&](const std::string& url) { got.push_back(url); });
    EXPECT_TRUE(got.empty());
    inbox.reset();
    EXPECT_FALSE(fs::exists(path));
}

TEST(DesktopDeepLink, TheGameTakesItsLinkAndOnesClickedWhileItRunsAndRefusesOthers) {
    const fs::path dir = freshDir("desktop_deep_link");
    const std::string runtime = (dir / "run").string();
    const std::string log = (dir / "game.log").string();
    const pid_t game = fork();
    if (game == 0) {
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        setenv("QUILMORA_WRITABLE_DIR", (dir / "save/").c_str(), 1);
        gUseTestPlayGamesAccount((dir / "save").string());
        // No service: the title's boot fails, which is no matter here.
        setenv("QUILMORA_SERVICE_ROOT", "http://127.0.0.1:1/", 1);
        if (!freopen(log.c_str(), "w", stderr)) _exit(126);
        execl(QUILMORA_PROGRAM, "quilmora", "--size", "270x480", kFirst, static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_GT(game, 0);
    const fs::path socket = dir / "run" / "quilmora-link.sock";
    const bool listening = waitFor([&] { return fs::exists(socket); }, 30);
    auto handOver = [&](const std::string& url) {
        const std::string command = "XDG_RUNTIME_DIR=" + runtime + " " + QUILMORA_PROGRAM + " --hand-over '" + url +
                                    "' >/dev/null 2>&1";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    // Another program's window comes over the game's; the link clicked in it brings the game back
    // to the front.
    Display* display = XOpenDisplay(nullptr);
    Window gameWindow = 0, other = 0;
    bool coveredBefore = false;
    if (listening && display) {
        waitFor([&] { return (gameWindow = windowOf(display, game)) != 0; }, 20);
        other = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 400, 600, 0, 0, 0);
        XMapRaised(display, other);
        XSync(display, False);
        coveredBefore = gameWindow && isAbove(display, other, gameWindow);
    }
    int handed = -1;
    if (listening) {
        handed = handOver(kSecond);
        // A program of the user's own could still write anything into the socket.
        gHandOverLink(socket.string(), "quilmora://open/?method=openVazade&yid=../../etc");
    }
    const bool arrived = listening && waitFor([&] {
        const std::string text = readFile(log);
        return text.find("yid\": \"second_2\"") != std::string::npos &&
               text.find("a link handed over was refused") != std::string::npos;
    }, 20);
    const bool raised = arrived && display && gameWindow &&
                        waitFor([&] { return isAbove(display, gameWindow, other); }, 10);
    if (display) XCloseDisplay(display);
    // SIGKILL: the sound library turns SIGTERM into a quit request the game does not act on.
    kill(game, SIGKILL);
    waitpid(game, nullptr, 0);

    ASSERT_TRUE(listening) << "the game never opened its link socket; its log:\n" << readFile(log);
    EXPECT_EQ(handed, 0);
    EXPECT_TRUE(arrived) << readFile(log);
    ASSERT_NE(gameWindow, Window(0)) << "the game's window was not found on the display";
    EXPECT_TRUE(coveredBefore);
    EXPECT_TRUE(raised) << "the game's window stayed behind the other";
    const std::string text = readFile(log);
    EXPECT_NE(text.find("setScheme : {\"method\": \"openVazade\", \"yid\": \"first-1\"}"), std::string::npos);
    EXPECT_EQ(text.find("../../etc\"}"), std::string::npos) << "a refused link became a pending one";
    // The game is gone: nobody takes a link now, whatever its socket file left behind.
    EXPECT_EQ(handOver(kSecond), 4);
}
