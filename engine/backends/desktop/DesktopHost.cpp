#include "engine/backends/desktop/DesktopHost.h"

#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "engine/app/Application.h"
#include "engine/audio/AudioEngine.h"
#include "engine/backends/desktop/DesktopApplication.h"
#include "engine/backends/desktop/SdlAudio.h"
#include "engine/backends/desktop/WebKitView.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/event/EventDispatcher.h"
#include "engine/scene/Director.h"
#include "engine/web/WebView.h"

namespace engine {
namespace desktop {

using headless::InputEvent;

namespace {

DesktopHost* gHost = nullptr;

double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double millisSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

struct Signals {
    static gboolean tick(GtkWidget*, GdkFrameClock* clock, gpointer self) {
        auto* host = static_cast<DesktopHost*>(self);
        const int64_t now = gdk_frame_clock_get_frame_time(clock);
        // A frame is due when most of the animation interval has passed: the frame clock's ticks
        // jitter around the display's refresh, and a frame a little early beats one skipped.
        const double interval = Director::getInstance()->getAnimationInterval() * 1e6;
        if (host->mHoldFrames) return G_SOURCE_CONTINUE;
        if (host->mLastFrameMicros == 0 || double(now - host->mLastFrameMicros) >= interval * 0.75) {
            host->mLastFrameMicros = now;
            host->runFrame();
        }
        return G_SOURCE_CONTINUE;
    }

    static gboolean drawGame(GtkWidget*, cairo_t* cr, gpointer self) {
        auto* host = static_cast<DesktopHost*>(self);
        if (!host->mSurface) return FALSE;
        const auto start = std::chrono::steady_clock::now();
        cairo_set_source_surface(cr, static_cast<cairo_surface_t*>(host->mSurface), 0, 0);
        cairo_paint(cr);
        if (!host->mTimings.empty()) host->mTimings.back().paint = millisSince(start);
        return FALSE;
    }

    static gboolean drawBackground(GtkWidget*, cairo_t* cr, gpointer) {
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_paint(cr);
        return FALSE;
    }

    static gboolean button(GtkWidget*, GdkEventButton* event, gpointer self) {
        auto* host = static_cast<DesktopHost*>(self);
        // A touch screen's touches arrive as touch events; the pointer events GTK makes up from
        // them would press finger 0 a second time.
        if (event->button != 1 || gdk_event_get_pointer_emulated(reinterpret_cast<GdkEvent*>(event))) return FALSE;
        if (event->type == GDK_BUTTON_PRESS && !host->mMouseDown) {
            host->mMouseDown = true;
            host->mPresses.push_back({host->mFrame + 1, steadySeconds()});
            host->queueTouch(InputEvent::Kind::TOUCH_DOWN, 0, event->x, event->y, event->time);
        } else if (event->type == GDK_BUTTON_RELEASE && host->mMouseDown) {
            host->mMouseDown = false;
            host->queueTouch(InputEvent::Kind::TOUCH_UP, 0, event->x, event->y, event->time);
        }
        return TRUE;
    }

    static gboolean motion(GtkWidget*, GdkEventMotion* event, gpointer self) {
        auto* host = static_cast<DesktopHost*>(self);
        if (host->mMouseDown && !gdk_event_get_pointer_emulated(reinterpret_cast<GdkEvent*>(event)))
            host->queueTouch(InputEvent::Kind::TOUCH_MOVE, 0, event->x, event->y, event->time);
        return TRUE;
    }

    static gboolean touch(GtkWidget*, GdkEventTouch* event, gpointer self) {
        auto* host = static_cast<DesktopHost*>(self);
        const bool begin = event->type == GDK_TOUCH_BEGIN;
        const int finger = host->fingerFor(event->sequence, begin);
        if (finger < 0) return TRUE;  // more fingers than the game tracks, or one it never saw begin
        switch (event->type) {
            case GDK_TOUCH_BEGIN:
                host->queueTouch(InputEvent::Kind::TOUCH_DOWN, finger, event->x, event->y, event->time);
                break;
            case GDK_TOUCH_UPDATE:
                host->queueTouch(InputEvent::Kind::TOUCH_MOVE, finger, event->x, event->y, event->time);
                break;
            default: {
                const bool cancelled = event->type == GDK_TOUCH_CANCEL;
                host->queueTouch(cancelled ? InputEvent::Kind::TOUCH_CANCEL : InputEvent::Kind::TOUCH_UP, finger,
                                 event->x, event->y, event->time);
                host->mFingers[finger] = nullptr;
                break;
            }
        }
        return TRUE;
    }

    static gboolean key(GtkWidget*, GdkEventKey* event, gpointer self) {
        auto* host = static_cast<DesktopHost*>(self);
        const bool pressed = event->type == GDK_KEY_PRESS;
        if (event->keyval == GDK_KEY_F11) {
            if (pressed) {
                host->mFullScreen = !host->mFullScreen;
                if (host->mFullScreen) gtk_window_fullscreen(GTK_WINDOW(host->mWindow));
                else gtk_window_unfullscreen(GTK_WINDOW(host->mWindow));
            }
            return TRUE;
        }
        // Backspace edits a page's text field that has the keyboard; Escape is always the back key.
        if (event->keyval == GDK_KEY_BackSpace) {
            GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(host->mWindow));
            if (focus && WEBKIT_IS_WEB_VIEW(focus) && gtk_widget_get_visible(focus) && !host->mGameInFront)
                return FALSE;
        }
        const char* name = gdk_keyval_name(event->keyval);
        const auto code = EventKeyboard::keyCodeFromDesktopKey(name ? name : "");
        if (code == EventKeyboard::KeyCode::KEY_NONE) return FALSE;
        host->mInput.add(InputEvent::keyEvent(pressed, host->mFrame + 1, code));
        return code == EventKeyboard::KeyCode::KEY_BACK;
    }

    static gboolean windowState(GtkWidget*, GdkEventWindowState* event, gpointer self) {
        auto* host = static_cast<DesktopHost*>(self);
        const GdkWindowState hidden = GdkWindowState(GDK_WINDOW_STATE_ICONIFIED | GDK_WINDOW_STATE_WITHDRAWN);
        host->onScreenChanged((event->new_window_state & hidden) == 0);
        host->mFullScreen = (event->new_window_state & GDK_WINDOW_STATE_FULLSCREEN) != 0;
        return FALSE;
    }

    static gboolean mapped(GtkWidget*, GdkEvent*, gpointer self) {
        static_cast<DesktopHost*>(self)->onScreenChanged(true);
        return FALSE;
    }

    static gboolean unmapped(GtkWidget*, GdkEvent*, gpointer self) {
        static_cast<DesktopHost*>(self)->onScreenChanged(false);
        return FALSE;
    }

    static void sizeAllocate(GtkWidget* widget, GdkRectangle* allocation, gpointer self) {
        const int scale = gtk_widget_get_scale_factor(widget);
        static_cast<DesktopHost*>(self)->resizeGame(allocation->width * scale, allocation->height * scale);
    }

    static void destroyed(GtkWidget*, gpointer self) {
        auto* host = static_cast<DesktopHost*>(self);
        host->mWindowGone = true;
        host->mWindow = nullptr;
        host->mEnding = true;
    }
};

std::unique_ptr<DesktopHost> DesktopHost::create(const WindowOptions& options) {
    if (gHost) {
        log("DesktopHost: a host is already running");
        return nullptr;
    }
    if (!gtk_init_check(nullptr, nullptr)) {
        log("DesktopHost: no display (is DISPLAY or WAYLAND_DISPLAY set?)");
        return nullptr;
    }
    const int width = std::max(1, options.width), height = std::max(1, options.height);
    std::unique_ptr<headless::HeadlessGL> gl =
        headless::HeadlessGL::create(width, height, headless::HeadlessGL::Device::PREFER_HARDWARE);
    if (!gl) return nullptr;
    std::unique_ptr<DesktopHost> host(new DesktopHost());
    gHost = host.get();
    host->mGL = std::move(gl);
    host->mAudio = SdlAudio::open();
    host->mApplication = std::make_unique<DesktopApplication>(*host);
    AudioEngine::install(host->mAudio.get());
    Application::install(host->mApplication.get());
    WebView::setFactory([host = host.get()](WebView& view) { return WebKitView::create(view, *host); });
    host->mGL->makeCurrent();
    Director* director = Director::getInstance();
    director->reset();
    director->setFrameSize(float(width), float(height));
    // Where the game draws nothing the layer is clear, so the page under it shows.
    director->setClearColor(Color4F(0, 0, 0, 0));
    host->buildWindow(options);
    return host;
}

DesktopHost* DesktopHost::current() {
    return gHost;
}

void DesktopHost::buildWindow(const WindowOptions& options) {
    mWindow = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(mWindow), options.title.c_str());
    gtk_window_set_default_size(GTK_WINDOW(mWindow), std::max(1, options.width), std::max(1, options.height));
    g_signal_connect(mWindow, "destroy", G_CALLBACK(Signals::destroyed), this);
    g_signal_connect(mWindow, "key-press-event", G_CALLBACK(Signals::key), this);
    g_signal_connect(mWindow, "key-release-event", G_CALLBACK(Signals::key), this);
    g_signal_connect(mWindow, "window-state-event", G_CALLBACK(Signals::windowState), this);
    g_signal_connect(mWindow, "map-event", G_CALLBACK(Signals::mapped), this);
    g_signal_connect(mWindow, "unmap-event", G_CALLBACK(Signals::unmapped), this);

    mOverlay = gtk_overlay_new();
    GtkWidget* background = gtk_drawing_area_new();
    g_signal_connect(background, "draw", G_CALLBACK(Signals::drawBackground), this);
    gtk_container_add(GTK_CONTAINER(mOverlay), background);

    // The web layer lets input through where it holds no view, so the game layer under it gets
    // the touches there; the views themselves take the input over them.
    mWebLayer = gtk_fixed_new();
    gtk_overlay_add_overlay(GTK_OVERLAY(mOverlay), mWebLayer);
    gtk_overlay_set_overlay_pass_through(GTK_OVERLAY(mOverlay), mWebLayer, TRUE);

    mGameLayer = gtk_drawing_area_new();
    gtk_widget_add_events(mGameLayer, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK |
                                          GDK_TOUCH_MASK);
    g_signal_connect(mGameLayer, "draw", G_CALLBACK(Signals::drawGame), this);
    g_signal_connect(mGameLayer, "button-press-event", G_CALLBACK(Signals::button), this);
    g_signal_connect(mGameLayer, "button-release-event", G_CALLBACK(Signals::button), this);
    g_signal_connect(mGameLayer, "motion-notify-event", G_CALLBACK(Signals::motion), this);
    g_signal_connect(mGameLayer, "touch-event", G_CALLBACK(Signals::touch), this);
    g_signal_connect(mGameLayer, "size-allocate", G_CALLBACK(Signals::sizeAllocate), this);
    gtk_overlay_add_overlay(GTK_OVERLAY(mOverlay), mGameLayer);
    gtk_widget_add_tick_callback(mGameLayer, reinterpret_cast<GtkTickCallback>(Signals::tick), this, nullptr);
    mGameInFront = true;

    gtk_container_add(GTK_CONTAINER(mWindow), mOverlay);
    if (options.fullScreen) gtk_window_fullscreen(GTK_WINDOW(mWindow));
    gtk_widget_show_all(mWindow);
}

DesktopHost::~DesktopHost() {
    mGL->makeCurrent();
    EventDispatcher::getInstance()->cancelAllTouches();
    // The scene's textures, buffers and web views go while their context and window still exist.
    Director::getInstance()->end();
    WebView::setFactory(nullptr);
    if (mWindow) gtk_widget_destroy(mWindow);
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
    if (mSurface) cairo_surface_destroy(static_cast<cairo_surface_t*>(mSurface));
    Application::install(nullptr);
    AudioEngine::install(nullptr);
    gHost = nullptr;
}

void DesktopHost::run() {
    mEnding = mWindowGone;
    while (!mEnding) gtk_main_iteration_do(TRUE);
}

bool DesktopHost::runUntil(const std::function<bool()>& done, double timeoutSeconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    // The loop wakes at least every few milliseconds, so the deadline holds when nothing happens.
    const guint wake = g_timeout_add(5, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
    bool met = done();
    while (!met && !mWindowGone && std::chrono::steady_clock::now() < deadline) {
        gtk_main_iteration_do(TRUE);
        met = done();
    }
    g_source_remove(wake);
    return met;
}

void DesktopHost::end() {
    mEnding = true;
}

void DesktopHost::runFrame() {
    if (mBeforeFrame) mBeforeFrame();
    ++mFrame;
    // Milliseconds of the run count from a frame before the first, as frame n of the headless
    // host runs at n/60 s: scripted events stamped so land within their frame.
    if (mFrame == 1) mInput.setTimeAtZero(Clock::current().now() - 1.0 / 60.0);
    mGL->makeCurrent();
    mInput.deliverDue(mFrame);
    FrameTiming timing;
    auto start = std::chrono::steady_clock::now();
    Director::getInstance()->mainLoop();
    // The drawing is finished here, so the readback that follows measures only the copy.
    glFinish();
    timing.game = millisSince(start);
    start = std::chrono::steady_clock::now();
    readBack();
    timing.readback = millisSince(start);
    timing.end = steadySeconds();
    mTimings.push_back(timing);
    gtk_widget_queue_draw(mGameLayer);
    if (mAfterFrame) mAfterFrame();
}

void DesktopHost::readBack() {
    const int w = mGL->width(), h = mGL->height();
    auto* surface = static_cast<cairo_surface_t*>(mSurface);
    if (!surface || cairo_image_surface_get_width(surface) != w || cairo_image_surface_get_height(surface) != h) {
        if (surface) cairo_surface_destroy(surface);
        surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        const int scale = gtk_widget_get_scale_factor(mGameLayer);
        cairo_surface_set_device_scale(surface, scale, scale);
        mSurface = surface;
    }
    mReadback.resize(size_t(w) * h * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, mGL->framebuffer());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, mReadback.data());
    // GL rows run bottom-up in RGBA; cairo's ARGB32 runs top-down and is B, G, R, A in memory on
    // a little-endian machine. Both hold premultiplied colour (the engine blends so).
    cairo_surface_flush(surface);
    uint8_t* out = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < h; ++y) {
        const uint8_t* src = mReadback.data() + size_t(h - 1 - y) * w * 4;
        uint32_t* dst = reinterpret_cast<uint32_t*>(out + size_t(y) * stride);
        for (int x = 0; x < w; ++x, src += 4)
            dst[x] = uint32_t(src[3]) << 24 | uint32_t(src[0]) << 16 | uint32_t(src[1]) << 8 | src[2];
    }
    cairo_surface_mark_dirty(surface);
}

void DesktopHost::resizeGame(int width, int height) {
    if (width <= 0 || height <= 0 || (width == mGL->width() && height == mGL->height())) return;
    mGL->resize(width, height);
    Director::getInstance()->setFrameSize(float(width), float(height));
    // This runs inside the window's size allocation, where a new size for a sibling is not
    // taken up: the web views follow once it is over.
    if (!mLayoutPending) {
        mLayoutPending = true;
        g_idle_add(
            [](gpointer self) -> gboolean {
                auto* host = static_cast<DesktopHost*>(self);
                host->mLayoutPending = false;
                host->layOutWebViews();
                return G_SOURCE_REMOVE;
            },
            this);
    }
}

void DesktopHost::setGameLayerInFront(bool gameInFront) {
    if (gameInFront == mGameInFront || !mOverlay) return;
    mGameInFront = gameInFront;
    // Overlay children are stacked in list order: the last one is on top.
    gtk_overlay_reorder_overlay(GTK_OVERLAY(mOverlay), mGameInFront ? mGameLayer : mWebLayer, -1);
}

void DesktopHost::onScreenChanged(bool onScreen) {
    if (onScreen == mOnScreen) return;
    mOnScreen = onScreen;
    if (!onScreen) {
        // Fingers down when the window went away will never be lifted.
        mMouseDown = false;
        std::fill(mFingers.begin(), mFingers.end(), nullptr);
        Application::reportLeftScreen();
    } else if (mFrame > 0) {
        Application::reportReturned();
    }
}

void DesktopHost::queueTouch(InputEvent::Kind kind, int finger, double x, double y, uint32_t timeMs) {
    const int scale = gtk_widget_get_scale_factor(mGameLayer);
    InputEvent event = InputEvent::touch(kind, mFrame + 1, finger, Vec2(float(x * scale), float(y * scale)));
    const double at = mEventClock.toEngine(timeMs, Clock::current().now());
    // Before the first frame there is no run to count from: such a touch counts as at delivery.
    // Rounded down, so that a touch never counts as later than it happened (nor than the frame
    // it reaches).
    if (mFrame > 0)
        event.instantMs = std::max<int64_t>(0, int64_t(std::floor((at - mInput.timeAtZero()) * 1000.0)));
    mInput.add(event);
}

int DesktopHost::fingerFor(const void* sequence, bool add) {
    constexpr int kMaxFingers = 10;
    for (std::size_t i = 0; i < mFingers.size(); ++i)
        if (mFingers[i] == sequence) return add ? -1 : int(i);
    if (!add) return -1;
    // The lowest free id after the mouse's finger 0.
    for (std::size_t i = 1; i < mFingers.size(); ++i) {
        if (!mFingers[i]) {
            mFingers[i] = sequence;
            return int(i);
        }
    }
    if (mFingers.empty()) mFingers.push_back(nullptr);
    if (int(mFingers.size()) >= kMaxFingers) return -1;
    mFingers.push_back(sequence);
    return int(mFingers.size()) - 1;
}

void DesktopHost::placeWebView(GtkWidget* view, const Rect& designFrame) {
    auto it = std::find_if(mWebViews.begin(), mWebViews.end(), [view](const PlacedView& p) { return p.widget == view; });
    if (it == mWebViews.end()) {
        gtk_fixed_put(GTK_FIXED(mWebLayer), view, 0, 0);
        mWebViews.push_back({view, designFrame});
        it = mWebViews.end() - 1;
    }
    it->frame = designFrame;
    layOutWebViews();
}

void DesktopHost::restoreGameContext() {
    if (mGL) mGL->rebind();
}

void DesktopHost::forgetWebView(GtkWidget* view) {
    auto it = std::find_if(mWebViews.begin(), mWebViews.end(), [view](const PlacedView& p) { return p.widget == view; });
    if (it == mWebViews.end()) return;
    mWebViews.erase(it);
    if (mWebLayer) gtk_container_remove(GTK_CONTAINER(mWebLayer), view);
}

void DesktopHost::layOutWebViews() {
    const Director* director = Director::getInstance();
    const int scale = mGameLayer ? gtk_widget_get_scale_factor(mGameLayer) : 1;
    for (const PlacedView& placed : mWebViews) {
        const Rect& f = placed.frame;
        // Design units, y up from the bottom, to window pixels, y down from the top.
        const Vec2 topLeft = director->convertToUI(Vec2(f.getMinX(), f.getMaxY())) * (1.0f / scale);
        const Vec2 bottomRight = director->convertToUI(Vec2(f.getMaxX(), f.getMinY())) * (1.0f / scale);
        const int x = int(topLeft.x + 0.5f), y = int(topLeft.y + 0.5f);
        const int w = std::max(1, int(bottomRight.x + 0.5f) - x), h = std::max(1, int(bottomRight.y + 0.5f) - y);
        gtk_fixed_move(GTK_FIXED(mWebLayer), placed.widget, x, y);
        gtk_widget_set_size_request(placed.widget, w, h);
    }
}

void DesktopHost::simulateClick(int x, int y, bool press) {
    GdkWindow* window = mWindow ? gtk_widget_get_window(mWindow) : nullptr;
    if (!window || !GDK_IS_X11_WINDOW(window)) return;
    // Through the X server's test extension: the click arrives as a device's would, pointer
    // motion included (GTK reads input devices, not events sent to a window).
    Display* display = GDK_WINDOW_XDISPLAY(window);
    int originX = 0, originY = 0;
    gdk_window_get_origin(window, &originX, &originY);
    const int scale = gtk_widget_get_scale_factor(mWindow);
    XTestFakeMotionEvent(display, -1, originX * scale + x, originY * scale + y, CurrentTime);
    XTestFakeButtonEvent(display, 1, press ? True : False, CurrentTime);
    XFlush(display);
}

Image DesktopHost::gameLayerPixels() {
    mGL->makeCurrent();
    return mGL->readPixels();
}

Image DesktopHost::windowPixels() {
    Image image;
    if (!mWindow) return image;
    // Everything drawn so far reaches the window first; no new frame starts meanwhile, so the
    // window shows the game layer's last frame.
    mHoldFrames = true;
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
    mHoldFrames = false;
    GdkWindow* window = gtk_widget_get_window(mWindow);
    if (!window) return image;
    const int w = gdk_window_get_width(window), h = gdk_window_get_height(window);
    GdkPixbuf* pixbuf = gdk_pixbuf_get_from_window(window, 0, 0, w, h);
    if (!pixbuf) return image;
    const int channels = gdk_pixbuf_get_n_channels(pixbuf), stride = gdk_pixbuf_get_rowstride(pixbuf);
    const int pw = gdk_pixbuf_get_width(pixbuf), ph = gdk_pixbuf_get_height(pixbuf);
    const guchar* data = gdk_pixbuf_get_pixels(pixbuf);
    image.width = pw;
    image.height = ph;
    image.pixels.resize(size_t(pw) * ph * 4);
    for (int y = 0; y < ph; ++y) {
        for (int x = 0; x < pw; ++x) {
            const guchar* src = data + size_t(y) * stride + size_t(x) * channels;
            uint8_t* dst = image.pixels.data() + (size_t(y) * pw + x) * 4;
            dst[0] = src[0];
            dst[1] = src[1];
            dst[2] = src[2];
            dst[3] = channels == 4 ? src[3] : 255;
        }
    }
    g_object_unref(pixbuf);
    return image;
}

bool DesktopHost::saveWindowScreenshot(const std::string& fullPath) {
    const bool saved = windowPixels().savePNG(fullPath);
    if (!saved) log("DesktopHost: could not write screenshot %s", fullPath.c_str());
    return saved;
}

void DesktopHost::present() {
    if (!mWindow) return;
    // A window manager that prevents focus stealing compares this time with the player's last
    // input: the server's current time stands for the click that sent the link.
    guint32 time = GDK_CURRENT_TIME;
    GdkWindow* window = gtk_widget_get_window(mWindow);
    if (window && GDK_IS_X11_WINDOW(window)) time = gdk_x11_get_server_time(window);
    gtk_window_present_with_time(GTK_WINDOW(mWindow), time);
}

unsigned long DesktopHost::windowId() const {
    if (!mWindow) return 0;
    GdkWindow* window = gtk_widget_get_window(mWindow);
    if (!window || !GDK_IS_X11_WINDOW(window)) return 0;
    return gdk_x11_window_get_xid(window);
}

}  // namespace desktop
}  // namespace engine
