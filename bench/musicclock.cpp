// How closely the play time follows the video. A simulated video page plays on the engine clock
// and reports its true position every 250 ms; each report reaches the game after a delay plus a
// uniformly drawn jitter (the arguments, in milliseconds). The real video clock (DDYoutubePlayer)
// runs the count-in and then 120 s of play at 60 frames a second. After the count-in, every frame
// compares the play time with the video's true position: the median, 99th percentile and largest
// absolute error are the counters (milliseconds), with the mean signed error (positive: the play
// time runs ahead of the video), and the same figures once the clock has settled (after 5 s).
// Two more arguments set how the play starts: whether the page's "cued" comes before its first
// status (which then arrives with the periodic reports, late), and whether a loading overlay is
// linked in. count_in_ms is the time from the start of the stage to the start of the music.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Classes/DDSystem/RuraZizoredor.h"
#include "Classes/DDSystem/ddAudio.h"
#include "Classes/DDSystem/ddPlayLinks.h"
#include "Classes/DDSystem/ddView.h"
#include "Classes/DDSystem/dvVision.h"
#include "Classes/Game/ddGame.h"
#include "Classes/online/QMWebAPI.h"
#include "Classes/scene/YoutubeWebPlayer.h"
#include "engine/backends/headless/SimulatedWeb.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scheduler.h"

using engine::headless::SimulatedPage;
using engine::headless::SimulatedPageContext;
using engine::headless::SimulatedWeb;

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr double kReportInterval = 0.25;
constexpr double kPlaySeconds = 120.0;
constexpr float kVideoSeconds = 200.0f;

// The video inside the player page: a position that advances with the engine clock while playing,
// moved by the game's player calls.
struct SimulatedVideo : SimulatedPage {
    static SimulatedVideo* sLive;
    SimulatedPageContext* page = nullptr;
    bool playing = false;
    double base = 0;      // the position at baseTime
    double baseTime = 0;  // engine clock seconds

    static bool sCuedFirst;

    SimulatedVideo() { sLive = this; }
    ~SimulatedVideo() override {
        if (sLive == this) sLive = nullptr;
    }
    static double now() { return engine::Clock::current().now(); }
    double position() const { return playing ? base + (now() - baseTime) : base; }

    void onLoad(SimulatedPageContext& context, const std::string&) override {
        page = &context;
        // A video already in the cache: fully loaded when the player reports itself ready, or,
        // with cued first, once the first periodic status arrives.
        if (!sCuedFirst) page->navigate("native:status(0.000000,1)");
        page->navigate("native:cued()");
    }
    void onScript(SimulatedPageContext&, const std::string& script) override {
        if (script.find("player.playVideo()") != std::string::npos && !playing) {
            base = position();
            baseTime = now();
            playing = true;
        } else if (script.find("player.pauseVideo()") != std::string::npos && playing) {
            base = position();
            playing = false;
        } else if (script.find("player.seekTo(") != std::string::npos) {
            base = std::max(0.0, std::strtod(script.c_str() + script.find('(') + 1, nullptr));
            baseTime = now();
        }
    }
    // The page's periodic report of where the video is now, delivered late.
    void report(double lateness) {
        char url[96];
        std::snprintf(url, sizeof url, "native:status(%.6f,1)", position());
        page->navigate(url, lateness);
    }
};
SimulatedVideo* SimulatedVideo::sLive = nullptr;
bool SimulatedVideo::sCuedFirst = false;

// A loading overlay that shows nothing.
struct QuietLoadingView : DDLoadingView {
    void setNumber(int) override {}
    void setButtonType(int, std::function<void()>) override {}
    void setLoadingStatus(int) override {}
    void remove() override { delete this; }
};

struct PlayStage : DDStroke {
    PlayStage() { mVision = new DSVision(); }
    ~PlayStage() override {
        delete mVision;
        mVision = nullptr;
    }
    void dsCreateObject() override { gMusicStart(); }
    void dsDeleteObject() override {}
};

// Figures of absolute errors in milliseconds, and the mean of the signed ones.
struct Errors {
    double median = 0, p99 = 0, max = 0, meanSigned = 0;
    std::size_t frames = 0;
};

Errors summarise(std::vector<double>::const_iterator from, std::vector<double>::const_iterator to) {
    Errors out;
    out.frames = std::size_t(to - from);
    if (from == to) return out;
    double sum = 0;
    std::vector<double> absolute;
    for (auto it = from; it != to; ++it) {
        sum += *it;
        absolute.push_back(std::fabs(*it));
    }
    std::sort(absolute.begin(), absolute.end());
    auto quantile = [&](double q) { return absolute[std::size_t(q * double(absolute.size() - 1) + 0.5)]; };
    out.median = quantile(0.5);
    out.p99 = quantile(0.99);
    out.max = absolute.back();
    out.meanSigned = sum / double(out.frames);
    return out;
}

struct Play {
    // Milliseconds of play time minus true video position, one per frame after the count-in.
    std::vector<double> signedErrors;
    double countInMs = 0;
};

Play playOnce(double delay, double jitter, bool cuedFirst, bool overlay, unsigned seed) {
    engine::ManualClock clock(1000.0);
    engine::ScopedClock scoped(clock);
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> jitterOf(0.0, jitter);
    SimulatedWeb& web = SimulatedWeb::getInstance();
    web.install();
    web.registerPage("https://service.test/youtube/", [] { return std::make_unique<SimulatedVideo>(); });
    DDPlayLinks& links = ddPlayLinks();
    links.makeStage = [](DS_STAGE) -> DDStroke* { return new PlayStage(); };
    QM_ROOT = "https://service.test/";
    links.recordDuration = [] { return kVideoSeconds; };
    if (overlay) {
        links.makeLoadingView = [](std::function<void()>) -> DDLoadingView* {
            return new QuietLoadingView();
        };
    }
    SimulatedVideo::sCuedFirst = cuedFirst;
    engine::Scheduler* scheduler = engine::Director::getInstance()->getScheduler();
    ddViewSetFrameSize(1080, 1920);  // as the host reports its surface

    auto player = std::make_unique<YoutubeWebPlayer>();
    links.videoPlayer = [video = player.get()]() -> DDVideoPlayer* { return video; };
    player->setVideoID("vid123", kVideoSeconds);
    double nextReport = clock.now();
    Play out;
    bool countedIn = false;
    auto step = [&] {
        clock.advance(kFrame);
        if (SimulatedVideo* video = SimulatedVideo::sLive;
            video && video->page && clock.now() >= nextReport) {
            video->report(delay + jitterOf(random));
            nextReport += kReportInterval;
        }
        web.update();
        if (RuraZizoredor::ddmThis) RuraZizoredorProcess();
        scheduler->update(float(kFrame));
    };
    step();  // the page loads
    RuraZizoredorInitial();
    RuraZizoredorSetView(5);
    const DDMusicPlayer* music = DDMusicPlayer::sMU;
    const double stageStart = clock.now();
    for (int frame = 0; frame < 600 && !countedIn; ++frame) {
        step();
        countedIn = music->mState == DDMusicPlayer::kPlaying;
    }
    out.countInMs = (clock.now() - stageStart) * 1000.0;
    if (countedIn) {
        const double playEnd = SimulatedVideo::sLive->position() + kPlaySeconds;
        while (SimulatedVideo::sLive->position() < playEnd) {
            step();
            const double playTime = music->mTime + music->mCalibration;
            out.signedErrors.push_back((playTime - SimulatedVideo::sLive->position()) * 1000.0);
        }
    }
    RuraZizoredorDispose();
    scheduler->update(0);
    player.reset();
    web.clearPages();
    ddPlayLinks() = DDPlayLinks();
    if (!countedIn) out.signedErrors.clear();
    return out;
}

void BM_MusicClockSync(benchmark::State& state) {
    const double delay = double(state.range(0)) / 1000.0, jitter = double(state.range(1)) / 1000.0;
    engine::setLogSink([](const std::string&) {});
    Play play;
    for (auto _ : state) play = playOnce(delay, jitter, state.range(2) != 0, state.range(3) != 0, 20240601u);
    engine::setLogSink(nullptr);
    const std::vector<double>& errors = play.signedErrors;
    if (errors.empty()) {
        state.SkipWithError("the video clock never finished its count-in");
        return;
    }
    const Errors all = summarise(errors.begin(), errors.end());
    state.counters["count_in_ms"] = play.countInMs;
    state.counters["median_ms"] = all.median;
    state.counters["p99_ms"] = all.p99;
    state.counters["max_ms"] = all.max;
    state.counters["mean_signed_ms"] = all.meanSigned;
    // The clock's band around the reports opens over its first 15 reports; after 5 s it is open.
    const std::size_t settledFrom = std::min(errors.size(), std::size_t(5.0 / kFrame));
    const Errors settled = summarise(errors.begin() + std::ptrdiff_t(settledFrom), errors.end());
    state.counters["settled_median_ms"] = settled.median;
    state.counters["settled_p99_ms"] = settled.p99;
    state.counters["settled_max_ms"] = settled.max;
}

}  // namespace

// Arguments: report delay and jitter in milliseconds; "cued" before the first status (1) or after
// it (0); a loading overlay linked in (1) or not (0).
BENCHMARK(BM_MusicClockSync)
    ->ArgNames({"delay_ms", "jitter_ms", "cued_first", "overlay"})
    ->Args({0, 0, 0, 1})
    ->Args({50, 0, 0, 1})
    ->Args({50, 50, 0, 1})
    ->Args({100, 100, 0, 1})
    ->Args({200, 150, 0, 1})
    ->Args({50, 50, 1, 1})
    ->Args({200, 150, 1, 1})
    ->Args({50, 50, 0, 0})
    ->Args({200, 150, 1, 0})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
