#pragma once
// A simulated video player page: what the service's video page does in a real web view, on the
// engine clock. It plays a video of a set duration, loads it at a set rate (stalling when playback
// catches up with the loaded part), answers the player's JavaScript calls and reports through
// native: addresses: "youtubePlay()" once the player is ready, "cued()", "buffering()", "play()",
// "pause()", "end()", "status(position,loaded,sampleTime)" at a set interval (the sample time in
// wall-clock epoch seconds, as the service's page sends it; optionally left out) and "error(code)". Reports reach
// the game a set delay later, with a seeded jitter that never reorders them.
#include <cstdint>
#include <string>

namespace engine {
namespace headless {

class SimulatedPageContext;

struct SimulatedVideoSettings {
    // Seconds of the video.
    double duration = 120.0;
    // Share of the video loaded per second; 0 loads it all at once.
    double loadRate = 0.0;
    // Seconds between status reports.
    double reportInterval = 0.25;
    // Seconds a report takes to arrive, and the most it may arrive earlier or later than that.
    double reportDelay = 0.0;
    double reportJitter = 0.0;
    // Seconds after the page loaded until the player is ready.
    double readyTime = 0.1;
    // Whether status reports carry the epoch seconds at which the position was read.
    bool sendSampleTime = true;
    // A player error reported this many seconds after the page loaded (negative: never).
    double errorAt = -1.0;
    int errorCode = 150;
    uint32_t seed = 1;
};

class SimulatedYoutubePage {
  public:
    // The page's path under the service root.
    static constexpr const char* kPath = "youtube/open_game_background?";

    // Serves the page at root + kPath in the simulated web with these settings.
    static void install(const std::string& root, const SimulatedVideoSettings& settings);
    static void uninstall(const std::string& root);

    // The page on show, or none.
    static SimulatedYoutubePage* current();

    explicit SimulatedYoutubePage(const SimulatedVideoSettings& settings);
    ~SimulatedYoutubePage();
    SimulatedYoutubePage(const SimulatedYoutubePage&) = delete;
    SimulatedYoutubePage& operator=(const SimulatedYoutubePage&) = delete;

    void onLoad(SimulatedPageContext& page, const std::string& url);
    void onScript(SimulatedPageContext& page, const std::string& script);
    // One frame of the page: loading, playback and the reports that are due.
    void tick();

    // The video's true position now (seconds), and the loaded share (0..1).
    double position();
    double loaded();
    bool isPlaying() const { return mPlaying && !mStalled && !mEnded; }
    bool isMuted() const { return mMuted; }
    int volume() const { return mVolume; }
    const std::string& videoId() const { return mVideoId; }
    // Scripts the page did not understand.
    int unknownScripts() const { return mUnknownScripts; }

  private:
    void advance(double now);
    void report(const std::string& call);

    SimulatedVideoSettings mSettings;
    SimulatedPageContext* mPage = nullptr;
    std::string mVideoId;
    double mLoadedAt = 0;
    double mLast = 0;
    double mPosition = 0;
    double mLoaded = 0;
    double mNextReport = 0;
    double mLastArrival = 0;
    bool mReady = false;
    bool mPlaying = false;
    bool mStalled = false;
    bool mEnded = false;
    bool mDestroyed = false;
    bool mErrorSent = false;
    bool mMuted = false;
    int mVolume = 100;
    int mUnknownScripts = 0;
    uint32_t mRandom;
};

}  // namespace headless
}  // namespace engine
