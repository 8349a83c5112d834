/*
 * Keeps the music time, in seconds, in mTime and in the stage timer together: a step reads how far
 * the timer has run, corrects it and writes it back. daAction runs as a system actor and picks the
 * step by mState; subclasses replace the steps. The video clock counts in from a negative time
 * while the video buffers, then steers towards the positions the player reports. The silent timer
 * just holds the time it is given.
 */
#include "Classes/DDSystem/ddAudio.h"

#include <algorithm>
#include <cmath>

#include "Classes/DDSystem/ddPlayLinks.h"
#include "Classes/DDSystem/ddSystem.h"
#include "Classes/DDSystem/ddTimer.h"
#include "Classes/DDSystem/ddView.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"

DDMusicPlayer* DDMusicPlayer::sMU = nullptr;
DDYoutubePlayer* DDYoutubePlayer::sYT = nullptr;
DDDummyPlayer* DDDummyPlayer::sDU = nullptr;

// Base clock.

DDMusicPlayer::DDMusicPlayer() : DSAction(DA_SYSTEM) {
    DD_ABORT_IF(sMU != nullptr, "double");
    sMU = this;
    ddStageTimerInitial();
}

DDMusicPlayer::~DDMusicPlayer() {
    DD_ABORT_IF(sMU != this, "disappear");
    sMU = nullptr;
}

int DDMusicPlayer::daAction() {
    switch (mState) {
        case kStopped:
            break;
        case kPreparing:
            muStatePrep();
            break;
        case kPlaying:
            muStatePlay();
            break;
        case kSeeking:
        case kPaused:
            muStateSeek();
            break;
        default:
            DD_ABORT_IF(true, "state %d", mState);
    }
    return 1;
}

void DDMusicPlayer::muPlay(float prepSec) {
    DD_ABORT_IF(prepSec > 0, "muPlay prepSec = %f", double(prepSec));
    mState = kPreparing;
    mTime = prepSec;
    ddStageTimerInitial(prepSec);
}

void DDMusicPlayer::muStatePrep() {
    mLast = mTime;
    mTime = ddStageTimerPassage();
    // Starts up to one 60 Hz frame early: at -0.01, waiting for 0 would begin the music on the
    // following frame, after its time.
    if (mTime >= -1.0f / 60.0f) muPlay();
}

void DDMusicPlayer::muStatePlay() {
    const float a = std::max(muCurrent(), 0.0f);
    const float p = ddStageTimerPassage();
    if (a == mLast) {
        mTime = p;
    } else {
        const float d = a - p;
        // A position that is ahead, or at least 0.3 s behind, is taken at once; a smaller lag
        // closes by 1/32. With the timer at 10.00, a report of 10.10 gives 10.10, 9.60 gives 9.60,
        // and 9.84 gives 10.00 - 0.005 = 9.995.
        mTime = (d > 0 || d <= -0.3f) ? a : p + d * 0.03125f;
    }
    ddStageTimerInitial(mTime);
    mLast = a;
}

void DDMusicPlayer::muStateSeek() {
    mLast = mTime;
    ddStageTimerInitial(mTime);
}

void DDMusicPlayer::muStatePause() {}

// Video clock.

namespace {
DDVideoPlayer* player() {
    return ddPlayLinks().videoPlayer();
}
}  // namespace

DDYoutubePlayer::DDYoutubePlayer() {
    DD_ABORT_IF(sYT != nullptr, "double");
    sYT = this;
    if (player()) player()->setVisible(false);
}

DDYoutubePlayer::~DDYoutubePlayer() {
    DD_ABORT_IF(sYT != this, "disappear");
    sYT = nullptr;
    if (player()) player()->pause();
    mTime = 0;
    mLast = 0;
}

void DDYoutubePlayer::muPlay(float prepSec) {
    DDMusicPlayer::muPlay(prepSec);
    if (player()) player()->mute(true);
}

void DDYoutubePlayer::muPlay() {
    if (mState == kPlaying) return;
    mState = kPlaying;
    mTolerance = 0;
    mLast = mTime;
    // The timer may have run on during a pause or seek, since this class's steps for those do
    // nothing, so it goes back to mTime.
    ddStageTimerInitial(mTime);
    restartFollowing();
    if (player()) player()->play();
}

void DDYoutubePlayer::muStop() {
    if (mState == kStopped) return;
    if (player()) {
        player()->pause();
        player()->seek(0);
    }
    mTolerance = 0;
    restartFollowing();
    mState = kStopped;
    mTime = 0;
    mLast = 0;
    ddStageTimerInitial(0);
}

void DDYoutubePlayer::muSeek(float s) {
    s = std::max(s, 0.0f);
    if (player()) player()->seek(s);
    mState = kSeeking;
    mTolerance = 0;
    restartFollowing();
    mTime = mLast = s;
    ddStageTimerInitial(s);
}

void DDYoutubePlayer::muPause() {
    if (mState == kPaused) return;
    if (player()) player()->pause();
    mState = kPaused;
    mTolerance = 0;
    // The pause takes the player's last reported position, not the smoothed time, so the clock can
    // step back: 12.30 with a last report of 12.10 stops at 12.10.
    mTime = mLast = std::max(muCurrent(), 0.0f);
    ddStageTimerInitial(mTime);
}

bool DDYoutubePlayer::muIsPlaying() {
    return mState == kPlaying;
}

bool DDYoutubePlayer::muIsFinished() {
    if (!player()) return false;
    // The last 0.2 s count as finished, so a 120 s video is over past 119.8 s even if no end state
    // has come.
    return player()->getPlayerState() == DDVideoPlayer::kEnd ||
           player()->getCurrentTime() > player()->getDuration() - 0.2f;
}

float DDYoutubePlayer::muCurrent() {
    return player() ? player()->getCurrentTime() : 0.0f;
}

bool DDYoutubePlayer::muIsPlayingByAPI() {
    return player() && player()->getPlayerState() == DDVideoPlayer::kPlay;
}

void DDYoutubePlayer::muStateSeek() {}

void DDYoutubePlayer::muStatePause() {}

void DDYoutubePlayer::holdAtMinusOne() {
    if (mTime >= -1.0f) {
        mTime = -1.0f;
        ddStageTimerInitial(-1.0f);
    }
}

void DDYoutubePlayer::requestLoadingView() {
    if (mOverlayRequest != OverlayRequest::kNotAsked) return;
    mOverlayRequest = OverlayRequest::kAsked;
    DDYoutubePlayer* self = this;
    ddRunOnMainThread([self] {
        if (sYT != self) return;  // the clock ended before the overlay was made
        self->mOverlayRequest = OverlayRequest::kAnswered;
        self->mLoadingView = ddPlayLinks().makeLoadingView([] {
            engine::log("onCancel");
            ddPlayLinks().endScreen(3);
        });
    });
}

void DDYoutubePlayer::removeLoadingView() {
    DDLoadingView* view = mLoadingView;
    // The member is cleared before the removal is queued, so no later frame uses a view that is
    // about to vanish.
    mLoadingView = nullptr;
    if (view) ddRunOnMainThread([view] { view->remove(); });
}

void DDYoutubePlayer::startFromTheTop() {
    mPrepStep = 3;
    if (player()) player()->seek(0);
    removeLoadingView();
}

// Moves mPrepStep on by these paths: 0, 1, 2, 3, 4 normally, 0 to 3 when the video is already
// fully loaded, and 1 to 3 when there is no overlay. Step 2 is left through the start button, not
// from here.
void DDYoutubePlayer::muStatePrep() {
    mLast = mTime;
    mTime = ddStageTimerPassage();
    DDVideoPlayer* video = player();
    const float loaded = video ? video->getLoadedFraction() : 0.0f;
    if (mLoadingView) mLoadingView->setNumber(int(loaded * 100));

    switch (mPrepStep) {
        case 0:
            if (!mLoadingView && mOverlayRequest != OverlayRequest::kAnswered) {
                requestLoadingView();
                break;
            }
            holdAtMinusOne();
            if (!video || video->getPlayerState() == DDVideoPlayer::kNone) break;
            // A share of 0 has not been reported yet (the page's "cued" can arrive before its first
            // status), and with nothing loaded buffering could not move on anyway: waiting for the
            // share keeps a loaded video from being taken for one still to buffer.
            if (loaded <= 0.0f) break;
            if (loaded < 1.0f) {
                mPrepStep = 1;
                video->mute(true);
            } else {
                startFromTheTop();
            }
            break;
        case 1: {
            holdAtMinusOne();
            if (!video) break;
            const float loadedSeconds = video->getDuration() * loaded;
            const float recordDuration = ddPlayLinks().recordDuration();
            // A record without a duration can only rely on the 15 s rule.
            const bool enough =
                (recordDuration > 0 && loadedSeconds / recordDuration >= 0.3f) || loadedSeconds >= 15.0f;
            // The video must have enough loaded and have really moved. With 200 s of video, 7%
            // loaded and a 40 s record, 14 s / 40 s = 0.35 is enough although 14 is below 15.
            if (!enough || video->getCurrentTime() < 0.5f) break;
            if (!mLoadingView) {
                // No overlay to offer the start button on: start as soon as it would be offered.
                startFromTheTop();
                break;
            }
            mPrepStep = 2;
            mLoadingView->setButtonType(1, [] {
                engine::log("onStart");
                // Goes through sYT, so a press after the clock has ended does nothing.
                if (sYT) sYT->startFromTheTop();
            });
            break;
        }
        case 2:
            mTime = -1.0f;
            ddStageTimerInitial(-1.0f);
            if (loaded >= 1.0f && mLoadingView) mLoadingView->setLoadingStatus(1);
            break;
        case 3:
            // Positions arrive late, so the rewind counts as done only when the player reports one
            // near the top; a count-in of 1.5 s follows.
            if (video && video->getCurrentTime() <= 0.2f) {
                video->pause();
                mPrepStep = 4;
                mTime = -1.5f;
                ddStageTimerInitial(-1.5f);
            }
            break;
        case 4:
            // The video starts with the clock at 0, so the first report confirms the clock.
            if (mTime >= 0.0f) {
                // muPlay copies mTime into mLast and the timer, so this frame's overshoot is
                // dropped first.
                mTime = 0.0f;
                ddStageTimerInitial(0.0f);
                muPlay();
                if (video) {
                    video->setVisible(true);
                    video->mute(false);
                }
            }
            break;
        default:
            DD_ABORT_IF(true, "prep step %d", mPrepStep);
    }
}

void DDYoutubePlayer::restartFollowing() {
    mReportsHeld = 0;
    mSnapToNextReport = true;
    mFollowingSince = engine::Clock::current().now();
    if (player()) mReportsSeen = player()->getReportCount();
}

void DDYoutubePlayer::takeReport() {
    DDVideoPlayer* video = player();
    if (!video || video->getReportCount() == mReportsSeen) return;
    mReportsSeen = video->getReportCount();
    const Report report{std::max(video->getCurrentTime(), 0.0f), video->getReportSampledAt()};
    mLast = report.position;
    // Read before the start or seek took effect: it tells where the music was, not where it is.
    if (report.sampledAt < mFollowingSince) return;
    // The band loosens by at most 1/30 s per report towards 0.5 s.
    mTolerance += std::clamp(0.5f - mTolerance, -1.0f / 30.0f, 1.0f / 30.0f);
    // A report far behind the others means the music went back: the older ones no longer hold.
    double current = 0;
    const double now = engine::Clock::current().now();
    // The estimate takes the largest position, so old reports would otherwise hold the clock ahead
    // after a jump back. With an estimate of 50.0, a report worth 49.2 now is below 49.5 and
    // clears them.
    if (estimate(now, current) && report.position + (now - report.sampledAt) < current - 0.5) mReportsHeld = 0;
    if (mReportsHeld == kReportsKept) {
        std::copy(mReports + 1, mReports + kReportsKept, mReports);
        --mReportsHeld;
    }
    mReports[mReportsHeld++] = report;
}

bool DDYoutubePlayer::estimate(double now, double& position) const {
    if (mReportsHeld == 0) return false;
    const DDVideoPlayer* video = player();
    const int state = video ? video->getPlayerState() : DDVideoPlayer::kNone;
    // A paused, buffering or finished video stands where it last said.
    const bool advancing = state != DDVideoPlayer::kPause && state != DDVideoPlayer::kBuffering &&
                           state != DDVideoPlayer::kSeekBuffering && state != DDVideoPlayer::kEnd;
    position = -1e30;
    for (int i = 0; i < mReportsHeld; ++i) {
        const Report& r = mReports[i];
        // At time 6.5, position 10.0 read at 5.0 gives 11.5 and 10.9 read at 6.1 gives 11.3, so
        // 11.5 wins.
        position = std::max(position, double(r.position) + (advancing ? now - r.sampledAt : 0.0));
    }
    return true;
}

void DDYoutubePlayer::muStatePlay() {
    takeReport();
    double p = ddStageTimerPassage();
    double target = 0;
    if (estimate(engine::Clock::current().now(), target)) {
        if (mSnapToNextReport) {
            p = target;
            mSnapToNextReport = false;
        } else {
            // Steer with a bounded step, and never further from the estimate than the band.
            const double back = target > p - kLateReportGap ? kSteerMostStepBack : kSteerMostStep;
            // From 20.000, a target of 20.010 moves the clock 0.0015 forward and 20.100 the full
            // 0.002; 19.950 moves it back 0.0005 and 19.800 back 0.002.
            p += std::clamp((target - p) * kSteerGain, -back, kSteerMostStep);
            // Applied after the step, the band overrides its limit: with a tolerance of 1/30 and a
            // target of 19.800, the clock drops to about 19.833 at once.
            p = std::clamp(p, target - mTolerance, target + mTolerance);
        }
    }
    mTime = float(p);
    ddStageTimerInitial(mTime);
}

// Silent timer.

DDDummyPlayer::DDDummyPlayer() {
    // The base constructor has already claimed sMU, so this timer and the video clock cannot exist
    // together.
    DD_ABORT_IF(sDU != nullptr, "sDU double");
    sDU = this;
}

DDDummyPlayer::~DDDummyPlayer() {
    DD_ABORT_IF(sDU != this, "sDU disappear");
    sDU = nullptr;
}
