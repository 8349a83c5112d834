#include "engine/backends/desktop/DesktopNotifier.h"

#include <gio/gio.h>

#include <cstdlib>

#include "engine/core/Log.h"

namespace engine {
namespace desktop {

namespace {

// The session bus, or nullptr. Without an address GLib would try X11 autolaunching, which can
// start a stray bus daemon; a desktop session always sets the address or the runtime socket.
GDBusConnection* sessionBus() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (!address || !*address) {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        if (!runtime || !*runtime) return nullptr;
        const std::string socket = std::string(runtime) + "/bus";
        if (!g_file_test(socket.c_str(), G_FILE_TEST_EXISTS)) return nullptr;
    }
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus) {
        log("DesktopNotifier: no session bus: %s", error ? error->message : "unknown error");
        if (error) g_error_free(error);
    }
    return bus;
}

void onNotified(GObject* source, GAsyncResult* result, gpointer) {
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
    if (reply) {
        g_variant_unref(reply);
    } else {
        log("DesktopNotifier: the notification service refused: %s", error ? error->message : "unknown error");
        if (error) g_error_free(error);
    }
}

}  // namespace

std::string DesktopNotifier::plainText(const std::string& text, bool escapeMarkup) {
    gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
    std::string out;
    for (const char* p = valid; *p; ++p) {
        switch (*p) {
            case '&': out += escapeMarkup ? "&amp;" : "&"; break;
            case '<': out += escapeMarkup ? "&lt;" : "<"; break;
            case '>': out += escapeMarkup ? "&gt;" : ">"; break;
            default: out += *p;
        }
    }
    g_free(valid);
    return out;
}

bool DesktopNotifier::notify(const std::string& app, const std::string& title, const std::string& body) {
    GDBusConnection* bus = sessionBus();
    if (!bus) return false;
    // Notify(app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout). The
    // summary is plain text by the protocol; the body may be read as markup.
    GVariantBuilder actions;
    g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
    GVariantBuilder hints;
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    GVariant* args = g_variant_new("(susssasa{sv}i)", plainText(app, false).c_str(), 0u, "",
                                   plainText(title, false).c_str(), plainText(body, true).c_str(), &actions,
                                   &hints, -1);
    g_dbus_connection_call(bus, "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                           "org.freedesktop.Notifications", "Notify", args, G_VARIANT_TYPE("(u)"),
                           G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, onNotified, nullptr);
    g_object_unref(bus);
    return true;
}

}  // namespace desktop
}  // namespace engine
