#pragma once
// A real play screen on the headless backend: the play host, the stages with their pictures, the
// simulated video page, a chart of rows and touches in field or design coordinates.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Classes/DDSystem/RuraZizoredor.h"
#include "Classes/DDSystem/ddAudio.h"
#include "Classes/DDSystem/ddResourceCommon.h"
#include "Classes/DDSystem/ddView.h"
#include "Classes/DDSystem/dsAction.h"
#include "Classes/DDSystem/dvSetup.h"
#include "Classes/Game/ddGame.h"
#include "Classes/GameBM/Note/bmNoteBase.h"
#include "Classes/GameBM/Score/Score.h"
#include "Classes/GameBM/Stage/S90GamePlay.h"
#include "Classes/GameBM/VazadeData.h"
#include "Classes/GameBM/bmVazade.h"
#include "Classes/data/GameSetting.h"
#include "Classes/app/GameModules.h"
#include "Classes/scene/RuraZizoredorScene.h"
#include "Classes/scene/YoutubeNode.h"
#include "engine/backends/headless/HeadlessHost.h"
#include "engine/backends/headless/SimulatedWeb.h"
#include "engine/backends/headless/SimulatedYoutubePage.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "support/PlayerBot.h"
#include "tests/play_games_account.h"

using engine::headless::InputEvent;
using engine::headless::SimulatedVideoSettings;
using engine::headless::SimulatedYoutubePage;

struct ChartRow {
    int type, t, p;
};

// Chart text of the rows plus the terminating row at the last time.
inline std::string chartOf(const std::vector<ChartRow>& rows) {
    std::string text;
    int last = 0;
    for (const ChartRow& r : rows) {
        text += std::to_string(r.type) + " " + std::to_string(r.t) + " " + std::to_string(r.p) + " 0\n";
        last = std::max(last, r.t);
    }
    return text + "0 " + std::to_string(last) + " 0 0\n";
}

// n taps from `from` ms every `step` ms across the lanes.
inline std::vector<ChartRow> taps(int n, int from = 2000, int step = 400) {
    std::vector<ChartRow> rows;
    for (int i = 0; i < n; ++i) rows.push_back({1, from + i * step, 64 + (i % 5) * 160});
    return rows;
}

class StageFixture : public ::testing::Test {
  protected:
    std::string mOldRoot;
    static constexpr int kW = 270, kH = 480;
    static constexpr const char* kRoot = "http://stage-test/";

    void SetUp() override {
        mDir = std::filesystem::temp_directory_path() / ("qm_stages_" + std::to_string(::getpid()));
        std::filesystem::create_directories(mDir);
        setenv("QUILMORA_WRITABLE_DIR", (mDir.string() + "/").c_str(), 1);
        host = engine::headless::HeadlessHost::create(kW, kH);
        ASSERT_TRUE(host);
        engine::headless::SimulatedWeb::getInstance().install();
        if (const char* root = getenv("QUILMORA_SERVICE_ROOT")) mOldRoot = root;
        setenv("QUILMORA_SERVICE_ROOT", kRoot, 1);
        engine::FileUtils::getInstance().setSearchPaths({""});
        ddResourceAddSearchPaths();
        gUseTestPlayGamesAccount(mDir.string());
        gInstallGameModules();
        gVazadeSetDebugOutput(nullptr);
        GameSetting::setSpeed(0);
        GameSetting::setMovebar(false);
        GameSetting::setCalibrate(0);
        GameSetting::setSkin(0);
    }
    void TearDown() override {
        drop();
        if (mOldRoot.empty()) {
            unsetenv("QUILMORA_SERVICE_ROOT");
        } else {
            setenv("QUILMORA_SERVICE_ROOT", mOldRoot.c_str(), 1);
        }
        host.reset();
        std::filesystem::remove_all(mDir);
    }

    // A play of the chart (stage 5) or the tutorial (stage 2) with a video of `seconds` that the
    // page loads at `loadRate` per second (0: at once).
    void start(DS_STAGE stage, const std::string& chart, double seconds, SimulatedVideoSettings video = {}) {
        video.duration = seconds;
        SimulatedYoutubePage::install(kRoot, video);
        VazadeData* record = VazadeData::create();
        record->video_id = "stage-test";
        record->youtube_title = "stage test";
        record->vazade_data = chart;
        record->youtube_duration = int(std::ceil(seconds));
        record->best_score = recordBestScore;
        record->vazade_coin_value = coinValueOfNextRecord;
        mPlay = RuraZizoredorScene::createScene(stage, 0, record);
        ASSERT_TRUE(mPlay);
        engine::Director::getInstance()->runWithScene(mPlay);
    }

    // Drops the screen and whatever play is still running, and the page.
    void drop() {
        engine::Director::getInstance()->reset();
        if (RuraZizoredor::ddmThis) RuraZizoredorDispose();
        if (YoutubeNode* node = YoutubeNode::peekInstance()) node->release();
        SimulatedYoutubePage::uninstall(kRoot);
        beforeFrame = nullptr;
        mPlay = nullptr;
        // The director's reset forgets the host's frame size.
        ddViewSetFrameSize(kW, kH);
    }

    void frame(int n = 1) {
        for (int i = 0; i < n; ++i) {
            if (beforeFrame) beforeFrame();
            host->stepFrame();
        }
    }
    // Runs frames until the condition holds; false when it did not within `limit` frames.
    bool runUntil(const std::function<bool()>& done, int limit) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            frame();
        }
        return done();
    }
    // The play screen has handed over and the next screen runs.
    bool ended() const {
        engine::Scene* running = engine::Director::getInstance()->getRunningScene();
        return running && running != mPlay && !RuraZizoredorScene::lastHandOver().nextScene.empty();
    }
    static float playTime() { return BMNoteBase::ntPlayTime(); }
    static bool paused() { return DDStroke::dsmThis && DDStroke::dsmThis->mPause; }
    static bool playing() { return DDMusicPlayer::sMU && DDMusicPlayer::sMU->mState == DDMusicPlayer::kPlaying; }

    // A touch at a field point (what the game's touch layer maps back to that point).
    void fieldTouch(InputEvent::Kind kind, float x, float y, int finger = 4) {
        const float px = (x - gTouchWofs) * kW / gScrW, py = (y - gTouchHofs) * kH / gScrH;
        host->queueInput(InputEvent::touch(kind, host->getFrameCount() + 1, finger, engine::Vec2(px, py)));
    }
    void fieldTap(float x, float y, int finger = 4) {
        fieldTouch(InputEvent::Kind::TOUCH_DOWN, x, y, finger);
        frame(2);
        fieldTouch(InputEvent::Kind::TOUCH_UP, x, y, finger);
        frame();
    }
    // A tap at a share of the frame (0..1 across, 0..1 down).
    void screenTap(float sx, float sy) {
        const engine::Vec2 at(sx * kW, sy * kH);
        host->queueInput(InputEvent::touch(InputEvent::Kind::TOUCH_DOWN, host->getFrameCount() + 1, 4, at));
        frame(2);
        host->queueInput(InputEvent::touch(InputEvent::Kind::TOUCH_UP, host->getFrameCount() + 1, 4, at));
        frame();
    }

    // The player bot plays every note on time (perfect), with fingers 0 to 3.
    void autoplay() {
        beforeFrame = [this] {
            const float next = gNextPlayTime();
            mBotTouches.clear();
            mBot.plan(next, mBotTouches);
            for (const BotTouch& t : mBotTouches)
                host->queueInput(fieldInputEvent(t, host->getFrameCount() + 1, next, kW, kH));
        };
    }

    std::unique_ptr<engine::headless::HeadlessHost> host;
    std::function<void()> beforeFrame;
    // The player's best score on the chart in the record of the next start().
    int recordBestScore = 0;
    // The play-price value (negative: coins a play costs) of the next start()'s record.
    int coinValueOfNextRecord = 0;
    engine::LogCapture quiet;

  private:
    engine::Scene* mPlay = nullptr;
    std::filesystem::path mDir;
    PlayerBot mBot;
    std::vector<BotTouch> mBotTouches;
};
