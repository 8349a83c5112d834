#pragma once
// The music clocks. Everything in play is timed by one clock: the video clock follows the
// embedded video player, whose position arrives now and then and late, by running on the stage
// clock and steering towards the reports; before the music it counts in from a negative time while
// the video buffers. The silent timer serves the chart viewer, which moves it itself.
// The play time is sMU->mTime + sMU->mCalibration.
#include <functional>

#include "Classes/DDSystem/dsAction.h"

// The loading overlay the video clock shows while the video buffers.
class DDLoadingView {
  public:
    virtual ~DDLoadingView() = default;
    // The loaded share in percent.
    virtual void setNumber(int percent) = 0;
    // Type 1 turns the cancel button into a start button that calls onStart.
    virtual void setButtonType(int type, std::function<void()> onStart) = 0;
    // Status 1 shows the video as fully loaded.
    virtual void setLoadingStatus(int status) = 0;
    // Takes the overlay off the screen; the object is gone afterwards.
    virtual void remove() = 0;
};

// The video player the video clock follows: it starts, stops and moves the video, and tells the
// state, position and loaded share its page last reported. The play host owns it and hands it
// over through ddPlayLinks().videoPlayer.
class DDVideoPlayer {
  public:
    // Player states, set by the page's reports and ahead of them by the game's own commands.
    enum : int {
        kNone = 0,
        kEnd = 1,
        kPlay = 2,
        kPause = 3,
        kCommandSent = 4,
        kBuffering = 5,
        kSeekBuffering = 6,
        kCued = 7,
        kLoadBusy = 8,
    };

    virtual ~DDVideoPlayer() = default;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void seek(float s) = 0;
    virtual void mute(bool on) = 0;
    virtual void setVisible(bool visible) = 0;

    virtual float getDuration() const = 0;
    virtual float getCurrentTime() const = 0;
    virtual int getPlayerState() const = 0;
    virtual float getLoadedFraction() const = 0;
    // Counts the position reports received, so a report of an unchanged position is still seen.
    virtual unsigned getReportCount() const = 0;
    // The engine clock's reading (Clock::now) at which the last reported position was true.
    virtual double getReportSampledAt() const = 0;
};

class DDMusicPlayer : public DSAction {
  public:
    enum : int { kStopped = 0, kPreparing = 1, kPlaying = 2, kSeeking = 3, kPaused = 4 };

    DDMusicPlayer();
    ~DDMusicPlayer() override;
    int daAction() override;

    virtual void muStatePrep();
    virtual void muStatePlay();
    virtual void muStateSeek();
    virtual void muStatePause();
    // Starts the count-in at prepSec (not positive).
    virtual void muPlay(float prepSec);
    virtual void muPlay() = 0;
    virtual void muStop() = 0;
    virtual void muSeek(float s) = 0;
    virtual void muPause() = 0;
    virtual bool muIsPlaying() = 0;
    virtual bool muIsFinished() = 0;
    virtual float muCurrent() = 0;
    virtual bool muIsPlayingByAPI() = 0;

    // Seconds added to the time to give the play time.
    float mCalibration = 0;
    int mState = kStopped;
    // Seconds; negative during the count-in.
    float mTime = 0;
    // The previous time, or for the video clock the last position the player reported.
    float mLast = 0;

    static DDMusicPlayer* sMU;
};

class DDYoutubePlayer : public DDMusicPlayer {
  public:
    DDYoutubePlayer();
    ~DDYoutubePlayer() override;

    void muStatePrep() override;
    void muStatePlay() override;
    void muStateSeek() override;
    void muStatePause() override;
    void muPlay(float prepSec) override;
    void muPlay() override;
    void muStop() override;
    void muSeek(float s) override;
    void muPause() override;
    bool muIsPlaying() override;
    bool muIsFinished() override;
    float muCurrent() override;
    bool muIsPlayingByAPI() override;

    // 0 waiting for the player, 1 buffering, 2 waiting for the start button, 3 rewinding, 4 count-in.
    int mPrepStep = 0;
    // How far, in seconds, the clock may run from the estimated music position (0 ... 0.5).
    float mTolerance = 0;
    DDLoadingView* mLoadingView = nullptr;

    // The music position now as the recent reports tell it: each report moved on by the time
    // since its position was read, and the largest of them, since a report can only be late.
    // False while no report has come since the last start or seek.
    bool estimate(double now, double& position) const;

    // Reports kept for the estimate.
    static constexpr int kReportsKept = 8;
    // The share of the distance to the estimate closed in one frame, and the most the clock may
    // be moved forward or back in one frame (seconds): the music plays on smoothly. An estimate
    // behind the clock by less than reports are late is most often only late reports, so the
    // clock gives way to it slowly; further behind, the music itself has slipped.
    static constexpr double kSteerGain = 0.15;
    static constexpr double kSteerMostStep = 0.002;
    static constexpr double kSteerMostStepBack = 0.0005;
    static constexpr double kLateReportGap = 0.1;

    static DDYoutubePlayer* sYT;

  private:
    struct Report {
        float position;
        // Engine clock seconds at which the position was true.
        double sampledAt;
    };
    // Forgets the reports and takes the next one as the position outright.
    void restartFollowing();
    // Takes in the player's newest report, if one came since the last frame.
    void takeReport();
    Report mReports[kReportsKept] = {};
    int mReportsHeld = 0;
    unsigned mReportsSeen = 0;
    bool mSnapToNextReport = true;
    // Engine clock seconds of the last start or seek: positions read before it are out of date.
    double mFollowingSince = 0;
    // Holds the count-in at -1 s while the video is not ready.
    void holdAtMinusOne();
    void requestLoadingView();
    void removeLoadingView();
    // Rewinds the video to start the count-in from the top (step 3) and takes the overlay away.
    void startFromTheTop();
    // The overlay is made on the main thread after the frame that asks for it; once that has run,
    // the count-in goes on with the overlay or, when the overlay module is absent, without one.
    enum class OverlayRequest { kNotAsked, kAsked, kAnswered };
    OverlayRequest mOverlayRequest = OverlayRequest::kNotAsked;
};

class DDDummyPlayer : public DDMusicPlayer {
  public:
    DDDummyPlayer();
    ~DDDummyPlayer() override;

    void muStatePrep() override {}
    void muStatePlay() override {}
    void muStateSeek() override {}
    using DDMusicPlayer::muPlay;
    void muPlay() override {}
    void muStop() override {}
    void muSeek(float s) override { mTime = s > 0 ? s : 0; }
    void muPause() override {}
    virtual void muReset() {}
    bool muIsPlaying() override { return false; }
    bool muIsFinished() override { return false; }
    float muCurrent() override { return mTime; }
    bool muIsPlayingByAPI() override { return false; }

    static DDDummyPlayer* sDU;
};
