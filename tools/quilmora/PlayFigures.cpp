#include "tools/quilmora/PlayFigures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Classes/DDSystem/ddAudio.h"
#include "Classes/GameBM/Score/Score.h"
#include "engine/backends/desktop/DesktopHost.h"
#include "engine/core/Clock.h"

namespace {

Json::object spread(std::vector<double> values) {
    if (values.empty()) return {{"count", 0}};
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return {{"count", int(n)},
            {"median", values[n / 2]},
            {"p99", values[std::min(n - 1, n * 99 / 100)]},
            {"max", values.back()}};
}

// The video clock starts a little behind the media and catches up by a share of the difference per
// frame; from this play time on it has.
constexpr double kSteadyFrom = 4.0;

bool musicPlaying() {
    return DDMusicPlayer::sMU && DDMusicPlayer::sMU->mState == DDMusicPlayer::kPlaying;
}

}  // namespace

PlayFigures::PlayFigures(engine::desktop::DesktopHost& host) : mHost(host) {}

void PlayFigures::onNavigation(const std::string& url) {
    // "native:status(position,loaded,sampled)": only reports that say when they were read count.
    double position = 0, loaded = 0, sampled = 0;
    if (std::sscanf(url.c_str(), "native:status(%lf,%lf,%lf)", &position, &loaded, &sampled) == 3 && sampled > 0)
        mReports.push_back({sampled, position});
}

void PlayFigures::beforeFrame() {
    mFrameEpoch = engine::Clock::current().epochSeconds();
    mJudgedBefore = Score::sThis ? Score::sThis->mJudged : 0;
}

void PlayFigures::afterFrame() {
    if (musicPlaying() && DDMusicPlayer::sMU->mTime > 0)
        mFrames.push_back({mFrameEpoch, double(DDMusicPlayer::sMU->mTime)});
    // A judgement in the frame that delivered a click: the click's delay to the frame's end.
    const auto& presses = mHost.pressArrivals();
    const int judged = Score::sThis ? Score::sThis->mJudged : 0;
    for (; mPressesSeen < presses.size(); ++mPressesSeen) {
        const engine::desktop::PressArrival& press = presses[mPressesSeen];
        if (press.frame != mHost.getFrameCount()) continue;
        if (judged > mJudgedBefore && !mHost.frameTimings().empty())
            mClickDelays.push_back((mHost.frameTimings().back().end - press.seconds) * 1000);
    }
}

Json::object PlayFigures::result() const {
    // The media position at a frame's instant, from the two reports around it, while the media
    // played at its own pace between them (no seek, stall or pause).
    std::vector<double> errors, steady;
    std::size_t r = 0;
    for (const FrameSample& f : mFrames) {
        while (r + 1 < mReports.size() && mReports[r + 1].sampled < f.epoch) ++r;
        if (r + 1 >= mReports.size() || mReports[r].sampled > f.epoch) continue;
        const Report& a = mReports[r];
        const Report& b = mReports[r + 1];
        const double span = b.sampled - a.sampled;
        if (span <= 0 || span > 0.5 || std::fabs((b.position - a.position) / span - 1) > 0.1) continue;
        const double media = a.position + (f.epoch - a.sampled) * (b.position - a.position) / span;
        errors.push_back(std::fabs(f.playTime - media) * 1000);
        if (f.playTime >= kSteadyFrom) steady.push_back(errors.back());
    }
    std::vector<double> game, readback, paint;
    for (const engine::desktop::FrameTiming& t : mHost.frameTimings()) {
        game.push_back(t.game);
        readback.push_back(t.readback);
        paint.push_back(t.paint);
    }
    return {{"play_clock_error_ms", spread(errors)},
            {"play_clock_error_from_4s_ms", spread(steady)},
            {"status_reports", int(mReports.size())},
            {"frame_ms", Json::object{{"game", spread(game)}, {"readback", spread(readback)}, {"paint", spread(paint)}}},
            {"click_to_judgement_ms", spread(mClickDelays)}};
}
