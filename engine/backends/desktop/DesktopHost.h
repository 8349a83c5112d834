#pragma once
// The desktop host: the game in a GTK window. A GtkOverlay holds two layers, the web views (each
// a WebKitWebView) and the game layer, which renders offscreen through EGL into a transparent
// framebuffer and is painted over or under the web views with cairo. Frames follow the window's
// frame clock at the Director's animation interval, on the system clock; the mouse is finger 0,
// touch screen touches are fingers, Escape and Backspace are the back key, F11 toggles full
// screen, and the window hidden or minimised is the app leaving the screen.
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/backends/desktop/EventClock.h"
#include "engine/backends/headless/HeadlessGL.h"
#include "engine/backends/headless/InputQueue.h"
#include "engine/core/Math.h"
#include "engine/render/Image.h"

typedef struct _GtkWidget GtkWidget;

namespace engine {
namespace desktop {

class DesktopApplication;
class SdlAudio;

struct WindowOptions {
    int width = 540;  // a portrait phone screen by default
    int height = 960;
    bool fullScreen = false;
    std::string title = "quilmora";
};

// How long the parts of one frame took, in milliseconds.
struct FrameTiming {
    double game = 0;      // Director::mainLoop: update and GL drawing, finished
    double readback = 0;  // glReadPixels and the swizzle into the cairo surface
    double paint = 0;     // the game layer's cairo paint in the window
    double end = 0;       // steady-clock seconds when the frame was ready to paint
};

// A mouse press as it reached the window: the frame it is delivered in and when it arrived
// (steady-clock seconds).
struct PressArrival {
    int64_t frame;
    double seconds;
};

class DesktopHost {
  public:
    // A host with a window of that size; nullptr (and a log line) when there is no display or no
    // GL context. Installs the audio engine, the application and the web view factory, and sets
    // the Director's frame size. Only one host may exist at a time.
    static std::unique_ptr<DesktopHost> create(const WindowOptions& options);
    // The live host, or nullptr.
    static DesktopHost* current();
    ~DesktopHost();
    DesktopHost(const DesktopHost&) = delete;
    DesktopHost& operator=(const DesktopHost&) = delete;

    // Runs frames until the window is closed or Application::end() is asked for.
    void run();
    // Runs the main loop until done() holds (checked after every frame and event) or the timeout
    // passes; returns done(). Tests and tools that wait for something.
    bool runUntil(const std::function<bool()>& done, double timeoutSeconds);
    // Ends run() after the current frame.
    void end();
    bool isEnding() const { return mEnding; }

    // Called before every frame, after the window's input and before the scripted input due then
    // is delivered (a player bot queues its touches for the coming frame here).
    void setBeforeFrame(std::function<void()> hook) { mBeforeFrame = std::move(hook); }
    void setAfterFrame(std::function<void()> hook) { mAfterFrame = std::move(hook); }
    // Adds a scripted event; frames are counted from the host's first frame, and milliseconds
    // from a frame before it (as on the headless host, where frame n runs at n/60 s).
    void queueInput(const headless::InputEvent& event) { mInput.add(event); }
    std::size_t pendingInputCount() const { return mInput.pendingCount(); }
    // The millisecond of the run (the count scripted events are stamped in) of an engine clock
    // reading.
    int64_t millisecondOfRun(double engineSeconds) const {
        return int64_t(std::llround((engineSeconds - mInput.timeAtZero()) * 1000.0));
    }
    // Every event delivered so far (the window's and the scripted ones), stamped with its frame:
    // the headless host replays it.
    const headless::InputScript& getJournal() const { return mInput.journal(); }
    int64_t getFrameCount() const { return mFrame; }

    void setGameLayerInFront(bool gameInFront);
    bool isGameLayerInFront() const { return mGameInFront; }
    // False while the window is hidden or minimised.
    bool isOnScreen() const { return mOnScreen; }
    // Brings the window back from minimised and in front of the others, with the keyboard focus,
    // as the player asked for it just now (a link clicked elsewhere was handed to this game).
    void present();

    // What the window shows, page and game layer together, first row at the top; the game layer
    // in it is the frame gameLayerPixels() then gives.
    Image windowPixels();
    bool saveWindowScreenshot(const std::string& fullPath);
    // The game layer's last frame, first row at the top.
    Image gameLayerPixels();
    // The window's X11 id (for tools that send it real clicks), 0 on other displays.
    unsigned long windowId() const;
    GtkWidget* window() const { return mWindow; }

    // The timing of every frame run so far, and the mouse presses that reached the window.
    const std::vector<FrameTiming>& frameTimings() const { return mTimings; }
    const std::vector<PressArrival>& pressArrivals() const { return mPresses; }
    // Sends a press or release of mouse button 1 at a window point through the display server,
    // as a person's click would arrive (figures and tests).
    void simulateClick(int x, int y, bool press);
    // Sees every address a web view is about to load, before its owner's callback decides
    // (tools that record what pages report).
    void setNavigationObserver(std::function<void(const std::string& url)> observer) {
        mNavigationObserver = std::move(observer);
    }
    const std::function<void(const std::string& url)>& navigationObserver() const { return mNavigationObserver; }

    // For the web views: their layer, and a rectangle in design units (origin bottom-left) as
    // window pixels (origin top-left).
    GtkWidget* webLayer() const { return mWebLayer; }
    void placeWebView(GtkWidget* view, const Rect& designFrame);
    void forgetWebView(GtkWidget* view);
    // Making, showing, moving or removing a web view, and GTK's own painting between frames, can
    // make GTK's GL context current (it realises and composites the widgets); the game's drawing
    // and texture uploads that follow, in the frame or in a page's callback, must go to the
    // game's context again.
    void restoreGameContext();

  private:
    DesktopHost() = default;
    void buildWindow(const WindowOptions& options);
    void runFrame();
    void readBack();
    void resizeGame(int width, int height);
    void layOutWebViews();
    void onScreenChanged(bool onScreen);
    // Window input, queued for the coming frame and stamped with the instant its device gave it
    // (the event's time, in the display server's milliseconds).
    void queueTouch(headless::InputEvent::Kind kind, int finger, double x, double y, uint32_t timeMs);
    int fingerFor(const void* sequence, bool add);

    // The window's signal handlers (DesktopHost.cpp).
    friend struct Signals;

    std::unique_ptr<headless::HeadlessGL> mGL;
    std::unique_ptr<SdlAudio> mAudio;
    std::unique_ptr<DesktopApplication> mApplication;
    GtkWidget* mWindow = nullptr;
    GtkWidget* mOverlay = nullptr;
    GtkWidget* mWebLayer = nullptr;
    GtkWidget* mGameLayer = nullptr;
    void* mSurface = nullptr;  // cairo_surface_t of the game layer's last frame
    std::vector<uint8_t> mReadback;
    struct PlacedView {
        GtkWidget* widget;
        Rect frame;
    };
    std::vector<PlacedView> mWebViews;

    headless::InputQueue mInput;
    EventClock mEventClock;
    std::function<void()> mBeforeFrame, mAfterFrame;
    int64_t mFrame = 0;
    int64_t mLastFrameMicros = 0;
    bool mGameInFront = false;
    bool mOnScreen = false;
    bool mFullScreen = false;
    bool mEnding = false;
    bool mWindowGone = false;
    bool mMouseDown = false;
    bool mLayoutPending = false;
    bool mHoldFrames = false;
    // Touch sequences by finger id (the mouse holds finger 0 while pressed).
    std::vector<const void*> mFingers;
    std::vector<FrameTiming> mTimings;
    std::vector<PressArrival> mPresses;
    std::function<void(const std::string& url)> mNavigationObserver;
};

}  // namespace desktop
}  // namespace engine
