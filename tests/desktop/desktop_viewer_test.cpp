// The chart viewer on the desktop: a real mouse drag in a real window scrubs the chart, nothing
// is judged, and the footer's back button, clicked, leaves the viewer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Classes/DDSystem/ddAudio.h"
#include "Classes/GameBM/Score/Score.h"
#include "Classes/GameBM/VazadeData.h"
#include "Classes/GameBM/ViewerUI.h"
#include "Classes/app/GameStart.h"
#include "Classes/scene/RuraZizoredorScene.h"
#include "engine/backends/desktop/DesktopHost.h"
#include "engine/core/Log.h"
#include "engine/scene/Director.h"
#include "tests/play_games_account.h"

namespace fs = std::filesystem;
using engine::desktop::DesktopHost;

namespace {

// Taps every half second from 2 s to 31.5 s.
std::string chart() {
    std::string text;
    for (int i = 0; i < 60; ++i) text += "1 " + std::to_string(2000 + i * 500) + " " + std::to_string(64 + (i % 5) * 160) + " 0\n";
    return text + "0 31500 0 0\n";
}

// Runs an xdotool command line against the window.
int xdotool(const DesktopHost& host, const std::string& steps) {
    const std::string w = std::to_string(host.windowId());
    std::string command = "xdotool";
    for (std::size_t at = 0; at <= steps.size();) {
        std::size_t end = steps.find(';', at);
        if (end == std::string::npos) end = steps.size();
        std::string step = steps.substr(at, end - at);
        if (step.rfind("mousemove ", 0) == 0) step = "mousemove --window " + w + step.substr(9);
        command += " " + step;
        at = end + 1;
    }
    return std::system((command + " &").c_str());
}

TEST(DesktopViewer, AMouseDragScrubsTheChartAndBackLeaves) {
    const fs::path dir = fs::path(QUILMORA_TEST_OUTPUT) / "desktop_viewer";
    fs::remove_all(dir);
    fs::create_directories(dir / "save");
    setenv("QUILMORA_WRITABLE_DIR", (dir / "save/").c_str(), 1);
    gUseTestPlayGamesAccount((dir / "save").string());
    // No service: the viewer needs none until play is pressed.
    setenv("QUILMORA_SERVICE_ROOT", "http://127.0.0.1:1/", 1);
    engine::LogCapture quiet;
    std::unique_ptr<DesktopHost> host = DesktopHost::create({});
    ASSERT_NE(host, nullptr) << "no display or no GL";
    gStartGame();
    VazadeData* record = VazadeData::create();
    record->vazade_id = "1";
    record->video_id = "viewer-test";
    record->youtube_title = "viewer test";
    record->vazade_data = chart();
    engine::Director::getInstance()->runWithScene(RuraZizoredorScene::createScene(4, 0, record));
    auto viewTime = [] { return DDMusicPlayer::sMU ? DDMusicPlayer::sMU->mTime : -1.0f; };
    ASSERT_TRUE(host->runUntil([&] { return ViewerUI::sThis && viewTime() >= 0; }, 20));
    // The footer slides in.
    ASSERT_TRUE(host->runUntil([&] { return host->getFrameCount() > 90; }, 20));
    ASSERT_TRUE(ViewerUI::sThis->showsHowTo());

    // A drag down the field, ten pixels every 16 ms: the notes (and the time) follow the mouse.
    std::string drag = "mousemove 270 200;mousedown 1";
    for (int y = 210; y <= 600; y += 10) drag += ";sleep 0.016;mousemove 270 " + std::to_string(y);
    drag += ";mouseup 1";
    ASSERT_EQ(xdotool(*host, drag), 0);
    ASSERT_TRUE(host->runUntil([&] { return viewTime() > 1.0f; }, 20)) << "the drag did not scrub the chart";
    EXPECT_FALSE(ViewerUI::sThis->showsHowTo());
    host->runUntil([] { return false; }, 1.0);
    host->saveWindowScreenshot((dir / "window.png").string());
    ASSERT_NE(Score::sThis, nullptr);
    EXPECT_EQ(Score::sThis->mJudged, 0);
    EXPECT_EQ(Score::sThis->mPoints, 0);

    // The footer's back button (beside play: 290 of the movie's 1080, 96 up from its 200 high
    // bottom edge), clicked, ends the viewer with status 4.
    ASSERT_EQ(xdotool(*host, "mousemove 145 912;click 1"), 0);
    ASSERT_TRUE(host->runUntil([] { return RuraZizoredorScene::lastHandOver().status == 4; }, 20));
}

}  // namespace
