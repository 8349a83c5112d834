/*
 * Drives a real WebKit page in an offscreen GTK window, so that tests can load it, run script in
 * it, click, take pictures and collect the commands it sends by navigating to "native:" addresses.
 * WebKit answers through callbacks, and these run only while the main loop turns, so the blocking
 * methods start an operation and then turn the loop until a flag is set or a time limit passes.
 * Signal handlers pass navigation and load events to the object, which keeps the commands in
 * mCommands until takeCommands empties it.
 */
#include "tests/pages/PageBrowser.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <cstring>

namespace pagetest {

namespace {
using Clock = std::chrono::steady_clock;

// An escape needs two characters after the percent sign: "a%20b" gives "a b", while a trailing
// "%2" is copied as it stands. A plus sign is not turned into a space.
std::string percentDecode(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Runs the main loop until `done` or `ms` have passed.
template <typename Done>
void loopUntil(Done done, int ms) {
    auto end = Clock::now() + std::chrono::milliseconds(ms);
    // The condition is tested first, so one that already holds returns without turning the loop.
    while (!done() && Clock::now() < end) {
        // The iteration must not block, or the time limit would not be looked at while no event
        // arrives. The short sleep keeps an idle wait from using a full processor core.
        if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(1000);
    }
}

gboolean decidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                      gpointer self) {
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (uri && std::strncmp(uri, "native:", 7) == 0) {
        PageBrowser::onNavigation(static_cast<PageBrowser*>(self), uri);
        // Ignoring the navigation keeps the current page in place, and TRUE tells WebKit that the
        // decision has been made. FALSE leaves other navigations to its default handling.
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    return FALSE;
}

void loadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
    if (event == WEBKIT_LOAD_FINISHED) PageBrowser::onLoaded(static_cast<PageBrowser*>(self), true);
}

gboolean loadFailed(WebKitWebView*, WebKitLoadEvent, gchar*, GError*, gpointer self) {
    PageBrowser::onLoaded(static_cast<PageBrowser*>(self), false);
    return FALSE;
}
}  // namespace

void PageBrowser::onNavigation(PageBrowser* self, const char* uri) {
    // Skips the 7 characters of "native:", the same length that decidePolicy compared.
    self->mCommands.push_back(percentDecode(uri + 7));
}

void PageBrowser::onLoaded(PageBrowser* self, bool ok) {
    // A failure is followed by a finished event; the failure decides.
    if (!self->mLoading) return;
    self->mLoading = false;
    self->mLoadOk = ok;
}

PageBrowser::PageBrowser(int width, int height) {
    gtk_init(nullptr, nullptr);
    mWindow = gtk_offscreen_window_new();
    gtk_window_set_default_size(GTK_WINDOW(mWindow), width, height);
    WebKitWebContext* context = webkit_web_context_new_ephemeral();
    mView = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, nullptr));
    // The view holds its own reference to the context, so the one from the constructor call is
    // given up here.
    g_object_unref(context);
    gtk_widget_set_size_request(GTK_WIDGET(mView), width, height);
    WebKitSettings* settings = webkit_web_view_get_settings(mView);
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    // The handlers get this object as a bare pointer, so it must stay at the same address for as
    // long as the view can emit signals.
    g_signal_connect(mView, "decide-policy", G_CALLBACK(decidePolicy), this);
    g_signal_connect(mView, "load-changed", G_CALLBACK(loadChanged), this);
    g_signal_connect(mView, "load-failed", G_CALLBACK(loadFailed), this);
    gtk_container_add(GTK_CONTAINER(mWindow), GTK_WIDGET(mView));
    gtk_widget_show_all(mWindow);
}

PageBrowser::~PageBrowser() {
    if (mWindow) gtk_widget_destroy(mWindow);
    // The condition is never true, so this turns the loop for the full 50 ms and lets events left
    // by the teardown be handled.
    loopUntil([] { return false; }, 50);
}

void PageBrowser::setUserAgent(const std::string& userAgent) {
    webkit_settings_set_user_agent(webkit_web_view_get_settings(mView), userAgent.c_str());
}

bool PageBrowser::load(const std::string& url) {
    // Both flags are set before the request, because onLoaded ignores events while no load is
    // under way.
    mLoading = true;
    mLoadOk = false;
    webkit_web_view_load_uri(mView, url.c_str());
    loopUntil([this] { return !mLoading; }, 15000);
    // A load still running after 15 seconds counts as failed, just as one that WebKit reported as
    // failed.
    if (mLoading || !mLoadOk) return false;
    // Called by hand after a successful load. The result is dropped, so a page that does not
    // define the function still counts as loaded.
    eval("onDidFinishLoading()");
    return true;
}

// Turns the asynchronous evaluation into a plain call. A number 3 comes back as "3", undefined and
// null as an empty string, and a script that throws as text beginning with "error: ".
std::string PageBrowser::eval(const std::string& js) {
    struct Result {
        bool done = false;
        std::string value;
    } result;
    webkit_web_view_evaluate_javascript(
        mView, js.c_str(), -1, nullptr, nullptr, nullptr,
        [](GObject* view, GAsyncResult* async, gpointer data) {
            Result* r = static_cast<Result*>(data);
            GError* error = nullptr;
            JSCValue* value =
                webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), async, &error);
            if (value) {
                if (!jsc_value_is_undefined(value) && !jsc_value_is_null(value)) {
                    char* text = jsc_value_to_string(value);
                    r->value = text ? text : "";
                    g_free(text);
                }
                g_object_unref(value);
            } else {
                r->value = std::string("error: ") + (error ? error->message : "?");
                if (error) g_error_free(error);
            }
            r->done = true;
        },
        &result);
    loopUntil([&] { return result.done; }, 10000);
    return result.value;
}

bool PageBrowser::click(const std::string& selector) {
    std::string quoted;
    // Quotes and backslashes are escaped because the selector is placed inside a single-quoted
    // script string: a[href='x'] becomes a[href=\'x\'].
    for (char c : selector) {
        if (c == '\'' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return eval("(function(){var e=document.querySelector('" + quoted +
                "');if(!e)return 'no';e.click();return 'ok';})()") == "ok";
}

void PageBrowser::pump(int ms) {
    loopUntil([] { return false; }, ms);
}

std::vector<std::string> PageBrowser::takeCommands(size_t count, int ms) {
    loopUntil([&] { return mCommands.size() >= count; }, ms);
    // A little longer: a command sent after the expected ones would show here too.
    pump(150);
    std::vector<std::string> out;
    // The swap leaves the member empty, so the next call returns only commands that arrive after
    // this one. Fewer than count may come back if the time runs out.
    out.swap(mCommands);
    return out;
}

std::string PageBrowser::address() const {
    const char* uri = webkit_web_view_get_uri(mView);
    return uri ? uri : "";
}

void PageBrowser::clearCookies() {
    bool done = false;
    WebKitWebsiteDataManager* manager = webkit_web_view_get_website_data_manager(mView);
    // A time span of 0 covers cookies of any age. The wait matters, since a page loaded before the
    // removal has finished could still send them.
    webkit_website_data_manager_clear(
        manager, WEBKIT_WEBSITE_DATA_COOKIES, 0, nullptr,
        [](GObject* m, GAsyncResult* r, gpointer data) {
            webkit_website_data_manager_clear_finish(WEBKIT_WEBSITE_DATA_MANAGER(m), r, nullptr);
            *static_cast<bool*>(data) = true;
        },
        &done);
    loopUntil([&] { return done; }, 5000);
}

bool PageBrowser::screenshot(const std::string& path) {
    struct Shot {
        bool done = false;
        cairo_surface_t* surface = nullptr;
    } shot;
    webkit_web_view_get_snapshot(
        mView, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
        [](GObject* view, GAsyncResult* r, gpointer data) {
            Shot* s = static_cast<Shot*>(data);
            s->surface = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(view), r, nullptr);
            s->done = true;
        },
        &shot);
    loopUntil([&] { return shot.done; }, 10000);
    // The surface is null if the snapshot failed or did not arrive in time. Otherwise it belongs
    // to this method, which destroys it after writing, whether or not the file could be written.
    if (!shot.surface) return false;
    bool ok = cairo_surface_write_to_png(shot.surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(shot.surface);
    return ok;
}

}  // namespace pagetest
