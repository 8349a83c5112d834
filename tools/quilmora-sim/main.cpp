// quilmora-sim: plays a chart headless with the real play host, stage and simulated video page,
// from the first frame to the hand-over of the result, and prints the result as one JSON object.
// The player's settings and the chart being edited live in the save of the run's writable
// directory, as in the game, so a run can continue where an earlier one in that directory ended.
#include <GLES3/gl3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "Classes/DDSystem/RuraZizoredor.h"
#include "Classes/DDSystem/ddAudio.h"
#include "Classes/DDSystem/ddResourceCommon.h"
#include "Classes/GameBM/Edit/GameBmEdit.h"
#include "Classes/GameBM/Note/bmNoteBase.h"
#include "Classes/GameBM/Score/Score.h"
#include "Classes/GameBM/VazadeData.h"
#include "Classes/GameBM/bmVazade.h"
#include "Classes/app/GameStart.h"
#include "Classes/data/EditData.h"
#include "Classes/data/GameSetting.h"
#include "Classes/data/UserData.h"
#include "Classes/scene/RuraZizoredorScene.h"
#include "engine/backends/headless/HeadlessHost.h"
#include "engine/backends/headless/SimulatedWeb.h"
#include "engine/backends/headless/SimulatedYoutubePage.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/json/Json.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "support/HitTimingStats.h"
#include "tools/quilmora-sim/AllocFigures.h"
#include "tools/quilmora-sim/SimDriver.h"
#include "tools/quilmora-sim/SimOptions.h"

using engine::headless::HeadlessHost;
using engine::headless::InputScript;
using engine::headless::SimulatedVideoSettings;
using engine::headless::SimulatedYoutubePage;

namespace {

const char* const kRoot = "http://quilmora-sim/";
// The video of a recording without a chart or --video-duration.
constexpr double kRecordVideoSec = 60;
// Runs longer than this (wall time) show their progress on a terminal.
constexpr double kProgressAfterSec = 3;

// The temporary save directory of a run without --save-dir, removed however the tool exits.
std::string gTempDir;
void removeTempDir() {
    if (gTempDir.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(gTempDir, ec);
    gTempDir.clear();
}

std::string makeTempDir() {
    const std::string base = (std::filesystem::temp_directory_path() / "quilmora-sim-XXXXXX").string();
    std::vector<char> pattern(base.begin(), base.end());
    pattern.push_back('\0');
    if (!mkdtemp(pattern.data())) simFail("cannot make a temporary directory", SIM_EXIT_FAILED);
    gTempDir = pattern.data();
    std::atexit(removeTempDir);
    return gTempDir;
}

std::string readFile(const std::string& path) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) simFail(path + " is a directory");
    std::ifstream in(path, std::ios::binary);
    if (!in) simFail("cannot read " + path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Where the result goes: the standard output as it was at the start. Everything else the
// process writes to its standard output (the game prints some lines) goes to the log instead.
std::FILE* gResult = stdout;
std::FILE* gLog = stderr;

void splitOutput(const std::string& logPath) {
    std::fflush(stdout);
    const int result = dup(STDOUT_FILENO);
    if (result < 0) simFail("cannot keep the standard output", SIM_EXIT_FAILED);
    gResult = fdopen(result, "w");
    if (!logPath.empty()) {
        gLog = std::fopen(logPath.c_str(), "w");
        if (!gLog) simFail("cannot write " + logPath, SIM_EXIT_FAILED);
        setvbuf(gLog, nullptr, _IOLBF, 0);
    }
    dup2(fileno(gLog), STDOUT_FILENO);
    engine::setLogSink([](const std::string& line) {
        std::fputs(line.c_str(), gLog);
        std::fputc('\n', gLog);
    });
}

// Decodes a chart text into the chart table. A text the stages cannot play (rows the game would
// refuse) is a message and exit status 2; a trace the game cuts to what a trace note holds plays
// cut, with the game's note of it in the log.
void checkPlayable(const std::string& text, const std::string& from) {
    std::string cut;
    const std::string problem = gChartProblem(text, &cut);
    if (!problem.empty()) simFail(from + ": " + problem);
    if (!cut.empty()) engine::log("%s: %s", from.c_str(), cut.c_str());
}

// The settings the play reads, as stored in the save.
Json::object savedSettings() {
    return {{"speed", GameSetting::getSpeed()},
            {"fixed_bar", GameSetting::getMovebar()},
            {"calibration", GameSetting::getCalibrate()},
            {"skin", GameSetting::getSkin()}};
}

const char* evalName(EVAL e) {
    static const char* const kNames[] = {"miss", "good", "great", "perfect"};
    return e >= EVAL_MISS && e <= EVAL_PERFECT ? kNames[e] : "?";
}

Json::object timingJson(const std::vector<HitTiming>& hits) {
    const HitTimingStats s = gHitTimingStats(hits);
    Json::array notes;
    notes.reserve(hits.size());
    for (const HitTiming& h : hits)
        notes.push_back(Json::object{{"row", h.row}, {"error_ms", double(h.errorMs)}, {"judgement", evalName(h.eval)}});
    return {{"notes", notes},       {"count", s.count},       {"mean_ms", s.meanMs},
            {"sd_ms", s.sdMs},      {"unstable_rate", s.unstableRate}, {"early", s.early},
            {"late", s.late}};
}

// Copies the play's judging presses as they happen: the score keeper goes with the play.
class HitCollector {
  public:
    void collect() {
        const Score* score = Score::sThis;
        if (!score) return;
        if (score != mScore || score->mHits.size() < mTaken) {
            mScore = score;
            mTaken = 0;
        }
        while (mTaken < score->mHits.size()) hits.push_back(score->mHits[mTaken++]);
    }
    std::vector<HitTiming> hits;

  private:
    const Score* mScore = nullptr;
    std::size_t mTaken = 0;
};

}  // namespace

int main(int argc, char** argv) {
    const SimOptions o = parseSimOptions(argc, argv);
    splitOutput(o.log);
    // Without --save-dir the run never touches the player's own save.
    const std::string saveDir = (o.saveDir.empty() ? makeTempDir() : o.saveDir) + "/";
    setenv("QUILMORA_WRITABLE_DIR", saveDir.c_str(), 1);
    // The simulated video page stands where the service's page would be.
    setenv("QUILMORA_SERVICE_ROOT", kRoot, 1);
    gVazadeSetDebugOutput(gLog);

    // The save writes nothing until the account's user id is stored, as after account creation.
    if (!o.uid.empty()) UserData::setUid(o.uid);
    if (o.speed) GameSetting::setSpeed(*o.speed);
    if (o.fixedBar) GameSetting::setMovebar(*o.fixedBar);
    if (o.calibration) GameSetting::setCalibrate(*o.calibration);
    if (o.skin) GameSetting::setSkin(*o.skin);

    // The test play (stage 3) plays the chart being edited unless a chart file is given.
    std::string chartText;
    if (!o.chart.empty()) {
        chartText = readFile(o.chart);
        checkPlayable(chartText, o.chart);
    } else if ((o.stage == DS_STAGE_TEST_PLAY || o.stage == DS_STAGE_RECORD) && !EditData::getVazade().empty()) {
        chartText = EditData::getVazade();
        checkPlayable(chartText, "the chart being edited in " + saveDir);
    } else if (o.stage == DS_STAGE_RECORD) {
        // A new chart.
        gVazadeDecode(chartText);
    } else {
        chartText = gVazadeEncode(gHelloVazade);
        gVazadeDecode(chartText);
    }
    const float chartSeconds = gVazadeTotalTimeSec;
    InputScript script;
    if (!o.input.empty()) {
        std::vector<std::string> errors;
        if (!InputScript::loadFile(o.input, script, errors)) simFail(o.input + ": " + errors.front());
    }

    auto host = HeadlessHost::create(o.width, o.height);
    if (!host) simFail("no GL context for the headless host", SIM_EXIT_FAILED);
    if (o.noRender) {
        // Every GL call of the frame is still made, by the engine and the game alike, and every
        // drawable still runs (they animate and retire themselves while drawing); GL drops the
        // primitives and clears before any pixel is made. Nothing in the program turns it off.
        glEnable(GL_RASTERIZER_DISCARD);
        if (glGetError() != GL_NO_ERROR) simFail("--no-render needs a GL ES 3 context", SIM_EXIT_FAILED);
    }
    engine::headless::SimulatedWeb::getInstance().install();
    SimulatedVideoSettings video;
    // The calibration video runs through one round of its chart and the pause before the next.
    const double defaultDuration = o.stage == DS_STAGE_TUTORIAL      ? 121.0
                                   : o.stage == DS_STAGE_CALIBRATION ? 100.0
                                   : o.stage == DS_STAGE_RECORD ? std::max(kRecordVideoSec, chartSeconds + 4.0)
                                                                : chartSeconds + 4.0;
    video.duration = o.videoDuration > 0 ? o.videoDuration : defaultDuration;
    video.loadRate = o.loadRate;
    video.reportInterval = o.reportMs * 0.001;
    video.reportDelay = o.delayMs * 0.001;
    video.reportJitter = o.jitterMs * 0.001;
    video.sendSampleTime = o.sampleTime;
    video.seed = o.seed;
    SimulatedYoutubePage::install(kRoot, video);

    gStartGame();

    VazadeData* record = VazadeData::create();
    record->video_id = "sim-video";
    record->youtube_title = "quilmora-sim";
    record->vazade_data = chartText;
    record->youtube_duration = int(std::ceil(video.duration));
    if (o.stage == DS_STAGE_TEST_PLAY && EditData::getVazade() != chartText) {
        // The chart file becomes the chart being edited, as the editor leaves it.
        EditData::setVid(record->video_id);
        EditData::setVazade(chartText);
        EditData::setTitle(record->youtube_title);
    }
    const Json::object settings = savedSettings();
    engine::Director::getInstance()->runWithScene(RuraZizoredorScene::createScene(o.stage, 0, record));
    if (!script.empty()) host->setInputScript(script);

    SimDriver driver(o, *host);
    std::optional<AllocFigures> allocs;
    if (o.allocFigures) allocs.emplace(o.allocLog, *host);
    HitCollector hits;
    long frames = 0;
    bool ended = false;
    std::vector<double> errors;
    const bool progress = isatty(STDERR_FILENO);
    const auto wallStart = std::chrono::steady_clock::now();
    auto wall = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count(); };
    bool recorded = false;
    while (frames < o.maxFrames) {
        driver.beforeFrame();
        if (allocs) allocs->beforeFrame(frames + 1);
        host->stepFrame();
        ++frames;
        if (allocs) allocs->afterFrame(frames);
        hits.collect();
        if (o.stage == DS_STAGE_RECORD && DDStroke::dsmThis && DDStroke::dsmThis->mPause) {
            recorded = true;
            break;
        }
        const PlayHandOver& h = RuraZizoredorScene::lastHandOver();
        if (h.status != 0 && !h.nextScene.empty()) {
            ended = true;
            break;
        }
        if (o.syncFigures && DDMusicPlayer::sMU && DDMusicPlayer::sMU->mState == DDMusicPlayer::kPlaying &&
            SimulatedYoutubePage::current() && SimulatedYoutubePage::current()->isPlaying()) {
            // The play time, calibration included, against where the video truly is.
            errors.push_back(DDMusicPlayer::sMU->mTime + DDMusicPlayer::sMU->mCalibration -
                             SimulatedYoutubePage::current()->position());
        }
        if (!o.png.empty() && frames % o.pngEvery == 0) {
            char name[64];
            std::snprintf(name, sizeof(name), "/frame%06ld.png", frames);
            if (!host->saveScreenshot(o.png + name)) simFail("cannot write " + o.png + name, SIM_EXIT_FAILED);
        }
        if (progress && frames % 60 == 0 && wall() > kProgressAfterSec)
            std::fprintf(stderr, "\rquilmora-sim: frame %ld, play time %.1f s ", frames,
                         double(BMNoteBase::ntPlayTime()));
    }
    if (progress && wall() > kProgressAfterSec) std::fprintf(stderr, "\n");
    const double wallSec = wall();

    if (!o.record.empty() && !host->getJournal().saveFile(o.record))
        simFail("cannot write " + o.record, SIM_EXIT_FAILED);
    if (o.stage == DS_STAGE_RECORD) {
        // The recording ends at the editor's pause (the video's end less 2 s) or at the frame cap.
        if (!recorded) engine::log("quilmora-sim: stopped at the frame cap (%ld frames) while recording", frames);
        GameBmEdit* edit = GameBmEdit::current();
        const int rows = edit ? edit->mLength - 1 : 0;
        if (!edit || !edit->saveNotes())
            simFail("the recorded chart has " + std::to_string(rows) + " rows: too few to save", SIM_EXIT_REFUSED);
        // The save store writes nothing for a save without an account: say so rather than let the
        // printed chart pass for a stored one.
        if (!o.saveDir.empty() && UserData::getUid().empty())
            std::fprintf(stderr, "quilmora-sim: the save in %s has no account (give --uid): the chart is not stored there\n",
                         o.saveDir.c_str());
        std::fputs(EditData::getVazade().c_str(), gResult);
        std::fflush(gResult);
        engine::Director::getInstance()->reset();
        return SIM_EXIT_OK;
    }
    const PlayHandOver& h = RuraZizoredorScene::lastHandOver();
    // A run stopped at the frame cap reports the play as it stood.
    const Scores s = ended || !Score::sThis ? h.scores : Score::sThis->scGetScores(0);
    if (!ended) engine::log("quilmora-sim: stopped at the frame cap (%ld frames) before the play ended", frames);
    Json::object scores{{"total", s.total},         {"created", s.created},
                        {"judged", s.judged},       {"miss", s.miss},
                        {"good", s.good},           {"great", s.great},
                        {"perfect", s.perfect},     {"score", s.score},
                        {"combo", s.combo},         {"max_combo", s.maxCombo},
                        {"full_combo_bonus", s.bonus}, {"cleared", s.cleared},
                        {"failed", s.failed},       {"play_time", double(s.playTime)}};
    Json::object result{{"end_status", ended ? h.status : 0},
                        {"frames", int(frames)},
                        {"rank", s.getRankString()},
                        {"scores", scores},
                        {"settings", settings},
                        {"timing", timingJson(hits.hits)}};
    if (!ended) result["stopped_at_frame_cap"] = true;
    // What a calibration run measured and stored.
    if (o.stage == DS_STAGE_CALIBRATION) result["calibration_ms"] = GameSetting::getCalibrate();
    if (o.syncFigures && !errors.empty()) {
        std::vector<double> abs;
        for (double e : errors) abs.push_back(std::fabs(e) * 1000);
        std::sort(abs.begin(), abs.end());
        result["sync_ms"] = Json::object{{"median", abs[abs.size() / 2]},
                                         {"p99", abs[std::min(abs.size() - 1, abs.size() * 99 / 100)]},
                                         {"max", abs.back()}};
        result["frames_per_second"] = double(frames) / wallSec;
    }
    if (allocs) result["allocations_per_frame"] = allocs->result();
    std::fprintf(gResult, "%s\n", Json(result).dump().c_str());
    std::fflush(gResult);
    engine::Director::getInstance()->reset();
    return SIM_EXIT_OK;
}
