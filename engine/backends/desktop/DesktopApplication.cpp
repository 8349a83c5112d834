/*
 * Carries out the application's requests through GIO, GTK and the host. An address has to pass
 * isOpenable before GIO launches a handler for it. Ending and layer order are forwarded to mHost,
 * which must outlive this object.
 */
#include "engine/backends/desktop/DesktopApplication.h"

#include <gio/gio.h>
#include <gtk/gtk.h>

#include <cctype>

#include "engine/backends/desktop/DesktopHost.h"
#include "engine/core/Log.h"

namespace engine {
namespace desktop {

bool DesktopApplication::isOpenable(const std::string& url) {
    static const char* const kSchemes[] = {"http://", "https://", "mailto:"};
    for (const char* scheme : kSchemes) {
        const std::string prefix = scheme;
        if (url.size() <= prefix.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < prefix.size() && same; ++i)
            same = std::tolower(static_cast<unsigned char>(url[i])) == prefix[i];
        if (!same) continue;
        // No control characters or spaces: the address goes to another program whole.
        for (unsigned char c : url)
            if (c <= ' ' || c == 0x7f) return false;
        return true;
    }
    return false;
}

bool DesktopApplication::openURL(const std::string& url) {
    if (!isOpenable(url)) {
        log("DesktopApplication: not opening %s (only http, https and mailto addresses)", url.c_str());
        return false;
    }
    // GIO sets this only on failure; the error then belongs to the caller, hence the free after
    // logging.
    GError* error = nullptr;
    const bool opened = g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error);
    if (!opened) {
        log("DesktopApplication: cannot open %s: %s", url.c_str(), error ? error->message : "no handler");
        if (error) g_error_free(error);
    }
    return opened;
}

void DesktopApplication::end() {
    mHost.end();
}

void DesktopApplication::setGameLayerInFront(bool gameInFront) {
    mHost.setGameLayerInFront(gameInFront);
}

bool DesktopApplication::copyText(const std::string& text) {
    GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
    if (!clipboard) return false;
    // The length counts bytes, not characters.
    gtk_clipboard_set_text(clipboard, text.c_str(), static_cast<gint>(text.size()));
    // Hands the text to a clipboard manager, where there is one, so that it outlives the game.
    gtk_clipboard_set_can_store(clipboard, nullptr, 0);
    gtk_clipboard_store(clipboard);
    return true;
}

}  // namespace desktop
}  // namespace engine
