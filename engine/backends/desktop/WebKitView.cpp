#include "engine/backends/desktop/WebKitView.h"

#include <cstring>
#include <sstream>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "engine/backends/desktop/DesktopHost.h"
#include "engine/core/Log.h"
#include "engine/scene/Director.h"

namespace engine {
namespace desktop {

namespace {

int engineErrorCode(const GError* error) {
    if (!error) return WebView::kErrorCannotConnect;
    if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED)) return WebView::kErrorCancelled;
    if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_UNKNOWN_PROTOCOL) ||
        g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_CANNOT_SHOW_URI) ||
        g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_CANNOT_SHOW_MIME_TYPE) ||
        g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_CANNOT_USE_RESTRICTED_PORT))
        return WebView::kErrorUnsupportedURL;
    return WebView::kErrorCannotConnect;
}

void scriptDone(GObject* source, GAsyncResult* result, gpointer) {
    GError* error = nullptr;
    JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
    if (value) g_object_unref(value);
    if (error) {
        // A script the page cannot run is the page's business; the game only learns of it here.
        log("WebKitView: script failed: %s", error->message);
        g_error_free(error);
    }
}

}  // namespace

struct WebKitSignals {
    static gboolean decidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                 gpointer self) {
        auto* view = static_cast<WebKitView*>(self);
        if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
        WebKitNavigationAction* action =
            webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        WebKitURIRequest* request = webkit_navigation_action_get_request(action);
        const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
        const std::string url = uri ? uri : "";
        if (const auto& observer = view->mHost.navigationObserver()) observer(url);
        const bool approved = !view->mApprovedURL.empty() && url == view->mApprovedURL;
        view->mApprovedURL.clear();
        if (!approved && !view->reportShouldStartLoading(url)) {
            webkit_policy_decision_ignore(decision);
            return TRUE;
        }
        if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
            // The game has no second window: a page's new window opens in its own view.
            webkit_policy_decision_ignore(decision);
            view->mApprovedURL = url;
            webkit_web_view_load_uri(view->mWeb, url.c_str());
            return TRUE;
        }
        webkit_policy_decision_use(decision);
        return TRUE;
    }

    static void loadChanged(WebKitWebView* web, WebKitLoadEvent event, gpointer self) {
        auto* view = static_cast<WebKitView*>(self);
        if (event == WEBKIT_LOAD_STARTED) {
            view->mLoadFailed = false;
            view->mLoadedTitle.clear();
        }
        if (event != WEBKIT_LOAD_FINISHED || view->mLoadFailed) return;
        // The finish is reported once the page's title is known, as the game reads it then.
        if (view->mTitleRead) {
            g_cancellable_cancel(view->mTitleRead);
            g_object_unref(view->mTitleRead);
        }
        view->mTitleRead = g_cancellable_new();
        webkit_web_view_evaluate_javascript(web, "document.title", -1, nullptr, nullptr, view->mTitleRead,
                                            titleRead, view);
    }

    static void titleRead(GObject* source, GAsyncResult* result, gpointer self) {
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
        if (error && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
            // The view is gone or a newer load finished: nothing to report for this one.
            g_error_free(error);
            if (value) g_object_unref(value);
            return;
        }
        auto* view = static_cast<WebKitView*>(self);
        if (value) {
            if (jsc_value_is_string(value)) {
                char* title = jsc_value_to_string(value);
                view->mLoadedTitle = title ? title : "";
                g_free(title);
            }
            g_object_unref(value);
        }
        if (error) g_error_free(error);
        const char* uri = webkit_web_view_get_uri(WEBKIT_WEB_VIEW(source));
        view->reportDidFinishLoading(uri ? uri : "");
    }

    static gboolean loadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer self) {
        auto* view = static_cast<WebKitView*>(self);
        view->mLoadFailed = true;
        // A load the before-load callback refused is no failure: the page simply stays.
        if (!g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE)) {
            view->reportDidFailLoading(uri ? uri : "", engineErrorCode(error));
        }
        // No error page of WebKit's own: the game decides what to show.
        return TRUE;
    }

    static void message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer self) {
        JSCValue* value = webkit_javascript_result_get_js_value(result);
        char* text = value ? jsc_value_to_string(value) : nullptr;
        auto* view = static_cast<WebKitView*>(self);
        view->reportJavaScriptCallback(text ? text : "");
        g_free(text);
    }

    static gboolean contextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer) {
        return TRUE;  // a phone page has no context menu
    }
};

std::unique_ptr<WebViewPlatform> WebKitView::create(WebView& view, DesktopHost& host) {
    return std::make_unique<WebKitView>(view, host);
}

WebKitView::WebKitView(WebView& view, DesktopHost& host) : WebViewPlatform(view), mHost(host) {
    WebKitSettings* settings = webkit_settings_new();
    webkit_settings_set_media_playback_requires_user_gesture(settings, FALSE);
    webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
    WebKitWebsitePolicies* policies = webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr);
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    mWeb = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "settings", settings, "website-policies", policies,
                                        "user-content-manager", content, nullptr));
    g_object_ref_sink(mWeb);
    g_object_unref(settings);
    g_object_unref(policies);
    g_signal_connect(content, "script-message-received::quilmora", G_CALLBACK(WebKitSignals::message), this);
    webkit_user_content_manager_register_script_message_handler(content, kMessageChannel);
    g_object_unref(content);  // the view holds it
    g_signal_connect(mWeb, "decide-policy", G_CALLBACK(WebKitSignals::decidePolicy), this);
    g_signal_connect(mWeb, "load-changed", G_CALLBACK(WebKitSignals::loadChanged), this);
    g_signal_connect(mWeb, "load-failed", G_CALLBACK(WebKitSignals::loadFailed), this);
    g_signal_connect(mWeb, "context-menu", G_CALLBACK(WebKitSignals::contextMenu), this);
    // A new view covers the visible screen until the game gives it a frame.
    const Director* director = Director::getInstance();
    mFrame = Rect(director->getVisibleOrigin(), director->getVisibleSize());
    mHost.placeWebView(GTK_WIDGET(mWeb), mFrame);
    gtk_widget_show(GTK_WIDGET(mWeb));
    mHost.restoreGameContext();
}

WebKitView::~WebKitView() {
    if (mTitleRead) {
        g_cancellable_cancel(mTitleRead);
        g_object_unref(mTitleRead);
    }
    WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(mWeb);
    g_signal_handlers_disconnect_by_data(content, this);
    webkit_user_content_manager_unregister_script_message_handler(content, kMessageChannel);
    g_signal_handlers_disconnect_by_data(mWeb, this);
    webkit_web_view_stop_loading(mWeb);
    if (DesktopHost::current() == &mHost) mHost.forgetWebView(GTK_WIDGET(mWeb));
    if (mHistoryStart) g_object_unref(mHistoryStart);
    g_object_unref(mWeb);
    if (DesktopHost::current() == &mHost) mHost.restoreGameContext();
}

void WebKitView::loadURL(const std::string& url) {
    webkit_web_view_load_uri(mWeb, url.c_str());
}

void WebKitView::evaluateJS(const std::string& script) {
    webkit_web_view_evaluate_javascript(mWeb, script.c_str(), gssize(script.size()), nullptr, nullptr, nullptr,
                                        scriptDone, nullptr);
}

void WebKitView::stopLoading() {
    webkit_web_view_stop_loading(mWeb);
}

bool WebKitView::canGoBack() const {
    if (!webkit_web_view_can_go_back(mWeb)) return false;
    if (!mHistoryStart) return true;
    WebKitBackForwardList* list = webkit_web_view_get_back_forward_list(mWeb);
    if (webkit_back_forward_list_get_current_item(list) == mHistoryStart) return false;
    // Going back is allowed while the page shown at the clearing is behind the current one; when
    // it is ahead (the page went back by itself) the history before it stays cleared. When it
    // has dropped out of the list, everything left was visited after it.
    GList* ahead = webkit_back_forward_list_get_forward_list(list);
    const bool startAhead = g_list_find(ahead, mHistoryStart) != nullptr;
    g_list_free(ahead);
    return !startAhead;
}

void WebKitView::goBack() {
    if (canGoBack()) webkit_web_view_go_back(mWeb);
}

void WebKitView::clearHistory() {
    // WebKit keeps its back-forward list; the view remembers where the history now starts.
    if (mHistoryStart) g_object_unref(mHistoryStart);
    mHistoryStart = webkit_back_forward_list_get_current_item(webkit_web_view_get_back_forward_list(mWeb));
    if (mHistoryStart) g_object_ref(mHistoryStart);
}

std::string WebKitView::getTitle() const {
    const char* title = webkit_web_view_get_title(mWeb);
    return title && *title ? title : mLoadedTitle;
}

std::string WebKitView::getURL() const {
    const char* uri = webkit_web_view_get_uri(mWeb);
    return uri ? uri : "";
}

std::string WebKitView::getUserAgent() const {
    const char* agent = webkit_settings_get_user_agent(webkit_web_view_get_settings(mWeb));
    return agent ? agent : "";
}

namespace {

bool isTokenChar(unsigned char c) {
    return c > 0x20 && c < 0x7f && !std::strchr("()<>@,;:\\\"/[]?={}", c);
}

// A word of a user agent that needs no wrapping: a product, "name" or "name/version".
bool isProduct(const std::string& word) {
    const size_t slash = word.find('/');
    auto allToken = [](const std::string& text) {
        if (text.empty()) return false;
        for (unsigned char c : text)
            if (!isTokenChar(c)) return false;
        return true;
    };
    if (slash == std::string::npos) return allToken(word);
    return allToken(word.substr(0, slash)) && allToken(word.substr(slash + 1));
}

bool isProductList(const std::string& text) {
    std::istringstream words(text);
    std::string word;
    while (words >> word)
        if (!isProduct(word)) return false;
    return true;
}

// The body of a comment holding text: control characters dropped, and parentheses quoted unless
// they pair up, so the comment ends where it should.
std::string commentBody(const std::string& text) {
    int depth = 0;
    bool balanced = true;
    for (char c : text) {
        if (c == '(') ++depth;
        if (c == ')' && --depth < 0) balanced = false;
    }
    balanced = balanced && depth == 0;
    std::string body;
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7f) continue;
        if (c == '\\' || (!balanced && (c == '(' || c == ')'))) body += '\\';
        body += static_cast<char>(c);
    }
    const size_t first = body.find_first_not_of(' ');
    return first == std::string::npos ? "" : body.substr(first);
}

}  // namespace

std::string WebKitView::agentWebKitTakes(const std::string& platformAgent, const std::string& userAgent) {
    // WebKit takes only a grammatical User-Agent (products and comments) and keeps its old one
    // otherwise. The game's suffix (" ::: quilmora(...)") is not one, so what follows the
    // platform's own agent travels as a comment: pages still find every word of it.
    const bool extendsPlatform = userAgent.compare(0, platformAgent.size(), platformAgent) == 0;
    const std::string added = extendsPlatform ? userAgent.substr(platformAgent.size()) : userAgent;
    if (isProductList(added)) return userAgent;
    return platformAgent + " (" + commentBody(added) + ")";
}

void WebKitView::setUserAgent(const std::string& userAgent) {
    WebKitSettings* settings = webkit_web_view_get_settings(mWeb);
    if (mPlatformAgent.empty()) {
        const char* agent = webkit_settings_get_user_agent(settings);
        mPlatformAgent = agent ? agent : "";
    }
    webkit_settings_set_user_agent(settings, agentWebKitTakes(mPlatformAgent, userAgent).c_str());
}

void WebKitView::setVisible(bool visible) {
    mVisible = visible;
    gtk_widget_set_visible(GTK_WIDGET(mWeb), visible);
    mHost.restoreGameContext();
}

bool WebKitView::isVisible() const {
    return mVisible;
}

void WebKitView::setFrame(const Rect& frame) {
    mFrame = frame;
    if (DesktopHost::current() == &mHost) {
        mHost.placeWebView(GTK_WIDGET(mWeb), frame);
        mHost.restoreGameContext();
    }
}

Rect WebKitView::getFrame() const {
    return mFrame;
}

}  // namespace desktop
}  // namespace engine
