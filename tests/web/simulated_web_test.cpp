/*
 * Drives the simulated web backend through WebView with a hand-set clock and checks which
 * callbacks the game gets, in which order and on which frame. A test registers scripted pages
 * under address prefixes, makes a view with a recorder attached, calls the view and then runs
 * frames; the work of a load is delivered during a frame, not inside the loadURL() call. Event
 * texts start with their frame number, so an expected list pins order and time together. The web
 * is a singleton shared by the tests, so pages and views have to be cleared between them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/backends/headless/SimulatedWeb.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/web/WebView.h"

using namespace engine;
using engine::headless::SimulatedPage;
using engine::headless::SimulatedPageContext;
using engine::headless::SimulatedWeb;

namespace {

constexpr double kFrame = 1.0 / 60.0;

// What the pages of a test saw, shared by every page a factory makes.
struct PageLog {
    std::vector<std::string> loads;
    std::vector<std::string> scripts;
};

// A page that records its load and scripts and answers the scripts it is told to.
class ScriptedPage : public SimulatedPage {
  public:
    // One scripted navigation, with its delay in seconds. In the onLoad list the script field is
    // not looked at and may stay empty; in the answers list it must equal the whole script text.
    struct Answer {
        std::string script;
        std::string navigateTo;
        double delay;
    };
    ScriptedPage(PageLog* log, std::string title, std::vector<Answer> onLoad, std::vector<Answer> answers,
                 double loadTime)
        : mLog(log),
          mTitle(std::move(title)),
          mOnLoad(std::move(onLoad)),
          mAnswers(std::move(answers)),
          mLoadTime(loadTime) {}

    // The navigation delays count from this call, so 0.25 s comes due 15 frames after the frame
    // that loaded the page. The load time decides when the finished report is due; it does not
    // hold the navigations back.
    void onLoad(SimulatedPageContext& page, const std::string& url) override {
        mLog->loads.push_back(url);
        page.setTitle(mTitle);
        page.setLoadTime(mLoadTime);
        for (const Answer& a : mOnLoad) page.navigate(a.navigateTo, a.delay);
    }
    void onScript(SimulatedPageContext& page, const std::string& script) override {
        mLog->scripts.push_back(script);
        // The loop has no early exit, so two entries with the same script both navigate, in list
        // order. A script without an entry is recorded and stays unanswered.
        for (const Answer& a : mAnswers) {
            if (a.script == script) page.navigate(a.navigateTo, a.delay);
        }
    }

  private:
    // Not owned. The log belongs to the fixture, which releases its views in TearDown before its
    // own members go.
    PageLog* mLog;
    std::string mTitle;
    std::vector<Answer> mOnLoad;
    std::vector<Answer> mAnswers;
    double mLoadTime;
};

// Everything the view told the game, in order, with the frame it arrived on.
struct Recorder {
    std::vector<std::string> events;
    // Raised before the work of a frame is delivered, so the first stamp is 1.
    int frame = 0;
    // Addresses starting with one of these are refused.
    std::vector<std::string> refused{"native:"};

    // The callbacks keep the address of this recorder, so it must not move while a view can still
    // call back. Assigning a fresh Recorder to it keeps that address. Several views may share one
    // recorder; their events then mix in one list.
    void attach(WebView* view) {
        view->setOnShouldStartLoading([this](WebView*, const std::string& url) {
            bool refuse = false;
            // With position 0, rfind can match at the very start alone, which makes this a
            // starts-with test: "native:play()" is refused, an address holding "native:" further
            // in is approved.
            for (const auto& prefix : refused) refuse = refuse || url.rfind(prefix, 0) == 0;
            events.push_back(at() + (refuse ? "refused " : "approved ") + url);
            return !refuse;
        });
        view->setOnDidFinishLoading(
            [this](WebView*, const std::string& url) { events.push_back(at() + "finished " + url); });
        view->setOnDidFailLoading([this](WebView*, const std::string& url, int code) {
            events.push_back(at() + "failed " + url + " " + std::to_string(code));
        });
        view->setOnJSCallback(
            [this](WebView*, const std::string& message) { events.push_back(at() + "message " + message); });
    }
    std::string at() const { return std::to_string(frame) + ": "; }
};

class SimulatedWebTest : public ::testing::Test {
  protected:
    // Pages registered by an earlier test would still be in the singleton, so they are removed
    // before this test adds its own.
    void SetUp() override {
        web.clearPages();
        web.install();
    }
    void TearDown() override {
        // The views go first, while the web, the clock and the recorder they work with still
        // exist. The drain drops the references that create() left in the pool; without it the
        // views would outlive this call.
        views.clear();
        AutoreleasePool::current().drain();
        WebView::setFactory(nullptr);
        web.clearPages();
    }

    // The factory runs later than this call, so it captures the title and both lists by value. The
    // page log is reached through the fixture pointer that [=] captures as well.
    void addPage(const std::string& prefix, std::string title = "",
                 std::vector<ScriptedPage::Answer> onLoad = {},
                 std::vector<ScriptedPage::Answer> answers = {}, double loadTime = 0.0) {
        web.registerPage(
            prefix, [=] { return std::make_unique<ScriptedPage>(&pages, title, onLoad, answers, loadTime); });
    }
    // The returned pointer is borrowed: the reference in views keeps the view alive until that
    // list is cleared.
    WebView* newView() {
        views.emplace_back(WebView::create());
        recorder.attach(views.back().get());
        return views.back().get();
    }
    // One headless frame: the clock moves on, then the page work that is due is delivered.
    void frames(int count) {
        // Time is computed from the frame number instead of being summed up, so rounding errors do
        // not pile up: frame 30 is 30 * 1/60 = 0.5 s. The number goes up before update(), so a
        // callback is stamped with the frame that delivers it.
        for (int i = 0; i < count; ++i) {
            ++recorder.frame;
            clock.setNow(recorder.frame * kFrame);
            web.update();
        }
    }

    ManualClock clock;
    // Declared after the clock it refers to, so it is built later and undone earlier.
    ScopedClock scopedClock{clock};
    SimulatedWeb& web = SimulatedWeb::getInstance();
    PageLog pages;
    Recorder recorder;
    std::vector<RefPtr<WebView>> views;
};

// Stands outside the fixture, whose SetUp would install the backend this case has to do without.
TEST(WebViewBackend, CreateWithoutBackendLogsUnsupported) {
    WebView::setFactory(nullptr);
    LogCapture log;
    EXPECT_EQ(WebView::create(), nullptr);
    EXPECT_TRUE(log.contains("unsupported"));
}

// The load is put to the game on frame 1 and finishes on frame 2; the script run after that is
// answered on frame 3. The native: address passes the same question as a load, and refusing it
// leaves URL and title alone.
TEST_F(SimulatedWebTest, PageGetsItsLoadAndAnswersScriptThroughBeforeLoad) {
    addPage("http://svc/", "service");
    // Both prefixes match the address loaded below; the title "player" at the end shows that the
    // more specific page was taken.
    addPage("http://svc/youtube/", "player", {}, {{"player.playVideo();", "native:play()", 0.0}});
    WebView* view = newView();

    view->loadURL("http://svc/youtube/open_game_background?uid=u1&yt_vid=abc");
    EXPECT_TRUE(recorder.events.empty()) << "page work waits for the frame";
    frames(2);
    view->evaluateJS("player.playVideo();");
    frames(1);

    EXPECT_EQ(pages.loads,
              std::vector<std::string>{"http://svc/youtube/open_game_background?uid=u1&yt_vid=abc"});
    EXPECT_EQ(pages.scripts, std::vector<std::string>{"player.playVideo();"});
    EXPECT_EQ(web.evaluatedScripts(view), std::vector<std::string>{"player.playVideo();"});
    EXPECT_EQ(recorder.events, (std::vector<std::string>{
                                   "1: approved http://svc/youtube/open_game_background?uid=u1&yt_vid=abc",
                                   "2: finished http://svc/youtube/open_game_background?uid=u1&yt_vid=abc",
                                   "3: refused native:play()",
                               }));
    EXPECT_EQ(view->getTitle(), "player");
    EXPECT_EQ(view->getURL(), "http://svc/youtube/open_game_background?uid=u1&yt_vid=abc");
}

TEST_F(SimulatedWebTest, RefusedLoadKeepsThePageAndApprovedOnesReplaceIt) {
    addPage("http://svc/a", "A",
            {{"", "native:%7B%22command%22%3A%5B%5D%7D", 0.0}, {"", "http://svc/refused", 0.0}},
            {{"go", "http://svc/b", 0.0}});
    addPage("http://svc/b", "B");
    addPage("http://svc/refused", "never");
    // The refused web address has a page registered, so its absence from pages.loads comes from
    // the game's answer and not from a missing page.
    recorder.refused = {"native:", "http://svc/refused"};
    WebView* view = newView();

    view->loadURL("http://svc/a");
    frames(3);
    EXPECT_EQ(view->getURL(), "http://svc/a");
    EXPECT_EQ(view->getTitle(), "A");
    // Refused navigations leave no history entry behind.
    EXPECT_FALSE(view->canGoBack());
    EXPECT_EQ(pages.loads, std::vector<std::string>{"http://svc/a"});

    // The page's own navigation to an approved web address loads that page.
    view->evaluateJS("go");
    frames(2);
    EXPECT_EQ(view->getURL(), "http://svc/b");
    EXPECT_EQ(view->getTitle(), "B");
    EXPECT_TRUE(view->canGoBack());

    // An approved address no page can show fails and leaves the page as it was.
    recorder.refused.clear();
    recorder.events.clear();
    view->loadURL("native:%7B%7D");
    frames(2);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{
                                   "6: approved native:%7B%7D",
                                   "7: failed native:%7B%7D " + std::to_string(WebView::kErrorUnsupportedURL),
                               }));
    EXPECT_EQ(view->getURL(), "http://svc/b");
}

TEST_F(SimulatedWebTest, TimedReportsArriveOnTheFrameTheirTimeSays) {
    // Loaded on frame 1 (t = 1/60); each report is due that long after the load.
    struct Case {
        double delay;
        int frame;
    };
    // The load happens at 1/60 s, so 0.25 s later is 16/60 s, frame 16. A delay of 0 still waits
    // for the next frame, 2. The last case falls between frames, at 31.5/60 s, and arrives on the
    // first frame after it, 32.
    const std::vector<Case> cases{{0.0, 2}, {0.25, 16}, {0.5, 31}, {1.0, 61}, {0.5 + 0.5 * kFrame, 32}};
    std::vector<ScriptedPage::Answer> reports;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        reports.push_back({"", "native:status(" + std::to_string(i) + ")", cases[i].delay});
    }
    // The load time equals the delay of report 2, which makes the tie checked at the end.
    addPage("http://svc/player", "", reports, {}, 0.5);

    // Starts again from frame 0 and time 0 with a new view. The view of an earlier run stays in
    // views, but its last report came on frame 61 and 70 frames were run, so it adds nothing to
    // the next recording.
    auto run = [&] {
        recorder = Recorder();
        clock.setNow(0.0);
        WebView* view = newView();
        view->loadURL("http://svc/player");
        frames(70);
        return recorder.events;
    };
    std::vector<std::string> first = run();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        std::string expected =
            std::to_string(cases[i].frame) + ": refused native:status(" + std::to_string(i) + ")";
        EXPECT_NE(std::find(first.begin(), first.end(), expected), first.end()) << expected;
    }
    // The load time is a report like the others: 0.5 s after the load, after the report scheduled first.
    auto finished = std::find(first.begin(), first.end(), "31: finished http://svc/player");
    auto status2 = std::find(first.begin(), first.end(), "31: refused native:status(2)");
    ASSERT_NE(finished, first.end());
    // Iterators into one vector compare by position, so less means recorded earlier.
    EXPECT_LT(status2, finished) << "equal times keep the order they were scheduled in";
    EXPECT_EQ(run(), first) << "the same clock and calls give the same sequence";
}

// The game approves the address, and the failure follows one frame later. A failed first load
// leaves no URL and no history.
TEST_F(SimulatedWebTest, UnknownAddressFailsWithTheConnectionCode) {
    addPage("http://svc/", "service");
    WebView* view = newView();
    view->loadURL("http://127.0.0.1:9/menu");
    frames(3);
    EXPECT_EQ(recorder.events,
              (std::vector<std::string>{
                  "1: approved http://127.0.0.1:9/menu",
                  "2: failed http://127.0.0.1:9/menu " + std::to_string(WebView::kErrorCannotConnect),
              }));
    EXPECT_EQ(view->getURL(), "");
    EXPECT_FALSE(view->canGoBack());
}

// The history grows to a, b, c; one step back shows b, with a still behind it.
TEST_F(SimulatedWebTest, BackReloadsThePreviousPageAndClearHistoryForgetsIt) {
    addPage("http://svc/a", "A");
    addPage("http://svc/b", "B");
    addPage("http://svc/c", "C");
    WebView* view = newView();
    for (const char* url : {"http://svc/a", "http://svc/b", "http://svc/c"}) {
        view->loadURL(url);
        frames(2);
    }
    ASSERT_EQ(view->getTitle(), "C");

    view->goBack();
    frames(2);
    EXPECT_EQ(view->getURL(), "http://svc/b");
    EXPECT_EQ(view->getTitle(), "B");
    EXPECT_EQ(pages.loads.back(), "http://svc/b") << "going back loads the page afresh";
    EXPECT_TRUE(view->canGoBack());

    // A refused step back stays where it is.
    recorder.refused = {"http://svc/a"};
    view->goBack();
    frames(2);
    EXPECT_EQ(view->getURL(), "http://svc/b");
    recorder.refused.clear();

    // A new load after going back drops the forward entry.
    view->loadURL("http://svc/a");
    frames(2);
    // The entries are now a, b, a. Had c been kept, this step would show c instead of b.
    view->goBack();
    frames(2);
    EXPECT_EQ(view->getURL(), "http://svc/b");

    view->clearHistory();
    EXPECT_FALSE(view->canGoBack());
    view->goBack();
    frames(2);
    EXPECT_EQ(view->getURL(), "http://svc/b");
}

// The late report is due on frame 61. The second page replaces the first on frame 3, and the run
// goes on to frame 92, well past that time.
TEST_F(SimulatedWebTest, ReportsOfAPageThatIsGoneAreDropped) {
    addPage("http://svc/a", "A", {{"", "native:late()", 1.0}});
    addPage("http://svc/b", "B");
    WebView* view = newView();
    view->loadURL("http://svc/a");
    frames(2);
    view->loadURL("http://svc/b");
    frames(90);
    for (const auto& e : recorder.events) EXPECT_EQ(e.find("native:late()"), std::string::npos) << e;
    EXPECT_EQ(web.pendingReports(), 0u);
}

// The slow page would finish on frame 61. The second request is made and stopped between frames 2
// and 3, so the game is not even asked about it; the cancelled load is reported on frame 3.
TEST_F(SimulatedWebTest, StopLoadingCancelsTheLoadAndDropsWaitingRequests) {
    addPage("http://svc/slow", "slow", {}, {}, 1.0);
    addPage("http://svc/next", "next");
    WebView* view = newView();
    view->loadURL("http://svc/slow");
    frames(2);
    view->loadURL("http://svc/next");
    view->stopLoading();
    frames(90);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{
                                   "1: approved http://svc/slow",
                                   "3: failed http://svc/slow " + std::to_string(WebView::kErrorCancelled),
                               }));
    // The view took this address when the load was approved, so cancelling before the finish does
    // not take it back.
    EXPECT_EQ(view->getURL(), "http://svc/slow");
}

TEST_F(SimulatedWebTest, DestroyingAViewWithPendingReportsIsSafe) {
    addPage("http://svc/a", "A", {{"", "native:one()", 0.1}, {"", "native:two()", 0.2}});
    WebView* survivor = newView();
    survivor->loadURL("http://svc/a");

    // A view released by the game's own callback, which then approves the load it was asked about.
    RefPtr<WebView> doomed(WebView::create());
    recorder.attach(doomed.get());
    // Replaces the recorder's own answer for this view, while its other callbacks stay attached.
    // The first report drops the last reference to the view from inside the view's callback, so
    // the second one must not arrive.
    doomed->setOnShouldStartLoading([&](WebView*, const std::string& url) {
        recorder.events.push_back(recorder.at() + "doomed " + url);
        if (url == "native:one()") doomed.reset();
        return true;
    });
    doomed->loadURL("http://svc/a");
    // Takes the pool's references away, so that the reset in the callback really destroys the
    // view.
    AutoreleasePool::current().drain();
    ASSERT_EQ(web.views().size(), 2u);

    frames(20);
    EXPECT_EQ(web.views().size(), 1u);
    EXPECT_EQ(web.pendingReports(), 0u);
    int doomedTwo = 0, survivorTwo = 0;
    for (const auto& e : recorder.events) {
        doomedTwo += e.find("doomed native:two()") != std::string::npos;
        survivorTwo += e.find("refused native:two()") != std::string::npos;
    }
    EXPECT_EQ(doomedTwo, 0);
    EXPECT_EQ(survivorTwo, 1);

    // Destroyed from outside with work still queued.
    survivor->loadURL("http://svc/a");
    views.clear();
    AutoreleasePool::current().drain();
    // The queue is empty as soon as the view is gone, before another frame runs.
    EXPECT_EQ(web.pendingReports(), 0u);
    frames(20);
    EXPECT_TRUE(web.views().empty());
}

TEST_F(SimulatedWebTest, PagesSeeTheUserAgentTheGameSets) {
    std::string seen;
    struct AgentPage : SimulatedPage {
        std::string* seen;
        explicit AgentPage(std::string* s) : seen(s) {}
        void onLoad(SimulatedPageContext& page, const std::string&) override {
            *seen = page.userAgent();
            page.sendMessage("ready", 0.0);
        }
    };
    web.registerPage("http://svc/", [&] { return std::make_unique<AgentPage>(&seen); });
    WebView* view = newView();
    EXPECT_EQ(view->getUserAgent().find("quilmora"), std::string::npos);
    // The suffix is added before the load, because the page reads the agent in its onLoad.
    view->setUserAgent(view->getUserAgent() + " quilmora/1.0");
    view->loadURL("http://svc/top");
    frames(2);
    EXPECT_EQ(seen, std::string(SimulatedWeb::kDefaultUserAgent) + " quilmora/1.0");
    EXPECT_NE(std::find(recorder.events.begin(), recorder.events.end(), "2: message ready"),
              recorder.events.end());
}

// An encoded plus (%2B) stays a plus, while a bare plus becomes a space. The part after # is cut
// off, and a malformed percent sequence is kept as written. A key without a value and a missing
// key both give an empty string, so a caller cannot tell them apart.
TEST(SimulatedPageQuery, ReadsDecodedValues) {
    struct Case {
        const char* url;
        const char* key;
        const char* value;
    };
    const Case cases[] = {
        {"http://s/p?uid=a%2Bb&yt_vid=xyz", "uid", "a+b"},
        {"http://s/p?uid=a%2Bb&yt_vid=xyz", "yt_vid", "xyz"},
        {"http://s/p?q=two+words#top", "q", "two words"},
        {"http://s/p?flag&x=1", "flag", ""},
        {"http://s/p?x=%zz%4", "x", "%zz%4"},
        {"http://s/p?x=1", "missing", ""},
        {"http://s/p", "x", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SimulatedPage::queryValue(c.url, c.key), c.value) << c.url << " " << c.key;
    }
}

}  // namespace
