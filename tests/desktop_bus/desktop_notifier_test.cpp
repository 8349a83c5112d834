// The desktop notifier against a notification service on a private session bus: what the service
// receives, and texts that would break the message or be read as markup.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/backends/desktop/DesktopNotifier.h"

using engine::desktop::DesktopNotifier;

namespace {

const char* const kInterface =
    "<node><interface name='org.freedesktop.Notifications'>"
    "<method name='Notify'><arg type='s' direction='in'/><arg type='u' direction='in'/>"
    "<arg type='s' direction='in'/><arg type='s' direction='in'/><arg type='s' direction='in'/>"
    "<arg type='as' direction='in'/><arg type='a{sv}' direction='in'/><arg type='i' direction='in'/>"
    "<arg type='u' direction='out'/></method></interface></node>";

struct Received {
    std::string app, summary, body;
    int timeout = 0;
};

// A notification service of the test's own on its own connection to the bus, as a desktop's
// would be: it keeps what each Notify call brought.
class NotificationService {
  public:
    NotificationService() {
        const char* address = g_getenv("DBUS_SESSION_BUS_ADDRESS");
        if (!address) return;
        GError* error = nullptr;
        mConnection = g_dbus_connection_new_for_address_sync(
            address,
            GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                 G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &error);
        if (!mConnection) {
            g_error_free(error);
            return;
        }
        mInfo = g_dbus_node_info_new_for_xml(kInterface, nullptr);
        static const GDBusInterfaceVTable vtable = {&NotificationService::onCall, nullptr, nullptr, {}};
        mObject = g_dbus_connection_register_object(mConnection, "/org/freedesktop/Notifications",
                                                    mInfo->interfaces[0], &vtable, this, nullptr, nullptr);
        GVariant* reply = g_dbus_connection_call_sync(
            mConnection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
            g_variant_new("(su)", "org.freedesktop.Notifications", 0u), G_VARIANT_TYPE("(u)"),
            G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
        if (reply) {
            guint32 result = 0;
            g_variant_get(reply, "(u)", &result);
            mOwned = result == 1;  // primary owner
            g_variant_unref(reply);
        }
    }
    ~NotificationService() {
        if (mObject) g_dbus_connection_unregister_object(mConnection, mObject);
        if (mInfo) g_dbus_node_info_unref(mInfo);
        if (mConnection) {
            g_dbus_connection_close_sync(mConnection, nullptr, nullptr);
            g_object_unref(mConnection);
        }
    }
    bool ready() const { return mOwned; }

    // Runs the main context until `count` notifications arrived or five seconds passed.
    const std::vector<Received>& waitFor(std::size_t count) {
        const gint64 until = g_get_monotonic_time() + 5 * G_USEC_PER_SEC;
        while (received.size() < count && g_get_monotonic_time() < until)
            if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(1000);
        return received;
    }

    std::vector<Received> received;

  private:
    static void onCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                       GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self) {
        if (std::string(method) != "Notify") return;
        const gchar *app = nullptr, *icon = nullptr, *summary = nullptr, *body = nullptr;
        guint32 replaces = 0;
        gint32 timeout = 0;
        GVariantIter *actions = nullptr, *hints = nullptr;
        g_variant_get(parameters, "(&su&s&s&sasa{sv}i)", &app, &replaces, &icon, &summary, &body, &actions, &hints,
                      &timeout);
        static_cast<NotificationService*>(self)->received.push_back({app, summary, body, timeout});
        g_variant_iter_free(actions);
        g_variant_iter_free(hints);
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", 7u));
    }

    GDBusConnection* mConnection = nullptr;
    GDBusNodeInfo* mInfo = nullptr;
    guint mObject = 0;
    bool mOwned = false;
};

}  // namespace

TEST(DesktopNotifier, ServiceReceivesTheNotificationAsSent) {
    NotificationService service;
    ASSERT_TRUE(service.ready()) << "run under dbus-run-session";
    ASSERT_TRUE(DesktopNotifier::notify("quilmora", "今日の譜面", "New charts are waiting"));
    const auto& got = service.waitFor(1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].app, "quilmora");
    EXPECT_EQ(got[0].summary, "今日の譜面");
    EXPECT_EQ(got[0].body, "New charts are waiting");
    EXPECT_EQ(got[0].timeout, -1);  // the service's own default
}

TEST(DesktopNotifier, TextsThatWouldBreakTheMessageOrReadAsMarkup) {
    // A string that is not UTF-8 aborts the message builder; markup in the body would be drawn as
    // formatting (or hide the text) by services that read it.
    struct Case {
        std::string title, body, wantSummary, wantBody;
    } cases[] = {
        {"Rock & Roll <3", "<b>bold</b> & co", "Rock & Roll <3", "&lt;b&gt;bold&lt;/b&gt; &amp; co"},
        {"bad \xff\xfe bytes", "cut \xe3\x81", "bad \xEF\xBF\xBD\xEF\xBF\xBD bytes", "cut \xEF\xBF\xBD\xEF\xBF\xBD"},
        {"", "", "", ""},
    };
    NotificationService service;
    ASSERT_TRUE(service.ready());
    for (const Case& c : cases) ASSERT_TRUE(DesktopNotifier::notify("quilmora", c.title, c.body));
    const auto& got = service.waitFor(std::size(cases));
    ASSERT_EQ(got.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(got[i].summary, cases[i].wantSummary) << i;
        EXPECT_EQ(got[i].body, cases[i].wantBody) << i;
    }
}

TEST(DesktopNotifier, NoServiceOnTheBusIsNotACrash) {
    // Nobody owns the name: the call goes out, the bus answers with an error, which is logged.
    ASSERT_TRUE(DesktopNotifier::notify("quilmora", "title", "text"));
    const gint64 until = g_get_monotonic_time() + G_USEC_PER_SEC / 2;
    while (g_get_monotonic_time() < until)
        if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(1000);
}
