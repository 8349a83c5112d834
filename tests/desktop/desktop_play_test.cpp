// The desktop game against the reference service on 127.0.0.1: the real player page in a real web
// view plays a generated sample song, the player bot plays its chart to the end over scripted
// input, and the back key pauses the play on the way.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "Classes/DDSystem/RuraZizoredor.h"
#include "Classes/DDSystem/ddAudio.h"
#include "Classes/GameBM/Note/bmNoteBase.h"
#include "Classes/GameBM/Score/Score.h"
#include "Classes/GameBM/VazadeData.h"
#include "Classes/app/GameStart.h"
#include "Classes/scene/RuraZizoredorScene.h"
#include "Classes/scene/YoutubeWebPlayer.h"
#include "engine/backends/desktop/DesktopHost.h"
#include "engine/core/Log.h"
#include "engine/json/Json.h"
#include "engine/scene/Director.h"
#include "tools/quilmora/Autoplay.h"
#include "ServiceProcess.h"
#include "tests/play_games_account.h"

namespace fs = std::filesystem;
using engine::desktop::DesktopHost;

namespace {

// The shortest sample song and its first chart, from the build's sample list.
struct Sample {
    std::string media, chartText;
    double seconds = 0;
};

Sample shortestSample() {
    Sample best;
    std::ifstream in(fs::path(QUILMORA_SAMPLES) / "samples.json");
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    const Json samples = Json::parse(text.str(), error);
    for (const Json& song : samples["songs"].array_items()) {
        const double seconds = song["duration_ms"].number_value() / 1000;
        if (song["charts"].array_items().empty() || song["id"].string_value() == "quilmora-tutorial") continue;
        if (!best.media.empty() && seconds >= best.seconds) continue;
        const std::string file = song["charts"][0]["file"].string_value();
        std::ifstream chart(fs::path(QUILMORA_SAMPLES) / file);
        std::stringstream chartText;
        chartText << chart.rdbuf();
        best = {song["id"].string_value(), chartText.str(), seconds};
    }
    return best;
}

int liveNotes() {
    int n = 0;
    for (DSAction* a = DSAction::daFirst(4); a; a = a->daNext())
        if (auto* note = dynamic_cast<BMNoteBase*>(a); note && note->mState == BMNoteBase::kStateMove) ++n;
    return n;
}

bool paused() {
    return DDStroke::dsmThis && DDStroke::dsmThis->mPause;
}

TEST(DesktopPlay, SampleChartPlaysToTheEndOverThePlayerPageAndTheBackKeyPauses) {
    const fs::path dir = fs::path(QUILMORA_TEST_OUTPUT) / "desktop_play";
    fs::remove_all(dir);
    ServiceProcess service(dir / "service");
    ASSERT_FALSE(service.root().empty()) << "the service did not start; see " << (dir / "service" / "service.log");
    setenv("QUILMORA_SERVICE_ROOT", service.root().c_str(), 1);
    setenv("QUILMORA_WRITABLE_DIR", (dir / "save/").c_str(), 1);
    gUseTestPlayGamesAccount((dir / "save").string());
    fs::create_directories(dir / "save");
    const Sample sample = shortestSample();
    ASSERT_FALSE(sample.media.empty()) << "no sample songs in " << QUILMORA_SAMPLES;
    engine::LogCapture quiet;
    ASSERT_EQ(gChartProblem(sample.chartText), "");

    std::unique_ptr<DesktopHost> host = DesktopHost::create({});
    ASSERT_NE(host, nullptr);
    gStartGame();
    VazadeData* record = VazadeData::create();
    record->video_id = sample.media;
    record->youtube_title = sample.media;
    record->vazade_data = sample.chartText;
    record->youtube_duration = int(sample.seconds + 1);
    engine::Director::getInstance()->runWithScene(RuraZizoredorScene::createScene(5, 0, record));

    DesktopAutoplay bot(*host, false);
    // Frames the machine held up past 0.25 s while the song played: a press made during one is
    // judged at most that long before the frame that reads it, so it can come too late for its
    // note. Only those can cost a note; on a machine that keeps up there are none.
    int heldUpFrames = 0;
    auto lastFrame = std::chrono::steady_clock::now();
    host->setBeforeFrame([&] {
        const auto now = std::chrono::steady_clock::now();
        if (DDMusicPlayer::sMU && DDMusicPlayer::sMU->mState == DDMusicPlayer::kPlaying &&
            now - lastFrame > std::chrono::milliseconds(250))
            ++heldUpFrames;
        lastFrame = now;
        bot.beforeFrame();
    });
    auto handedOver = [] {
        const PlayHandOver& h = RuraZizoredorScene::lastHandOver();
        return h.status != 0 && !h.nextScene.empty();
    };
    auto playTime = [] { return DDMusicPlayer::sMU ? DDMusicPlayer::sMU->mTime : 0.0f; };
    auto playing = [] { return DDMusicPlayer::sMU && DDMusicPlayer::sMU->mState == DDMusicPlayer::kPlaying; };

    // The page loads, reports its player ready and plays when the start button is pressed.
    ASSERT_TRUE(host->runUntil([&] { return playing() && playTime() > 1; }, 60)) << "the song never played";

    // Notes on their way down: the window shows them over the page, which shows where the game
    // layer is clear.
    auto judged = [] { return Score::sThis ? Score::sThis->mJudged : 0; };
    ASSERT_TRUE(host->runUntil([&] { return (judged() >= 4 && liveNotes() >= 2) || handedOver(); }, 60));
    ASSERT_FALSE(handedOver());
    const engine::Image window = host->windowPixels();
    const engine::Image game = host->gameLayerPixels();
    host->saveWindowScreenshot((dir / "window.png").string());
    game.savePNG((dir / "game_layer.png").string());
    ASSERT_EQ(window.width, game.width);
    ASSERT_EQ(window.height, game.height);
    long opaque = 0, opaqueSame = 0, clear = 0, clearLit = 0, drawnOnField = 0;
    for (std::size_t i = 0; i < game.pixels.size(); i += 4) {
        const uint8_t* g = &game.pixels[i];
        const uint8_t* w = &window.pixels[i];
        // Below the header: the notes, the line and their effects.
        if (i / 4 / std::size_t(game.width) > std::size_t(game.height) / 8 && g[3] > 128) ++drawnOnField;
        if (g[3] == 255) {
            ++opaque;
            opaqueSame += std::abs(g[0] - w[0]) <= 2 && std::abs(g[1] - w[1]) <= 2 && std::abs(g[2] - w[2]) <= 2;
        } else if (g[3] == 0) {
            ++clear;
            clearLit += w[0] + w[1] + w[2] > 24;
        }
    }
    EXPECT_GT(opaque, 1000);  // the header, the line and the notes
    EXPECT_GT(drawnOnField, 2000) << "no notes drawn";
    EXPECT_GT(opaqueSame, opaque * 95 / 100);
    EXPECT_GT(clear, long(game.width) * game.height / 4);
    EXPECT_GT(clearLit, clear / 2) << "the page does not show under the game";

    // The back key, as a person presses it, pauses the play; continue goes on.
    const int before = RuraZizoredorScene::lastHandOver().status;
    const std::string key = "xdotool windowfocus --sync " + std::to_string(host->windowId()) + " key Escape";
    ASSERT_EQ(std::system(key.c_str()), 0);
    ASSERT_TRUE(host->runUntil(paused, 10)) << "the back key did not pause the play";
    bot.release();
    const int64_t menuOpen = host->getFrameCount() + 40;
    ASSERT_TRUE(host->runUntil([&] { return host->getFrameCount() >= menuOpen; }, 10));
    bot.tapField(161, 236);  // the pause menu's continue
    ASSERT_TRUE(host->runUntil([] { return !paused(); }, 10));
    EXPECT_EQ(RuraZizoredorScene::lastHandOver().status, before);

    // To the end, every note played.
    ASSERT_TRUE(host->runUntil(handedOver, sample.seconds + 60));
    const Scores& s = RuraZizoredorScene::lastHandOver().scores;
    EXPECT_EQ(RuraZizoredorScene::lastHandOver().status, 1);
    EXPECT_LE(s.miss, heldUpFrames) << "notes missed in frames the machine did not hold up";
    EXPECT_EQ(s.judged, s.total);
    EXPECT_GT(s.total, 0);
    EXPECT_TRUE(s.cleared);
    host.reset();
}

}  // namespace
