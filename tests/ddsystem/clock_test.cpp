#include "engine/core/Clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Classes/DDSystem/RuraZizoredor.h"
#include "Classes/DDSystem/ddAudio.h"
#include "Classes/DDSystem/ddPlayLinks.h"
#include "Classes/DDSystem/ddTimer.h"
#include "Classes/DDSystem/dvVision.h"
#include "Classes/Game/ddGame.h"
#include "Classes/data/GameSetting.h"
#include "Classes/online/QMWebAPI.h"
#include "Classes/scene/YoutubeWebPlayer.h"
#include "engine/backends/headless/SimulatedWeb.h"
#include "engine/core/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scheduler.h"

using engine::headless::SimulatedPage;
using engine::headless::SimulatedPageContext;
using engine::headless::SimulatedWeb;

namespace {

// The start of an engine frame: the scheduler runs the work posted to the main thread.
void runMainThreadWork() {
    engine::Director::getInstance()->getScheduler()->update(0);
}

// The player page: remembers its context so a test can send the page's reports.
SimulatedPageContext* gPage = nullptr;
struct PlayerPage : SimulatedPage {
    void onLoad(SimulatedPageContext& page, const std::string&) override { gPage = &page; }
};

// A loading overlay that records what the clock asks of it.
struct RecordingLoadingView : DDLoadingView {
    static RecordingLoadingView* sLive;
    static std::vector<std::string> sCalls;
    explicit RecordingLoadingView(std::function<void()> onCancel) : mOnCancel(std::move(onCancel)) {
        sLive = this;
        sCalls.push_back("create");
    }
    void setNumber(int percent) override { mPercent = percent; }
    void setButtonType(int type, std::function<void()> onStart) override {
        sCalls.push_back("button " + std::to_string(type));
        mOnStart = std::move(onStart);
    }
    void setLoadingStatus(int status) override { sCalls.push_back("status " + std::to_string(status)); }
    void remove() override {
        sCalls.push_back("remove");
        sLive = nullptr;
        delete this;
    }
    int mPercent = -1;
    std::function<void()> mOnCancel, mOnStart;
};
RecordingLoadingView* RecordingLoadingView::sLive = nullptr;
std::vector<std::string> RecordingLoadingView::sCalls;

struct PlayStage : DDStroke {
    PlayStage() { mVision = new DSVision(); }
    ~PlayStage() override {
        delete mVision;
        mVision = nullptr;
    }
    void dsCreateObject() override { gMusicStart(); }
    void dsDeleteObject() override {}
};

// A play stage with the real video player on a simulated page, stepped at 60 frames a second.
class VideoClock : public testing::Test {
  protected:
    void SetUp() override {
        RecordingLoadingView::sCalls.clear();
        SimulatedWeb::getInstance().install();
        SimulatedWeb::getInstance().registerPage("https://service.test/youtube/",
                                                 [] { return std::make_unique<PlayerPage>(); });
        DDPlayLinks& links = ddPlayLinks();
        links.makeStage = [](DS_STAGE) -> DDStroke* { return new PlayStage(); };
        QM_ROOT = "https://service.test/";
        links.recordDuration = [] { return 200.0f; };
        links.makeLoadingView = [](std::function<void()> onCancel) -> DDLoadingView* {
            return new RecordingLoadingView(std::move(onCancel));
        };
        mPlayer = std::make_unique<YoutubeWebPlayer>();
        links.videoPlayer = [player = mPlayer.get()]() -> DDVideoPlayer* { return player; };
        mPlayer->setVideoID("vid123", 200);
        step();  // the page loads
        ASSERT_NE(gPage, nullptr);
        RuraZizoredorInitial();
        RuraZizoredorSetView(5);
    }
    void TearDown() override {
        RuraZizoredorDispose();
        runMainThreadWork();
        delete RecordingLoadingView::sLive;
        RecordingLoadingView::sLive = nullptr;
        mPlayer.reset();
        SimulatedWeb::getInstance().clearPages();
        gPage = nullptr;
        ddPlayLinks() = DDPlayLinks();
    }
    // One rendered frame: page reports, the game frame, then work posted to the main thread.
    void step() {
        mClock.advance(1.0 / 60.0);
        SimulatedWeb::getInstance().update();
        RuraZizoredorProcess();
        runMainThreadWork();
    }
    void report(const std::string& command) {
        gPage->navigate("native:" + command);
        SimulatedWeb::getInstance().update();
    }
    DDYoutubePlayer& clock() { return *DDYoutubePlayer::sYT; }
    const std::vector<std::string>& scripts() {
        return SimulatedWeb::getInstance().evaluatedScripts(mPlayer->getWebView());
    }

    engine::ManualClock mClock{100.0};
    engine::ScopedClock mScope{mClock};
    engine::LogCapture mLog;
    std::unique_ptr<YoutubeWebPlayer> mPlayer;
};

TEST_F(VideoClock, LoadedVideoRewindsThenCountsInFromMinusOneAndAHalf) {
    ASSERT_NE(DDYoutubePlayer::sYT, nullptr);
    EXPECT_EQ(clock().mState, DDMusicPlayer::kPreparing);
    EXPECT_FLOAT_EQ(clock().mTime, -1.0f);
    step();  // asks for the loading overlay, made after the frame
    EXPECT_EQ(RecordingLoadingView::sCalls, std::vector<std::string>{"create"});
    for (int i = 0; i < 30; ++i) step();  // no state from the page: held at -1 s
    EXPECT_FLOAT_EQ(clock().mTime, -1.0f);
    EXPECT_EQ(clock().mPrepStep, 0);

    report("cued()");
    report("status(0,1)");
    step();
    EXPECT_EQ(clock().mPrepStep, 3);
    EXPECT_EQ(RecordingLoadingView::sCalls, (std::vector<std::string>{"create", "remove"}));
    EXPECT_EQ(scripts().back(), "player.seekTo( 0.000000, true );");
    step();  // the player sits at 0: pause and start the count-in
    EXPECT_EQ(clock().mPrepStep, 4);
    EXPECT_FLOAT_EQ(clock().mTime, -1.5f);
    EXPECT_EQ(scripts().back(), "player.pauseVideo();");

    int frames = 0;
    while (clock().mState == DDMusicPlayer::kPreparing && frames < 200) {
        step();
        ++frames;
    }
    EXPECT_EQ(frames, 90);  // 1.5 s at 60 frames a second
    EXPECT_EQ(clock().mState, DDMusicPlayer::kPlaying);
    EXPECT_FLOAT_EQ(clock().mTime, 0.0f);
    EXPECT_FLOAT_EQ(clock().mTolerance, 0);
    const std::vector<std::string> tail(scripts().end() - 3, scripts().end());
    EXPECT_EQ(tail, (std::vector<std::string>{"player.setVolume( 100 );", "player.playVideo();",
                                              "player.unMute();"}));
    EXPECT_TRUE(mPlayer->getWebView()->isVisible());
}

TEST_F(VideoClock, BufferingVideoOffersTheStartButtonOnceEnoughIsLoaded) {
    step();
    report("buffering()");
    report("status(0.2,0.05)");  // 10 s of 200 s loaded
    step();
    EXPECT_EQ(clock().mPrepStep, 1);
    EXPECT_EQ(scripts().back(), "player.mute();");
    report("status(0.6,0.05)");
    for (int i = 0; i < 10; ++i) step();
    EXPECT_EQ(clock().mPrepStep, 1);  // neither 30 % nor 15 s loaded yet
    EXPECT_FLOAT_EQ(clock().mTime, -1.0f);
    report("status(0.6,0.2)");  // 40 s loaded and the position past 0.5 s
    step();
    EXPECT_EQ(clock().mPrepStep, 2);
    EXPECT_EQ(RecordingLoadingView::sLive->mPercent, 20);
    EXPECT_EQ(RecordingLoadingView::sCalls, (std::vector<std::string>{"create", "button 1"}));
    report("status(3.0,1)");
    step();
    EXPECT_EQ(RecordingLoadingView::sCalls.back(), "status 1");
    EXPECT_FLOAT_EQ(clock().mTime, -1.0f);

    RecordingLoadingView::sLive->mOnStart();
    EXPECT_TRUE(mLog.contains("onStart"));
    EXPECT_EQ(clock().mPrepStep, 3);
    step();  // removes the overlay; the page has not rewound yet
    EXPECT_EQ(RecordingLoadingView::sCalls.back(), "remove");
    EXPECT_EQ(clock().mPrepStep, 3);
    report("status(0.1,1)");
    step();
    EXPECT_EQ(clock().mPrepStep, 4);
    EXPECT_FLOAT_EQ(clock().mTime, -1.5f);
}

// Steps frames until the clock reaches the preparation step or starts playing; false after 10 s.
bool stepUntil(const std::function<bool()>& reached, const std::function<void()>& step) {
    for (int frame = 0; frame < 600; ++frame) {
        if (reached()) return true;
        step();
    }
    return reached();
}

TEST_F(VideoClock, WithoutAnOverlayModuleTheVideoStillCountsInAndPlays) {
    struct Case {
        const char* label;
        std::vector<std::string> reports;  // the page's first reports
    };
    for (const Case& c : {Case{"loaded", {"cued()", "status(0,1)"}},
                          // 40 s of 200 s loaded and the muted video past 0.5 s: enough to start.
                          Case{"buffering", {"buffering()", "status(0.6,0.2)"}}}) {
        SCOPED_TRACE(c.label);
        TearDown();
        SetUp();
        ddPlayLinks().makeLoadingView = DDPlayLinks().makeLoadingView;
        step();  // asks for the overlay; none can be made
        step();
        for (const std::string& r : c.reports) report(r);
        ASSERT_TRUE(stepUntil([&] { return clock().mPrepStep == 3; }, [&] { step(); }));
        EXPECT_EQ(scripts().back(), "player.seekTo( 0.000000, true );");
        report("status(0.05,1)");  // the page has rewound
        ASSERT_TRUE(stepUntil([&] { return clock().mState == DDMusicPlayer::kPlaying; }, [&] { step(); }));
        EXPECT_FLOAT_EQ(clock().mTime, 0.0f);
        EXPECT_EQ(scripts().back(), "player.unMute();");
        EXPECT_TRUE(mPlayer->getWebView()->isVisible());
        EXPECT_TRUE(RecordingLoadingView::sCalls.empty());
        EXPECT_FALSE(mLog.contains("onStart"));
    }
}

TEST_F(VideoClock, FirstReportsInEitherOrderTellALoadedVideoFromABufferingOne) {
    struct Case {
        std::string first, second;  // delivered in separate frames, as delayed reports are
        int step;
    };
    for (const Case& c : {Case{"cued()", "status(0,1)", 3}, Case{"status(0,1)", "cued()", 3},
                          Case{"youtubePlay()", "status(0,1)", 3}, Case{"cued()", "status(0,0.05)", 1},
                          Case{"status(0,0.05)", "buffering()", 1}}) {
        SCOPED_TRACE(c.first + " then " + c.second);
        TearDown();
        SetUp();
        step();  // the overlay is made
        report(c.first);
        for (int i = 0; i < 5; ++i) step();
        EXPECT_EQ(clock().mPrepStep, 0);
        report(c.second);
        step();
        EXPECT_EQ(clock().mPrepStep, c.step);
        if (c.step != 3) continue;
        EXPECT_EQ(RecordingLoadingView::sCalls, (std::vector<std::string>{"create", "remove"}));
        ASSERT_TRUE(stepUntil([&] { return clock().mState == DDMusicPlayer::kPlaying; }, [&] { step(); }));
        EXPECT_FLOAT_EQ(clock().mTime, 0.0f);
    }
}

TEST_F(VideoClock, CancelOnTheOverlayEndsTheScreenAsQuit) {
    static int endStatus = 0;
    ddPlayLinks().endScreen = [](int status) { endStatus = status; };
    step();
    RecordingLoadingView::sLive->mOnCancel();
    EXPECT_EQ(endStatus, 3);
    EXPECT_TRUE(mLog.contains("onCancel"));
}

// A playing video whose page reports its position now and then, late: each report is read at
// the page's tick and reaches the game `delay` (plus a seeded jitter that never reorders) later.
struct ReportPath {
    double interval, delay, jitter;
    bool sampleTime;
};

class PlayingVideo {
  public:
    PlayingVideo(engine::ManualClock& clock, const ReportPath& path, double startPosition, uint32_t seed)
        : mClock(clock), mPath(path), mStartedAt(clock.now()), mStartPosition(startPosition),
          mNextReport(clock.now()), mRandom(seed) {}
    double position() const { return mStartPosition + (mClock.now() - mStartedAt); }
    // The reports read and arrived by now, oldest first.
    std::vector<std::string> due() {
        const double now = mClock.now();
        while (mNextReport <= now + 1e-9) {
            mRandom = mRandom * 1664525u + 1013904223u;
            const double unit = double(mRandom >> 8) / double(1u << 24);
            const double late = std::max(0.0, mPath.delay + mPath.jitter * (2 * unit - 1));
            const double arrival = std::max(mNextReport + late, mLastArrival);
            mLastArrival = arrival;
            char text[96];
            const double read = mStartPosition + (mNextReport - mStartedAt);
            const double epoch = mNextReport + (mClock.epochSeconds() - now);
            if (mPath.sampleTime) std::snprintf(text, sizeof(text), "status(%.3f,1,%.3f)", read, epoch);
            else std::snprintf(text, sizeof(text), "status(%.3f,1)", read);
            mInFlight.push_back({arrival, text});
            mNextReport += mPath.interval;
        }
        std::vector<std::string> arrived;
        while (!mInFlight.empty() && mInFlight.front().first <= now + 1e-9) {
            arrived.push_back(mInFlight.front().second);
            mInFlight.erase(mInFlight.begin());
        }
        return arrived;
    }

  private:
    engine::ManualClock& mClock;
    ReportPath mPath;
    double mStartedAt, mStartPosition, mNextReport, mLastArrival = 0;
    uint32_t mRandom;
    std::vector<std::pair<double, std::string>> mInFlight;
};

TEST_F(VideoClock, StaleAndJitteredReportsKeepPaceWithTheMusic) {
    struct Case {
        const char* label;
        ReportPath path;
        double settledError;  // the most the play time may be off once settled (seconds)
    };
    const double frame = 1.0 / 60.0;
    for (const Case& c : {
             Case{"every frame, sample times", {0.016, 0.0, 0.0, true}, 0.003},
             Case{"every 250 ms, 30 ms jitter, sample times", {0.25, 0.0, 0.03, true}, 0.003},
             Case{"every second, 50 ms late, sample times", {1.0, 0.05, 0.0, true}, 0.003},
             Case{"every 250 ms, 30 ms jitter, no sample times", {0.25, 0.0, 0.03, false}, frame + 0.003},
             // Without a sample time a steady delay is indistinguishable from a later video: the
             // clock keeps that delay behind and nothing more (calibration takes it up).
             Case{"every 250 ms, 50 ms late, no sample times", {0.25, 0.05, 0.0, false}, 0.05 + 0.003},
         }) {
        SCOPED_TRACE(c.label);
        report("play()");
        clock().muSeek(20.0f);
        clock().muPlay();
        PlayingVideo video(mClock, c.path, 20.0, 7);
        float before = clock().mTime;
        double worst = 0;
        for (int f = 0; f < 60 * 8; ++f) {
            mClock.advance(frame);
            for (const std::string& r : video.due()) report(r);
            RuraZizoredorProcess();
            // Once the first report is in (it is taken outright, which may step back a late
            // one's delay), the clock never stands still or runs backwards while the music plays.
            if (f >= 6) {
                EXPECT_GT(clock().mTime, before) << "frame " << f;
            }
            before = clock().mTime;
            if (f >= 60 * 3) worst = std::max(worst, std::fabs(clock().mTime - video.position()));
        }
        EXPECT_LE(worst, c.settledError);
    }
}

TEST_F(VideoClock, NoStallAfterAStartASeekOrAPause) {
    struct Case {
        const char* label;
        std::function<void(DDYoutubePlayer&)> control;
        float from;
    };
    for (const Case& c : {Case{"start", [](DDYoutubePlayer& m) { m.muPlay(); }, 12.0f},
                          Case{"seek", [](DDYoutubePlayer& m) {
                                   m.muSeek(30.0f);
                                   m.muPlay();
                               }, 30.0f},
                          Case{"pause then play", [](DDYoutubePlayer& m) {
                                   m.muPause();
                                   m.muPlay();
                               }, 12.0f}}) {
        SCOPED_TRACE(c.label);
        clock().muSeek(12.0f);
        report("status(12,1)");
        c.control(clock());
        ASSERT_EQ(clock().mState, DDMusicPlayer::kPlaying);
        // No report yet: the clock runs on its own time from where it was put.
        for (int f = 1; f <= 20; ++f) {
            step();
            EXPECT_NEAR(clock().mTime, c.from + f / 60.0f, 2e-3) << "frame " << f;
        }
    }
    // While paused the clock stands still.
    clock().muPause();
    const float held = clock().mTime;
    for (int f = 0; f < 10; ++f) step();
    EXPECT_FLOAT_EQ(clock().mTime, held);
}

TEST_F(VideoClock, ReportsBehindTheClockPullItBackOnlyWithinTheBand) {
    clock().muSeek(5.0f);
    clock().muPlay();
    report("status(5,1)");
    step();  // the first report after the seek is taken outright, a frame on
    EXPECT_NEAR(clock().mTime, 5.0f + 1.0f / 60.0f, 1e-3);
    // Three more on time: the band has grown to 4/30 s.
    for (int r = 1; r <= 3; ++r) {
        for (int f = 0; f < 15; ++f) step();
        report("status(" + std::to_string(5.0 + r * 0.25) + ",1)");
    }
    step();
    ASSERT_NEAR(clock().mTolerance, 4.0f / 30.0f, 1e-5);
    // The video slipped 0.3 s back: once the reports before the slip have passed out of the
    // estimate, the clock is held at the band's edge above the new estimate and steered down from
    // there in small steps, never snapped onto the late report.
    double estimate = 0;
    float before = clock().mTime;
    for (int r = 0; r < 16; ++r) {
        for (int f = 0; f < 15; ++f) {
            step();
            const bool known = clock().estimate(engine::Clock::current().now(), estimate);
            ASSERT_TRUE(known);
            const double edge = estimate + clock().mTolerance;
            EXPECT_LE(clock().mTime, edge + 1e-4);
            EXPECT_GE(clock().mTime,
                      std::min(before + 1.0 / 60.0, edge) - DDYoutubePlayer::kSteerMostStep - 2e-3);
            before = clock().mTime;
        }
        const double video = 5.75 + (r + 1) * 0.25 - 0.3;
        report("status(" + std::to_string(video) + ",1)");
    }
    EXPECT_NEAR(clock().mTime, estimate, DDYoutubePlayer::kLateReportGap);
}

TEST_F(VideoClock, FinishedAtTheEndReportOrNearTheDuration) {
    report("status(199.7,1)");
    EXPECT_FALSE(clock().muIsFinished());
    report("status(199.81,1)");
    EXPECT_TRUE(clock().muIsFinished());
    report("status(3,1)");
    report("end()");
    EXPECT_TRUE(clock().muIsFinished());
    report("play()");
    EXPECT_TRUE(clock().muIsPlayingByAPI());
}

TEST(MusicStart, CalibrationSetsTheOffsetAndAnEarlierStart) {
    struct Case {
        DS_STAGE stage;
        int calibrateMs;
        float offset, start;
    };
    engine::ManualClock manual(50.0);
    engine::ScopedClock scope(manual);
    engine::LogCapture quiet;
    ddPlayLinks().makeStage = [](DS_STAGE) -> DDStroke* { return new PlayStage(); };
    for (Case c : {Case{5, 120, 0.12f, -1.12f}, Case{5, -80, -0.08f, -1.0f}, Case{4, 120, 0, -1.0f}}) {
        GameSetting::setCalibrate(c.calibrateMs);
        RuraZizoredorInitial();
        RuraZizoredorSetView(c.stage);
        ASSERT_NE(DDMusicPlayer::sMU, nullptr);
        EXPECT_FLOAT_EQ(DDMusicPlayer::sMU->mCalibration, c.offset) << c.stage << " " << c.calibrateMs;
        EXPECT_FLOAT_EQ(DDMusicPlayer::sMU->mTime, c.start);
        EXPECT_NEAR(ddStageTimerPassage(), c.start, 1e-3);
        RuraZizoredorDispose();
        runMainThreadWork();
        EXPECT_EQ(DDMusicPlayer::sMU, nullptr);
    }
    GameSetting::setCalibrate(0);
    ddPlayLinks() = DDPlayLinks();
}

TEST(SilentTimer, StaysAtTheCountInUntilSeeked) {
    engine::ManualClock manual(50.0);
    engine::ScopedClock scope(manual);
    engine::LogCapture quiet;
    DSAction::daActionInitial();
    auto* timer = new DDDummyPlayer();
    timer->muPlay(-1.0f);
    for (int i = 0; i < 10; ++i) {
        manual.advance(1.0 / 60.0);
        DSAction::daActionProcess(0);
    }
    EXPECT_FLOAT_EQ(timer->mTime, -1.0f);
    timer->muSeek(-3.0f);
    EXPECT_FLOAT_EQ(timer->muCurrent(), 0.0f);
    timer->muSeek(12.5f);
    EXPECT_FLOAT_EQ(timer->muCurrent(), 12.5f);
    DSAction::daActionDispose();
}

TEST(BaseClock, CountInRisesWithTheStageClockUntilTheMusicStarts) {
    struct Counting : DDMusicPlayer {
        using DDMusicPlayer::muPlay;
        void muPlay() override { mState = kPlaying; }
        void muStop() override {}
        void muSeek(float) override {}
        void muPause() override {}
        bool muIsPlaying() override { return mState == kPlaying; }
        bool muIsFinished() override { return false; }
        float muCurrent() override { return 0; }
        bool muIsPlayingByAPI() override { return false; }
    };
    engine::ManualClock manual(50.0);
    engine::ScopedClock scope(manual);
    engine::LogCapture quiet;
    DSAction::daActionInitial();
    auto* clock = new Counting();
    clock->muPlay(-1.0f);
    manual.advance(0.5);
    DSAction::daActionProcess(0);
    EXPECT_NEAR(clock->mTime, -0.5f, 1e-3);
    manual.advance(0.49);
    DSAction::daActionProcess(0);
    EXPECT_TRUE(clock->muIsPlaying());
    DSAction::daActionDispose();
}

TEST(MusicClockDeathTest, PositiveCountInAndSecondClockAreFatal) {
    DSAction::daActionInitial();
    EXPECT_DEATH((new DDDummyPlayer())->muPlay(0.5f), "muPlay prepSec = 0.5");
    EXPECT_DEATH(
        {
            new DDDummyPlayer();
            new DDDummyPlayer();
        },
        "double");
}

TEST(VideoPlayerReports, CommandsParseAndOnlyKnownWordsAreActedOn) {
    struct Case {
        std::string url;
        bool command;
        std::string name;
        std::vector<std::string> args;
    };
    using V = std::vector<std::string>;
    for (const Case& c : {Case{"native:status(12.5,0.83)", true, "status", V{"12.5", "0.83"}},
                          Case{"native:seekBuffering()", true, "seekBuffering", V{""}},
                          Case{"https://service.test/page", false, "", V{}},
                          Case{"native:status", false, "", V{}}, Case{"other:play()", false, "", V{}}}) {
        std::string name;
        std::vector<std::string> args;
        EXPECT_EQ(YoutubeWebPlayer::getSchemeCommand(c.url, name, args), c.command) << c.url;
        if (c.command) {
            EXPECT_EQ(name, c.name);
            EXPECT_EQ(args, c.args);
        }
    }
    engine::LogCapture quiet;
    YoutubeWebPlayer player;  // no web view factory needed for the reports
    EXPECT_FALSE(player.onShouldStartLoading("native:seekBuffering()"));
    EXPECT_EQ(player.getPlayerState(), YoutubeWebPlayer::kSeekBuffering);
    EXPECT_FALSE(player.onShouldStartLoading("native:status(3.5,1)"));
    EXPECT_FLOAT_EQ(player.getCurrentTime(), 3.5f);
    EXPECT_FLOAT_EQ(player.getLoadedFraction(), 1.0f);
    // The player page adds the wall-clock time it read the position at; the first two still count.
    EXPECT_FALSE(player.onShouldStartLoading("native:status(12.250,0.5000,1798174827.085)"));
    EXPECT_FLOAT_EQ(player.getCurrentTime(), 12.25f);
    EXPECT_FLOAT_EQ(player.getLoadedFraction(), 0.5f);
    EXPECT_FALSE(player.onShouldStartLoading("native:status()"));  // a short report reads as 0
    EXPECT_FLOAT_EQ(player.getCurrentTime(), 0.0f);
    EXPECT_TRUE(player.onShouldStartLoading("native:unknown()"));
    EXPECT_TRUE(player.onShouldStartLoading("https://service.test/page"));
    EXPECT_FALSE(player.onShouldStartLoading("native:youtubePlay()"));
    EXPECT_EQ(player.getPlayerState(), YoutubeWebPlayer::kCommandSent);
    player.setVolume(150);
    EXPECT_EQ(player.getVolume(), 100);
    player.setVolume(-5);
    EXPECT_EQ(player.getVolume(), 0);
}

}  // namespace
