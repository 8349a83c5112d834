#pragma once
// Figures of a desktop play: how far the play clock is from the player page's own media position
// at the same instant, how long the parts of a frame take, and the delay from a click reaching the
// window to the end of the frame that judged it.
#include <string>
#include <vector>

#include "engine/json/Json.h"

namespace engine {
namespace desktop {
class DesktopHost;
}
}  // namespace engine

class PlayFigures {
  public:
    explicit PlayFigures(engine::desktop::DesktopHost& host);

    // The page's reports, as the host's navigation observer sees them.
    void onNavigation(const std::string& url);
    // Around every frame.
    void beforeFrame();
    void afterFrame();

    Json::object result() const;

  private:
    struct Report {
        double sampled;   // epoch seconds at which the page read the position
        double position;  // the media element's currentTime
    };
    struct FrameSample {
        double epoch;     // epoch seconds at the start of the frame
        double playTime;  // the play clock the frame ran with
    };

    engine::desktop::DesktopHost& mHost;
    std::vector<Report> mReports;
    std::vector<FrameSample> mFrames;
    std::vector<double> mClickDelays;
    double mFrameEpoch = 0;
    int mJudgedBefore = 0;
    std::size_t mPressesSeen = 0;
};
