// The desktop side of the platform bridges: device information from the system, the crash report
// file, and local notifications kept in the writable directory and shown when due.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/utsname.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "Classes/platform/NotificationManager.h"
#include "Classes/platform/SchemeHelper.h"
#include "Classes/platform/SmartBeatHelper.h"
#include "Classes/platform/SystemInfo.h"
#include "engine/core/FileUtils.h"
#include "engine/app/Application.h"
#include "engine/scene/Director.h"

namespace {

// A file that is missing or cannot be opened gives an empty string rather than an error, so a
// report that was never written shows up as failed searches in the test that reads it.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Gives each test its own writable directory and a notification state read from it. The managers
// under test are static and outlive a test, so whatever a test changes in them has to be put back
// here.
class WritableDir : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and the test name keep runs side by side, and tests within one run, from
        // sharing a directory.
        dir = std::filesystem::temp_directory_path() /
              ("qm_platform_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier run with the same process id may have left; a test that writes
        // into the directory itself creates it first.
        std::filesystem::remove_all(dir);
        engine::FileUtils::getInstance().setWritablePath(dir.string());
        // Must follow setWritablePath: reload takes the stored notification from the current
        // writable directory, and so also forgets one left in memory by the previous test.
        NotificationManager::reload();
    }
    void TearDown() override {
        // The presenters set by the tests capture locals by reference, and those are gone once the
        // test body returns.
        NotificationManager::setPresenter(nullptr);
        engine::FileUtils::getInstance().setWritablePath("");
        std::filesystem::remove_all(dir);
    }
    std::filesystem::path dir;
};

TEST(SystemInfoDesktop, VersionsCompareByNumberPerDottedPart) {
    struct Case {
        const char* newest;
        const char* current;
        bool updatable;
    } cases[] = {
        {"1.10.0", "1.9.3", true}, {"1.9.3", "1.10.0", false}, {"2.0", "1.99.99", true},
        {"1.0.0", "1.0.0", false}, {"1.0.1", "1.0", true},     {"1.0", "1.0.0", false},
        {"", "1.0.0", false},      {"1.x.2", "1.0.1", true},   {"abc", "", false},     {"1.2a", "1.1", true},
    };
    // Parts compare as numbers: 1.10.0 beats 1.9.3 because 10 > 9, although "10" sorts before "9"
    // as text. A missing part counts like 0, so 1.0 is not newer than 1.0.0 but 1.0.1 is newer
    // than 1.0. Text that is no number does not stop the comparison: 1.x.2 still beats 1.0.1 by
    // its last part.
    for (const Case& c : cases) EXPECT_EQ(SystemInfo::checkUpdatable(c.newest, c.current), c.updatable) << c.newest << " vs " << c.current;
}

TEST(SystemInfoDesktop, DeviceTextsComeFromTheSystemAndFitTheUserAgent) {
    utsname name{};
    ASSERT_EQ(uname(&name), 0);
    // rfind with position 0 can match only at the start, so this asks whether the text begins with
    // the system name and a space.
    EXPECT_EQ(SystemInfo::getOS().rfind(std::string(name.sysname) + " ", 0), 0u) << SystemInfo::getOS();
    EXPECT_FALSE(SystemInfo::getDevice().empty());
    EXPECT_EQ(SystemInfo::getDevice().find(';'), std::string::npos);
    EXPECT_EQ(SystemInfo::getAppVersion(), engine::Application::getInstance().getVersion());

    struct Case {
        std::string raw;
        std::string clean;
    } cases[] = {
        {"Pixel 7", "Pixel 7"},
        {"a;b(c)\nd", "a b c  d"},
        {std::string(63, 'x') + "\xE6\x9B\xB2", std::string(63, 'x')},  // a cut character is dropped
    };
    // Each separator or control character becomes one space, which is why ")\n" leaves two. In the
    // last case 63 bytes plus a three-byte character make 66; the length limit falls inside that
    // character, and keeping part of it would leave invalid UTF-8.
    for (const Case& c : cases) EXPECT_EQ(SystemInfo::clean(c.raw), c.clean);
}

TEST(SystemInfoDesktop, StorePagesOfThisAndOtherPackages) {
    // Another package's name goes into an address: anything but a package name is refused.
    const struct {
        const char* package;
        std::string address;
    } cases[] = {
        {"", SystemInfo::storePage()},
        {"com.google.android.gms", "https://play.google.com/store/apps/details?id=com.google.android.gms"},
        {"com.example&id=evil", ""},
        {"../../x", ""},
        {"a b", ""},
        {"pkg\n", ""},
    };
    // An empty package name stands for this program's own page. A refused name gives an empty
    // address; "com.example&id=evil", for instance, would otherwise add a second id parameter to
    // the query.
    for (const auto& c : cases) EXPECT_EQ(SystemInfo::storeAddressFor(c.package), c.address) << c.package;
}

TEST(SystemInfoDesktop, LocaleIsTakenFromTheEnvironmentInItsOrder) {
    struct Case {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        const char* location;
    } cases[] = {
        {"", "", "ja_JP.UTF-8", "ja_JP"},
        {"fr_FR.UTF-8@euro", "", "ja_JP.UTF-8", "fr_FR"},
        {"", "de_DE", "ja_JP.UTF-8", "de_DE"},
        {"", "", "C.UTF-8", "en_US"},
        {"", "", "", "en_US"},
    };
    // LC_ALL wins over LC_MESSAGES, which wins over LANG, and an empty value is passed over as if
    // unset. The encoding and modifier are cut off, so fr_FR.UTF-8@euro gives fr_FR, while C or
    // nothing at all falls back to en_US.
    for (const Case& c : cases) {
        setenv("LC_ALL", c.lcAll, 1);
        setenv("LC_MESSAGES", c.lcMessages, 1);
        setenv("LANG", c.lang, 1);
        EXPECT_EQ(SystemInfo::getLocation(), c.location) << c.lcAll << "|" << c.lcMessages << "|" << c.lang;
    }
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
}

TEST_F(WritableDir, ACrashWritesTheReportWithUserExtrasAndBreadcrumbs) {
    const std::string path = SmartBeatHelper::defaultReportPath();
    // The block runs in a child process, so the handler, user id and breadcrumbs never reach this
    // one; only the file does. KilledBySignal also requires that the child still dies of SIGSEGV
    // after the report is written, not by a normal exit.
    EXPECT_EXIT(
        {
            SmartBeatHelper::installCrashReport(path);
            SmartBeatHelper::setUserId("u-42");
            SmartBeatHelper::addExtraData("ddAbort", "bmNote.cpp:10");
            SmartBeatHelper::leaveBreadcrumb("TitleScene");
            SmartBeatHelper::leaveBreadcrumb("SelectScene");
            raise(SIGSEGV);
        },
        ::testing::KilledBySignal(SIGSEGV), "");
    const std::string report = readFile(path);
    EXPECT_NE(report.find("user: u-42\n"), std::string::npos) << report;
    EXPECT_NE(report.find("extra: ddAbort = bmNote.cpp:10\n"), std::string::npos) << report;
    // Searching for both lines as one string checks their order too, oldest first with nothing
    // between them.
    EXPECT_NE(report.find("breadcrumb: TitleScene\nbreadcrumb: SelectScene\n"), std::string::npos) << report;
}

TEST_F(WritableDir, BadRequestsAreDroppedAndKeepTheScheduledNotification) {
    NotificationManager::setNotification(
        R"({"method":"notification","time":2000000000,"params":{"type":"picture","title":"quilmoraをプレイ♪","text":"a\nb"}})");
    ASSERT_TRUE(NotificationManager::scheduled());
    // In turn: no text, cut-off JSON, an array instead of an object, an unknown method, no params,
    // and params that are not an object.
    for (const char* bad : {"", "{", "[]", R"({"method":"other","params":{}})", R"({"method":"notification"})",
                            R"({"method":"notification","params":"x"})"}) {
        NotificationManager::setNotification(bad);
        // ASSERT stops the test here, since the next line dereferences the result.
        ASSERT_TRUE(NotificationManager::scheduled()) << bad;
        EXPECT_EQ(NotificationManager::scheduled()->title, "quilmoraをプレイ♪") << bad;
    }
}

TEST_F(WritableDir, AScheduledNotificationIsShownOnceWhenDueEvenAfterARestart) {
    std::vector<NotificationManager::Notice> shown;
    NotificationManager::setPresenter([&](const NotificationManager::Notice& n) { shown.push_back(n); });
    NotificationManager::setNotification(
        R"({"method":"notification","time":1000,"params":{"type":"normal","title":"old","text":"x"}})");
    // A later request replaces the earlier one (each boot moves the reminder).
    NotificationManager::setNotification(
        R"({"method":"notification","time":5000,"params":{"type":"big","ticker":"t","title":"曲","text":"line1\nline2","summary":"s"}})");

    // The program ends; the next run finds it in the writable directory.
    NotificationManager::reload();
    // One second early shows nothing. It also proves the replacement: the first request, due at
    // 1000, would have been shown by now. The due time itself, 5000, already counts as due.
    EXPECT_FALSE(NotificationManager::showDue(4999));
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(NotificationManager::showDue(5000));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "曲");
    EXPECT_EQ(shown[0].text, "line1\nline2");
    EXPECT_EQ(shown[0].summary, "s");
    // Showing removes the notification from memory; the reload and second try below check that the
    // stored copy went with it.
    EXPECT_FALSE(NotificationManager::showDue(9999));
    NotificationManager::reload();
    EXPECT_FALSE(NotificationManager::showDue(9999));
    EXPECT_EQ(shown.size(), 1u);
}

TEST_F(WritableDir, NoTimeMeansAtOnceAndRemovalCancels) {
    int shown = 0;
    NotificationManager::setPresenter([&](const NotificationManager::Notice&) { ++shown; });
    NotificationManager::setNotification(R"({"method":"notification","params":{"type":"normal","title":"now"}})");
    // The extra second puts the asked time past the moment of the request, even if the clock ticks
    // between the two calls.
    EXPECT_TRUE(NotificationManager::showDue(static_cast<long long>(std::time(nullptr)) + 1));
    EXPECT_EQ(shown, 1);

    NotificationManager::setNotification(R"({"method":"notification","time":100,"params":{"title":"x"}})");
    NotificationManager::removeNotification();
    // Without the reload only the copy in memory would be tested. The time asked next is far past
    // 100, so a surviving notification would be shown.
    NotificationManager::reload();
    EXPECT_FALSE(NotificationManager::showDue(1000000));
    EXPECT_FALSE(std::filesystem::exists(NotificationManager::storePath()));
    EXPECT_EQ(shown, 1);
}

TEST_F(WritableDir, AnUnreadableStoredNotificationIsDropped) {
    std::filesystem::create_directories(dir);
    // The temporary stream closes at the end of this statement, so the cut-off JSON is on disk
    // before reload reads it.
    std::ofstream(NotificationManager::storePath()) << "{\"method\":\"notif";
    NotificationManager::reload();
    EXPECT_FALSE(NotificationManager::scheduled());
    // The LL suffix is needed because shifting a plain 32-bit int by 40 is undefined; the result
    // is later than any realistic due time.
    EXPECT_FALSE(NotificationManager::showDue(1LL << 40));
}

}  // namespace

namespace {

TEST(SchemeHelperDesktop, ADeepLinkRunsOnAScreenThatTakesItAndWaitsElsewhere) {
    int runs = 0;
    bool takes = false;
    // Both hooks are static and capture locals by reference, so they are replaced at the end of
    // the test.
    SchemeHelper::sScreenTakesScheme = [&] { return takes; };
    SchemeHelper::sRunScheme = [&] { ++runs; };

    EXPECT_EQ(SchemeHelper::popScheme().dump(), "{}");
    SchemeHelper::setScheme(R"({"chart_id":"曲42"})");
    EXPECT_EQ(runs, 0);  // the title screen: it waits
    // Text that is not JSON is dropped and leaves the waiting link.
    SchemeHelper::setScheme("{\"chart_id\":");
    SchemeHelper::setScheme("");
    // Popping hands over the link and clears it, so a second pop gives the empty object again.
    EXPECT_EQ(SchemeHelper::popScheme()["chart_id"].string_value(), "曲42");
    EXPECT_FALSE(SchemeHelper::hasScheme());
    EXPECT_EQ(SchemeHelper::popScheme().dump(), "{}");

    takes = true;  // a select screen: it runs at once, and the runner finds it pending
    // The runner pops the link itself, which works only if setScheme stores it before calling the
    // hook; the other way round it would find an empty object.
    SchemeHelper::sRunScheme = [&] {
        ++runs;
        EXPECT_EQ(SchemeHelper::popScheme()["chart_id"].string_value(), "7");
    };
    SchemeHelper::setScheme(R"({"chart_id":"7"})");
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(SchemeHelper::hasScheme());

    SchemeHelper::sScreenTakesScheme = [] { return false; };
    SchemeHelper::sRunScheme = [] {};
}

}  // namespace

namespace {

// A "quilmora://" link comes from any web page or program: only the shared-chart form passes.
TEST(SchemeHelperDesktop, OnlyAChartLinkOfTheOneFormBecomesAPendingLink) {
    struct Case {
        const char* url;
        const char* yid;  // nullptr: refused
    };
    const std::string longId(65, 'a');
    const std::string tooLong = "quilmora://open/?method=openVazade&yid=" + std::string(300, 'a');
    const std::string longest = "quilmora://open/?method=openVazade&yid=" + std::string(64, 'Z');
    // The ids of 64 and 65 characters sit on either side of the length limit. The expected value
    // for the longest link points at its last 64 characters, which are the id, and the strings
    // above must outlive this array because it holds their pointers.
    const Case cases[] = {
        {"quilmora://open/?method=openVazade&yid=b2ac83dfa2b508db", "b2ac83dfa2b508db"},
        {"quilmora://open?yid=a-b_9&method=openVazade", "a-b_9"},
        {longest.c_str(), longest.c_str() + longest.size() - 64},
        {"quilmora://open/?method=openVazade", nullptr},                       // no chart
        {"quilmora://open/?method=openVazade&yid=", nullptr},                  // empty chart id
        {"quilmora://open/?method=openEdit&yid=42", nullptr},                  // another method
        {"quilmora://open/?method=openVazade&yid=42&yid=43", nullptr},         // given twice
        {"quilmora://open/?method=openVazade&yid=42&url=http://x/", nullptr},  // an unknown key
        {"quilmora://open/?method=openVazade&yid=42%2F..", nullptr},           // escapes
        {"quilmora://open/?method=openVazade&yid=../etc", nullptr},
        {"quilmora://open/?method=openVazade&yid=42\n", nullptr},              // control characters
        {"quilmora://open/?method=openVazade&yid=曲42", nullptr},              // outside ASCII
        {"quilmora://evil/?method=openVazade&yid=42", nullptr},
        {"quilmora://openx?method=openVazade&yid=42", nullptr},
        {"quilmora://open//?method=openVazade&yid=42", nullptr},
        {"QUILMORA://open/?method=openVazade&yid=42", nullptr},
        {"https://quilmora.example/?method=openVazade&yid=42", nullptr},
        {"quilmora://open/", nullptr},
        {"", nullptr},
        {tooLong.c_str(), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        Json scheme;
        std::string error;
        const bool ok = SchemeHelper::parseLink(c.url, scheme, error);
        EXPECT_EQ(ok, c.yid != nullptr) << error;
        if (ok) {
            // Comparing the whole dumped object shows that nothing but method and yid gets
            // through, and that their order in the link does not matter.
            EXPECT_EQ(scheme.dump(), Json(Json::object{{"method", Json("openVazade")}, {"yid", Json(c.yid)}}).dump());
        } else {
            EXPECT_FALSE(error.empty());
            // The reason stays on one line even when the refused link itself contains a line
            // break.
            EXPECT_EQ(error.find('\n'), std::string::npos);
        }
    }
    EXPECT_FALSE(SchemeHelper::isChartId(longId));
}

}  // namespace
