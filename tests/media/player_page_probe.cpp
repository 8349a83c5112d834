// Loads the player page in a real WebKitGTK web view and drives it as the game's video bridge
// does, printing every native: report the page sends and every call sent to it, one per line:
//   <ms since start> <epoch s> < <address>     a report (its navigation cancelled, as the game does)
//   <ms since start> <epoch s> > <script>      a call
//   <ms since start> <epoch s> ! <text>        the end of the run (done or timeout) or a failed load
// The run: wait for "youtubePlay", answer it as the game does (mute, volume, playVideo), let it
// play for a second, seek to SEEK seconds, unmute, pause at 2 s, play again at 2.6 s, stop, destroy.
// With PNG, a snapshot of the page 0.8 s after the start of play is written there.
//   player-page-probe URL [SEEK [PNG]]
// The quick run loads each page in turn, answers its "youtubePlay" and goes on to the next once
// the page has reported a position of at least 0.3 s (or an error):
//   player-page-probe --quick URL...
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {
gint64 sStart = 0;
WebKitWebView* sView = nullptr;
double sSeek = 10.0;
const char* sSnapshot = nullptr;
bool sAnswered = false;
// The quick run: the pages still to load.
std::vector<std::string> sQuickPages;
size_t sQuickNext = 0;

double elapsedMs() {
    return double(g_get_monotonic_time() - sStart) / 1000.0;
}

void line(char kind, const std::string& text) {
    std::printf("%.3f %.3f %c %s\n", elapsedMs(), double(g_get_real_time()) / 1e6, kind, text.c_str());
    std::fflush(stdout);
}

void call(const std::string& script) {
    line('>', script);
    webkit_web_view_evaluate_javascript(sView, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
}

struct Step {
    guint afterMs;
    const char* script;
};

void onSnapshot(GObject* view, GAsyncResult* result, gpointer) {
    GError* error = nullptr;
    cairo_surface_t* surface = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(view), result, &error);
    if (surface) {
        line('!', cairo_surface_write_to_png(surface, sSnapshot) == CAIRO_STATUS_SUCCESS ? "snapshot" : "snapshot failed");
        cairo_surface_destroy(surface);
    } else {
        line('!', std::string("snapshot failed: ") + (error ? error->message : ""));
        g_clear_error(&error);
    }
}

gboolean runStep(gpointer data) {
    const char* script = static_cast<const char*>(data);
    if (std::strcmp(script, "snapshot") == 0) {
        if (sSnapshot)
            webkit_web_view_get_snapshot(sView, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
                                         onSnapshot, nullptr);
    } else if (std::strcmp(script, "seek") == 0) {
        char text[64];
        std::snprintf(text, sizeof(text), "player.seekTo( %lf, true );", sSeek);
        call(text);
    } else if (std::strcmp(script, "end") == 0) {
        line('!', "done");
        gtk_main_quit();
    } else {
        call(script);
    }
    return G_SOURCE_REMOVE;
}

gboolean loadNextQuickPage(gpointer) {
    if (sQuickNext >= sQuickPages.size()) {
        line('!', "done");
        gtk_main_quit();
        return G_SOURCE_REMOVE;
    }
    sAnswered = false;
    line('!', "load " + sQuickPages[sQuickNext]);
    webkit_web_view_load_uri(sView, sQuickPages[sQuickNext++].c_str());
    return G_SOURCE_REMOVE;
}

void answerPlay() {
    if (sAnswered) return;
    sAnswered = true;
    // What the game's bridge sends for "youtubePlay": mute, then play at full volume.
    call("player.mute();");
    call("player.setVolume( 100 );");
    call("player.playVideo();");
    if (!sQuickPages.empty()) return;
    static const Step steps[] = {{800, "snapshot"},
                                 {1000, "seek"},
                                 {1100, "player.unMute();"},
                                 {2000, "player.pauseVideo();"},
                                 {2600, "player.playVideo();"},
                                 {3200, "player.stopVideo();"},
                                 {3400, "player.destroy();"},
                                 {3700, "end"}};
    for (const Step& s : steps) g_timeout_add(s.afterMs, runStep, const_cast<char*>(s.script));
}

gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (!uri || std::strncmp(uri, "native:", 7) != 0) return FALSE;
    line('<', uri);
    webkit_policy_decision_ignore(decision);
    if (std::strstr(uri, "youtubePlay")) answerPlay();
    double position = 0;
    const bool moved = std::sscanf(uri, "native:status(%lf", &position) == 1 && position >= 0.3;
    if (!sQuickPages.empty()) {
        if (sAnswered && (moved || std::strstr(uri, "error("))) {
            sAnswered = false;
            call("player.destroy();");
            g_idle_add(loadNextQuickPage, nullptr);
        }
    } else if (std::strstr(uri, "error(")) {
        // The error page is looked at too when a snapshot is asked for.
        g_timeout_add(300, runStep, const_cast<char*>("snapshot"));
        g_timeout_add(600, runStep, const_cast<char*>("end"));
    }
    return TRUE;
}

gboolean onLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer) {
    line('!', std::string("load failed ") + (uri ? uri : "") + ": " + (error ? error->message : ""));
    gtk_main_quit();
    return FALSE;
}

gboolean onTimeout(gpointer) {
    line('!', "timeout");
    gtk_main_quit();
    return G_SOURCE_REMOVE;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: player-page-probe URL [SEEK [PNG]] | --quick URL...\n");
        return 2;
    }
    const bool quick = std::strcmp(argv[1], "--quick") == 0;
    if (quick) sQuickPages.assign(argv + 2, argv + argc);
    if (!quick && argc > 2) sSeek = std::atof(argv[2]);
    if (!quick && argc > 3) sSnapshot = argv[3];
    gtk_init(&argc, &argv);
    sStart = g_get_monotonic_time();
    WebKitWebsitePolicies* policies = webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr);
    sView = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "website-policies", policies, nullptr));
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 540, 960);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(sView));
    g_signal_connect(sView, "decide-policy", G_CALLBACK(onDecidePolicy), nullptr);
    g_signal_connect(sView, "load-failed", G_CALLBACK(onLoadFailed), nullptr);
    gtk_widget_show_all(window);
    if (quick) {
        loadNextQuickPage(nullptr);
    } else {
        webkit_web_view_load_uri(sView, argv[1]);
    }
    // Only a bound for a page that never answers: a run ends as soon as its last page is done. A web
    // process starting and decoding on a loaded two-core machine takes several seconds a page.
    g_timeout_add(quick ? 20000 * guint(sQuickPages.size()) : 40000, onTimeout, nullptr);
    gtk_main();
    return 0;
}
