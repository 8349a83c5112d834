#pragma once
// The video player of a play: the video site's player inside a page of the online service, shown
// in the engine's web view. The game controls it with JavaScript calls; the page reports its state,
// position and loaded share by navigating to native: addresses, which are intercepted here.
#include <string>
#include <vector>

#include "Classes/DDSystem/ddAudio.h"

namespace engine {
class WebView;
}

class YoutubeWebPlayer : public DDVideoPlayer {
  public:
    YoutubeWebPlayer();
    ~YoutubeWebPlayer() override;
    YoutubeWebPlayer(const YoutubeWebPlayer&) = delete;
    YoutubeWebPlayer& operator=(const YoutubeWebPlayer&) = delete;

    // Loads the player page for a video; the same id again only plays. A duration that is not
    // positive is taken as 549 s.
    void setVideoID(const std::string& id, float duration);
    void play() override;
    void pause() override;
    void seek(float s) override;
    void mute(bool on) override;
    // Clamps to 0-100.
    void setVolume(int v);
    int getVolume() const { return mVolume; }
    void setVisible(bool visible) override;
    // Gives the web view to the screen on show: the engine's web view is a platform overlay, not
    // a scene node, so this lays it over that screen's visible area.
    void doAddChild();

    // A native: address split into its command name and arguments; false when it is none. The
    // name and arguments reuse the strings they already hold, so a steady stream of reports of
    // one shape allocates nothing.
    static bool getSchemeCommand(const std::string& url, std::string& name, std::vector<std::string>& args);
    // The web view's before-load callback: acts on the page's reports and refuses their loads.
    bool onShouldStartLoading(const std::string& url);

    const std::string& getVideoID() const { return mVideoID; }
    float getDuration() const override { return mDuration; }
    float getCurrentTime() const override { return mPosition; }
    int getPlayerState() const override { return mState; }
    float getLoadedFraction() const override { return mLoaded; }
    unsigned getReportCount() const override { return mReportCount; }
    // The engine clock's reading (Clock::now) at which the last reported position was true: when
    // the page sent its own sample time, the arrival moved back by the report's age, else the
    // arrival itself.
    double getReportSampledAt() const override { return mReportSampledAt; }
    engine::WebView* getWebView() const { return mWebView; }

    static YoutubeWebPlayer* sInstance;

  private:
    void evaluate(const std::string& script);

    std::string mVideoID;
    float mDuration = 0;
    float mPosition = 0;
    int mState = kNone;
    float mLoaded = 0;
    unsigned mReportCount = 0;
    double mReportSampledAt = 0;
    int mVolume = 0;
    engine::WebView* mWebView = nullptr;
    // The last report's command, kept for its buffers (the page reports several times a second).
    std::string mCommandName;
    std::vector<std::string> mCommandArgs;
};
