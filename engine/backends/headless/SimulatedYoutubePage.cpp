/*
 * Models a video player page driven by the engine clock. Scripts from the game reach onScript()
 * and change the playback state, while a per-frame tick() moves loading and playback forward and
 * sends the regular reports. Both go through advance(), which brings the model up to the present
 * before anything reads or changes it. Results return to the game as navigations to "native:"
 * addresses, which report() delays and keeps in order.
 */
#include "engine/backends/headless/SimulatedYoutubePage.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "engine/backends/headless/SimulatedWeb.h"
#include "engine/core/Clock.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scheduler.h"

namespace engine {
namespace headless {

namespace {
SimulatedYoutubePage* sCurrent = nullptr;

// Playback resumes after a stall once this many seconds are loaded ahead of the position.
constexpr double kResumeAhead = 2.0;

// The page as the simulated web sees it: a thin holder of the player model.
class Page : public SimulatedPage {
  public:
    explicit Page(const SimulatedVideoSettings& settings) : mPlayer(settings) {}
    void onLoad(SimulatedPageContext& page, const std::string& url) override { mPlayer.onLoad(page, url); }
    void onScript(SimulatedPageContext& page, const std::string& script) override {
        mPlayer.onScript(page, script);
    }

  private:
    SimulatedYoutubePage mPlayer;
};

bool startsWith(const std::string& text, const char* prefix) {
    return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}
}  // namespace

void SimulatedYoutubePage::install(const std::string& root, const SimulatedVideoSettings& settings) {
    // The settings are copied into the factory, so each load starts a new player with the same
    // values and the same random sequence.
    SimulatedWeb::getInstance().registerPage(root + kPath,
                                             [settings] { return std::make_unique<Page>(settings); });
}

void SimulatedYoutubePage::uninstall(const std::string& root) {
    SimulatedWeb::getInstance().unregisterPage(root + kPath);
}

SimulatedYoutubePage* SimulatedYoutubePage::current() {
    return sCurrent;
}

SimulatedYoutubePage::SimulatedYoutubePage(const SimulatedVideoSettings& settings)
    : mSettings(settings), mRandom(settings.seed ? settings.seed : 1) {
    sCurrent = this;
}

SimulatedYoutubePage::~SimulatedYoutubePage() {
    // The per-frame function captures this object and is only scheduled in onLoad(), so it is
    // removed here if a page was set.
    if (mPage) Director::getInstance()->getScheduler()->unscheduleAllForTarget(this);
    // The simulated view builds the next page before destroying the old one, so the pointer may
    // already name the newer player and must then stay.
    if (sCurrent == this) sCurrent = nullptr;
}

void SimulatedYoutubePage::onLoad(SimulatedPageContext& page, const std::string& url) {
    mPage = &page;
    mVideoId = SimulatedPage::queryValue(url, "yt_vid");
    const double now = Clock::current().now();
    mLoadedAt = mLast = mLastArrival = now;
    // A load rate of zero or less means the whole video is there from the start.
    mLoaded = mSettings.loadRate > 0 ? 0.0 : 1.0;
    mNextReport = now + mSettings.readyTime;
    // The page's script runs with the frames, as a page's timers do.
    Director::getInstance()->getScheduler()->scheduleUpdateFunction(
        this, [this](float) { tick(); }, 0, false);
}

double SimulatedYoutubePage::position() {
    advance(Clock::current().now());
    return mPosition;
}

double SimulatedYoutubePage::loaded() {
    advance(Clock::current().now());
    return mLoaded;
}

// Moves the model to the given time. A second call for the same time does nothing, so getters,
// scripts and tick() can all call it freely. Loading goes on while playback is paused or stalled.
void SimulatedYoutubePage::advance(double now) {
    const double dt = now - mLast;
    if (dt <= 0) return;
    mLast = now;
    if (mSettings.loadRate > 0) mLoaded = std::min(1.0, mLoaded + mSettings.loadRate * dt);
    if (!mPlaying || mEnded || mDestroyed) return;
    const double duration = mSettings.duration;
    const double available = mLoaded * duration;
    if (mStalled) {
        // With a 100 s video loading 0.02 per second, a stall at 30 s ends at 0.32 loaded, 32 s,
        // one second later. The test for a full load is needed near the end, where two more
        // seconds can never become available.
        if (mLoaded >= 1.0 || available >= mPosition + kResumeAhead) {
            mStalled = false;
            report("play()");
        }
        return;
    }
    mPosition += dt;
    if (mLoaded < 1.0 && mPosition >= available) {
        // Playback cannot pass the loaded part: from 9.9 s with 10 s loaded, a step of 0.2 s stops
        // at 10.
        mPosition = available;
        mStalled = true;
        report("buffering()");
    } else if (mPosition >= duration) {
        mPosition = duration;
        mEnded = true;
        mPlaying = false;
        report("end()");
    }
}

void SimulatedYoutubePage::tick() {
    if (mDestroyed || !mPage) return;
    const double now = Clock::current().now();
    advance(now);
    // Runs before the status block, so the first status always follows the cue.
    if (!mReady && now >= mLoadedAt + mSettings.readyTime) {
        mReady = true;
        report("cued()");
        // The page asks to play as soon as the player can: the game answers with playVideo.
        report("youtubePlay()");
    }
    if (!mErrorSent && mSettings.errorAt >= 0 && now >= mLoadedAt + mSettings.errorAt) {
        mErrorSent = true;
        report("error(" + std::to_string(mSettings.errorCode) + ")");
    }
    if (mReady && now >= mNextReport) {
        char call[96];
        if (mSettings.sendSampleTime)
            std::snprintf(call, sizeof(call), "status(%.3f,%.4f,%.3f)", mPosition, mLoaded,
                          Clock::current().epochSeconds());
        else
            std::snprintf(call, sizeof(call), "status(%.3f,%.4f)", mPosition, mLoaded);
        report(call);
        // Adding the interval keeps an even rhythm. After a long gap the missed reports are
        // skipped: with an interval of 0.5, a report due at 10 and sent at 12.1 is followed by one
        // at 12.6, not by a burst.
        mNextReport += mSettings.reportInterval;
        if (mNextReport <= now) mNextReport = now + mSettings.reportInterval;
    }
}

void SimulatedYoutubePage::report(const std::string& call) {
    if (!mPage || mDestroyed) return;
    const double now = Clock::current().now();
    mRandom = mRandom * 1664525u + 1013904223u;
    const double unit = double(mRandom >> 8) / double(1u << 24);  // 0 <= unit < 1
    // The jitter spreads evenly around the delay: with delay 0.1, jitter 0.05 and unit 0.75 it is
    // 0.1 + 0.05 * 0.5 = 0.125 s.
    const double delay = std::max(0.0, mSettings.reportDelay + mSettings.reportJitter * (2.0 * unit - 1.0));
    // A page sends its reports in order; the jitter never lets a later one overtake.
    const double arrival = std::max(now + delay, mLastArrival);
    mLastArrival = arrival;
    // navigate() expects a delay from now, not a point in time. Reports with equal arrival keep
    // their order through the web's order numbers.
    mPage->navigate("native:" + call, arrival - now);
}

void SimulatedYoutubePage::onScript(SimulatedPageContext& page, const std::string& script) {
    (void)page;
    if (mDestroyed) return;
    // Time up to the script is counted under the old state; otherwise a pause would lose the
    // playback since the last frame.
    advance(Clock::current().now());
    if (startsWith(script, "player.playVideo(")) {
        mPlaying = true;
        // Playing after the end starts over from the beginning.
        if (mEnded) {
            mEnded = false;
            mPosition = 0;
        }
        // Right after loading, 0 >= 0 holds while nothing is loaded, so the first play reports
        // buffering.
        const bool starved = mLoaded < 1.0 && mPosition >= mLoaded * mSettings.duration;
        mStalled = starved;
        report(starved ? "buffering()" : "play()");
    } else if (startsWith(script, "player.pauseVideo(")) {
        mPlaying = false;
        mStalled = false;
        report("pause()");
    } else if (startsWith(script, "player.seekTo(")) {
        const double target = std::strtod(script.c_str() + std::strlen("player.seekTo("), nullptr);
        mPosition = std::clamp(target, 0.0, mSettings.duration);
        // Clearing the end flag lets the next play continue from the sought position instead of
        // from 0.
        mEnded = false;
        // A seek while paused is silent; whether enough is loaded is then judged at the next play.
        if (mPlaying) {
            mStalled = mLoaded < 1.0 && mPosition >= mLoaded * mSettings.duration;
            report(mStalled ? "buffering()" : "play()");
        }
    } else if (startsWith(script, "player.mute(")) {
        mMuted = true;
    } else if (startsWith(script, "player.unMute(")) {
        mMuted = false;
    } else if (startsWith(script, "player.setVolume(")) {
        mVolume = std::clamp(std::atoi(script.c_str() + std::strlen("player.setVolume(")), 0, 100);
    } else if (startsWith(script, "player.stopVideo(")) {
        mPlaying = false;
        mStalled = false;
        mPosition = 0;
    } else if (startsWith(script, "player.destroy(")) {
        // From here on reports, ticks and scripts are ignored.
        mDestroyed = true;
    } else if (!startsWith(script, "window.scrollTo(")) {
        ++mUnknownScripts;
    }
}

}  // namespace headless
}  // namespace engine
