// Which addresses the desktop hands to the system's default handler: web and mail only, whole.
#include <gtest/gtest.h>

#include "engine/backends/desktop/DesktopApplication.h"

using engine::desktop::DesktopApplication;

TEST(DesktopApplication, OnlyWebAndMailAddressesGoToTheSystem) {
    struct Case {
        const char* url;
        bool openable;
    };
    const Case cases[] = {
        {"https://example.com/help?a=1", true},
        {"HTTP://example.com/", true},
        {"mailto:support@example.com", true},
        {"file:///etc/passwd", false},          // a local file would open in whatever handles it
        {"javascript:alert(1)", false},
        {"market://details?id=quilmora", false},  // no store on the desktop
        {"native:open()", false},
        {"https://", false},
        {"https://example.com/a b", false},     // the handler would get two arguments' worth
        {"https://example.com/\nrm", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(DesktopApplication::isOpenable(c.url), c.openable) << c.url;
}
