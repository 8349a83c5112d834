// quilmora-sim: plays a chart headless with the real play host, stage and simulated video page,
// from the first frame to the hand-over of the result, and prints the result as one JSON object.
// The player's settings and the chart being edited live in the save of the run's writable
// directory, as in the game, so a run can continue where an earlier one in that directory ended.
#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "Classes/DDSystem/RuraZizoredor.h"
#include "Classes/DDSystem/ddAudio.h"
#include "Classes/DDSystem/dsAction.h"
#include "Classes/DDSystem/dvVision.h"
#include "Classes/GameBM/Score/Score.h"
#include "Classes/Game/ddGame.h"
#include "Classes/GameBM/GameOver.h"
#include "Classes/GameBM/Note/bmNoteBase.h"
#include "Classes/GameBM/Note/bmNoteFlick.h"
#include "Classes/GameBM/Note/bmNoteTrace.h"
#include "Classes/GameBM/VazadeData.h"
#include "Classes/GameBM/bmVazade.h"
#include "Classes/app/GameModules.h"
#include "Classes/data/EditData.h"
#include "Classes/data/GameSetting.h"
#include "Classes/data/UserData.h"
#include "Classes/scene/RuraZizoredorScene.h"
#include "Classes/scene/YoutubeWebPlayer.h"
#include "engine/backends/headless/HeadlessHost.h"
#include "tools/quilmora-sim/AllocCount.h"
#include "engine/backends/headless/SimulatedWeb.h"
#include "engine/backends/headless/SimulatedYoutubePage.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/json/Json.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/render/Renderer.h"
#include "Classes/DDSystem/ddResourceCommon.h"
#include <GLES3/gl3.h>

using engine::headless::HeadlessHost;
using engine::headless::InputEvent;
using engine::headless::SimulatedVideoSettings;
using engine::headless::SimulatedYoutubePage;

namespace {

const char* const kUsage =
    "usage: quilmora-sim [--save-dir DIR] [--uid ID] [--stage 2|3|5] [--chart FILE] [--video-duration S]\n"
    "  [--speed N] [--fixed-bar | --moving-bar] [--calibration MS] [--skin N]\n"
    "  [--autoplay perfect|great|good|none] [--autoplay-offset-ms N]\n"
    "  [--input FILE] [--pause-at-ms T] [--quit-at-ms T] [--player-report-ms N] [--player-delay-ms N]\n"
    "  [--player-jitter-ms N] [--player-load-rate R] [--max-frames N] [--png DIR --png-every K]\n"
    "  [--seed N] [--record FILE] [--sync-figures] [--no-render] [--alloc-figures] [--alloc-log FILE]\n";
const char* const kRoot = "http://quilmora-sim/";
constexpr int kFrameW = 540, kFrameH = 960;
constexpr float kFrame = 1.0f / 60.0f;

struct Options {
    std::string saveDir;
    std::string uid;
    int stage = 5;
    std::string chart;
    double videoDuration = 0;
    // The settings given on the command line; the others keep their saved values.
    std::optional<int> speed;
    std::optional<bool> fixedBar;
    std::optional<int> calibration;
    std::optional<int> skin;
    std::string autoplay = "perfect";
    int autoplayOffsetMs = 0;
    std::string input;
    int pauseAtMs = -1;
    int quitAtMs = -1;
    int reportMs = 250, delayMs = 0, jitterMs = 0;
    double loadRate = 0;
    long maxFrames = 60L * 60 * 20;
    std::string png;
    int pngEvery = 60;
    unsigned seed = 1;
    std::string record;
    bool syncFigures = false;
    bool noRender = false;
    bool allocFigures = false;
    std::string allocLog;
};

// The longest video a play accepts: twelve hours.
constexpr double kMaxVideoSeconds = 43200;

[[noreturn]] void fail(const std::string& message) {
    std::fprintf(stderr, "quilmora-sim: %s\n%s", message.c_str(), kUsage);
    std::exit(2);
}

double number(const std::string& name, const char* text) {
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    if (!*text || *end || !std::isfinite(v)) fail("option " + name + " needs a number, not \"" + text + "\"");
    return v;
}

// A number within [lo, hi], truncated to a whole one; a value out of range is refused before the
// conversion (which would be undefined for one no integer can hold).
long integer(const std::string& name, const char* text, long lo = INT_MIN, long hi = INT_MAX) {
    const double v = number(name, text);
    if (v < double(lo) || v > double(hi))
        fail("option " + name + " needs a number from " + std::to_string(lo) + " to " + std::to_string(hi) +
             ", not \"" + text + "\"");
    return long(v);
}

Options parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> const char* {
            if (i + 1 >= argc) fail("option " + a + " needs a value");
            return argv[++i];
        };
        if (a == "--save-dir") o.saveDir = value();
        else if (a == "--uid") {
            o.uid = value();
            if (o.uid.empty()) fail("--uid needs a non-empty id");
        } else if (a == "--stage") {
            o.stage = int(integer(a, value()));
            if (o.stage != 2 && o.stage != 3 && o.stage != 5) fail("--stage must be 2, 3 or 5");
        } else if (a == "--chart") o.chart = value();
        else if (a == "--video-duration") {
            o.videoDuration = number(a, value());
            // A video's length in whole seconds must fit the chart record's int.
            if (o.videoDuration > kMaxVideoSeconds) fail("--video-duration is at most 43200 s");
        }
        else if (a == "--speed") o.speed = int(integer(a, value()));
        else if (a == "--fixed-bar") o.fixedBar = true;
        else if (a == "--moving-bar") o.fixedBar = false;
        else if (a == "--calibration") o.calibration = int(integer(a, value()));
        else if (a == "--skin") o.skin = int(integer(a, value()));
        else if (a == "--autoplay") {
            o.autoplay = value();
            if (o.autoplay != "perfect" && o.autoplay != "great" && o.autoplay != "good" && o.autoplay != "none")
                fail("--autoplay must be perfect, great, good or none");
        } else if (a == "--autoplay-offset-ms") o.autoplayOffsetMs = int(integer(a, value()));
        else if (a == "--input") o.input = value();
        else if (a == "--pause-at-ms") o.pauseAtMs = int(integer(a, value()));
        else if (a == "--quit-at-ms") o.quitAtMs = int(integer(a, value()));
        else if (a == "--player-report-ms") o.reportMs = int(integer(a, value()));
        else if (a == "--player-delay-ms") o.delayMs = int(integer(a, value()));
        else if (a == "--player-jitter-ms") o.jitterMs = int(integer(a, value()));
        else if (a == "--player-load-rate") o.loadRate = number(a, value());
        else if (a == "--max-frames") o.maxFrames = integer(a, value(), 1, LONG_MAX / 2);
        else if (a == "--png") o.png = value();
        else if (a == "--png-every") o.pngEvery = std::max(1, int(integer(a, value())));
        else if (a == "--seed") o.seed = unsigned(integer(a, value(), 0, UINT_MAX));
        else if (a == "--record") o.record = value();
        else if (a == "--sync-figures") o.syncFigures = true;
        else if (a == "--no-render") o.noRender = true;
        else if (a == "--alloc-figures") o.allocFigures = true;
        else if (a == "--alloc-log") {
            o.allocLog = value();
            o.allocFigures = true;
        }
        else fail("unknown option " + a);
    }
    if (o.speed && (*o.speed < 0 || *o.speed > 8)) fail("--speed must be 0 to 8");
    if (o.reportMs <= 0) fail("--player-report-ms must be positive");
    if (o.delayMs < 0 || o.jitterMs < 0 || o.loadRate < 0) fail("player delays and the load rate must not be negative");
    if (o.maxFrames <= 0) fail("--max-frames must be positive");
    if (o.allocFigures && !alloccount::available()) fail("allocation figures are not counted in a sanitizer build");
    if (o.noRender && !o.png.empty()) fail("--no-render draws no frames for --png");
    return o;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) fail("cannot read " + path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// One touch of the script and the recording: play time, phase, finger, field point.
struct ScriptTouch {
    int ms;
    int kind;  // 0 down, 1 move, 2 up
    int finger;
    float x, y;
};
const char* const kKinds[] = {"down", "move", "up"};

std::vector<ScriptTouch> readScript(const std::string& path) {
    std::vector<ScriptTouch> touches;
    std::istringstream lines(readFile(path));
    std::string line;
    int n = 0;
    while (std::getline(lines, line)) {
        ++n;
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        ScriptTouch t{};
        std::string kind;
        if (!(fields >> t.ms >> kind >> t.finger >> t.x >> t.y) || t.finger < 0 || t.finger > 4)
            fail(path + " line " + std::to_string(n) + ": expected \"ms down|move|up finger x y\"");
        const auto k = std::find(std::begin(kKinds), std::end(kKinds), kind);
        if (k == std::end(kKinds)) fail(path + " line " + std::to_string(n) + ": unknown phase " + kind);
        t.kind = int(k - std::begin(kKinds));
        touches.push_back(t);
    }
    std::stable_sort(touches.begin(), touches.end(), [](auto& a, auto& b) { return a.ms < b.ms; });
    return touches;
}

// The run: host, touches and the player bot.
class Sim {
  public:
    Sim(const Options& o, HeadlessHost& host) : mO(o), mHost(host) {
        if (o.autoplay == "great") mLate = 0.05f;
        if (o.autoplay == "good") mLate = 0.15f;
        mLate += o.autoplayOffsetMs * 0.001f;
    }

    void touch(int kind, int finger, float x, float y) {
        const float px = (x - gTouchWofs) * kFrameW / gScrW;
        const float py = (y - gTouchHofs) * kFrameH / gScrH;
        static const InputEvent::Kind kEngine[] = {InputEvent::Kind::TOUCH_DOWN, InputEvent::Kind::TOUCH_MOVE,
                                                   InputEvent::Kind::TOUCH_UP};
        mHost.queueInput(InputEvent::touch(kEngine[kind], mHost.getFrameCount() + 1, finger, engine::Vec2(px, py)));
        const float t = nextPlayTime();
        mRecorded.push_back({int(std::lround(t * 1000)), kind, finger, x, y});
    }
    void tap(int finger, float x, float y) {
        touch(0, finger, x, y);
        mPendingUp.push_back({mHost.getFrameCount() + 2, finger, x, y});
    }

    // The play time the coming frame will have.
    float nextPlayTime() const {
        const DDMusicPlayer* mu = DDMusicPlayer::sMU;
        if (!mu) return 0;
        const bool running = mu->mState == DDMusicPlayer::kPlaying || mu->mState == DDMusicPlayer::kPreparing;
        return BMNoteBase::ntPlayTime() + (running ? kFrame : 0.0f);
    }

    // Everything the tool does before one frame.
    void beforeFrame(std::vector<ScriptTouch>& script) {
        for (auto it = mPendingUp.begin(); it != mPendingUp.end();) {
            if (it->frame <= mHost.getFrameCount() + 1) {
                touch(2, it->finger, it->x, it->y);
                it = mPendingUp.erase(it);
            } else {
                ++it;
            }
        }
        if (!RuraZizoredor::ddmThis || !DDMusicPlayer::sMU) return;
        const float next = nextPlayTime();
        while (!script.empty() && script.front().ms <= next * 1000 + 2) {
            const ScriptTouch t = script.front();
            script.erase(script.begin());
            touch(t.kind, t.finger, t.x, t.y);
        }
        menus(next);
        if (mO.autoplay != "none" && !(DDStroke::dsmThis && DDStroke::dsmThis->mPause)) autoplay(next);
        // The loading screen's start button, once offered.
        DDYoutubePlayer* clock = DDYoutubePlayer::sYT;
        if (clock && clock->mState == DDMusicPlayer::kPreparing && clock->mPrepStep == 2 && clock->mLoadingView) {
            clock->mPrepStep = 3;
            if (YoutubeWebPlayer::sInstance) YoutubeWebPlayer::sInstance->seek(0);
            DDLoadingView* view = clock->mLoadingView;
            clock->mLoadingView = nullptr;
            view->remove();
        }
    }

    std::vector<ScriptTouch> mRecorded;

  private:
    struct Up {
        int64_t frame;
        int finger;
        float x, y;
    };

    void menus(float next) {
        const int ms = int(next * 1000);
        const float buttonY = gScrTopY + 20;
        if (mO.pauseAtMs >= 0 && !mPaused && ms >= mO.pauseAtMs) {
            mPaused = true;
            mMenuFrame = mHost.getFrameCount() + 40;
            mMenuChoice = 236;
            tap(4, gScrW * 0.3f, buttonY);
        }
        if (mO.quitAtMs >= 0 && !mQuit && ms >= mO.quitAtMs) {
            mQuit = true;
            mMenuFrame = mHost.getFrameCount() + 40;
            mMenuChoice = 300;
            tap(4, gScrW * 0.3f, buttonY);
        }
        if (mMenuFrame > 0 && mHost.getFrameCount() >= mMenuFrame) {
            mMenuFrame = 0;
            tap(4, 161, mMenuChoice);
        }
        // The game over's end button is pressed once it has opened.
        if (GameOver::sThis && GameOver::sThis->mCounter >= 75 && !mGameOverPressed) {
            mGameOverPressed = true;
            tap(4, 161, 300);
        }
    }

    void autoplay(float next) {
        for (int f = 0; f < 4; ++f) {
            if (mFinger[f] < 0) continue;
            BMNoteBase* note = BMNoteBase::ntFind(mFinger[f]);
            auto* trace = dynamic_cast<BMNoteTrace*>(note);
            const bool flick = dynamic_cast<BMNoteFlick*>(note) != nullptr;
            if (trace && trace->mSegment < trace->mCount - 1 && trace->mState == BMNoteBase::kStateMove) {
                touch(1, f, trace->mField.x + 1, trace->mField.y + 1);
                continue;
            }
            if (flick && note && mPhase[f] == 0) {
                mPhase[f] = 1;
                touch(1, f, note->mField.x + 1 + note->mDirX * 100, note->mField.y + 1 + note->mDirY * 100);
                continue;
            }
            touch(2, f, -1000, -1000);
            mFinger[f] = -1;
            mPhase[f] = 0;
        }
        for (DSAction* a = DSAction::daFirst(4); a; a = a->daNext()) {
            auto* note = dynamic_cast<BMNoteBase*>(a);
            if (!note || note->mState != BMNoteBase::kStateMove || !note->mRegion || note->mScored || note->mPressed)
                continue;
            if (std::find(mFinger, mFinger + 4, note->mIndex) != mFinger + 4) continue;
            auto* trace = dynamic_cast<BMNoteTrace*>(note);
            if (trace && !trace->mWaiting) continue;
            const float start = (trace ? trace->mStart : float(note->mNote.mT) / 1000) + mLate;
            if (next - start < -kFrame * 0.5f) continue;
            int* free = std::find(mFinger, mFinger + 4, -1);
            if (free == mFinger + 4) return;
            const int f = int(free - mFinger);
            mFinger[f] = note->mIndex;
            mPhase[f] = 0;
            touch(0, f, note->mField.x + 1, note->mField.y + 1);
        }
    }

    const Options& mO;
    HeadlessHost& mHost;
    float mLate = 0;
    // Finger 4 is the tool's own (pause, menus, game over); the bot plays with 0-3.
    int mFinger[4] = {-1, -1, -1, -1};
    int mPhase[4] = {0, 0, 0, 0};
    std::vector<Up> mPendingUp;
    bool mPaused = false, mQuit = false, mGameOverPressed = false;
    int64_t mMenuFrame = 0;
    float mMenuChoice = 0;
};

// The heap allocations of the play's frames after the count-in, until the screen starts to end,
// by kind of frame: busy when a note or effect (an actor, a drawable or a note's touch region) was
// made in it or a note was judged; touch when a touch reached the game; report when the video
// page reported to the player; quiet otherwise. Quiet frames should allocate nothing.
class AllocFigures {
  public:
    AllocFigures(const std::string& logPath, const HeadlessHost& host) : mHost(host) {
        if (!logPath.empty()) {
            mLog.open(logPath);
            if (!mLog) fail("cannot write " + logPath);
            mLog << "# frame kind cxx c\n";
        }
        mLive.reserve(4096);
        mBefore.reserve(4096);
    }

    // Called before each frame: whether this frame counts.
    void beforeFrame(long frame) {
        mCounting = playing();
        if (!mCounting) return;
        liveObjects(mBefore);
        mScore = progress();
        mPending = mHost.pendingInputCount();
        mReport = lastReport();
        alloccount::gFrame = frame;
        mStart = alloccount::counts();
        alloccount::setCounting(true);
    }

    void afterFrame(long frame) {
        if (!mCounting) return;
        alloccount::setCounting(false);
        const alloccount::Counts end = alloccount::counts();
        if (!playing()) return;  // the frame the ending began in
        const uint64_t cxx = end.cxx - mStart.cxx, c = end.c - mStart.c;
        liveObjects(mLive);
        bool busy = progress() != mScore;
        for (std::size_t i = 0; i < mLive.size() && !busy; ++i)
            busy = !std::binary_search(mBefore.begin(), mBefore.end(), mLive[i]);
        const int kind = busy                                  ? 0
                         : mHost.pendingInputCount() != mPending ? 1
                         : lastReport() != mReport               ? 2
                                                                 : 3;
        Kind& k = mKinds[kind];
        ++k.frames;
        k.cxx += cxx;
        k.c += c;
        k.cxxMax = std::max(k.cxxMax, cxx);
        k.cMax = std::max(k.cMax, c);
        if (cxx) ++k.framesWithCxx;
        if (mLog) mLog << frame << ' ' << kKindNames[kind] << ' ' << cxx << ' ' << c << '\n';
    }

    Json::object result() const {
        Json::object out;
        for (int i = 0; i < 4; ++i) out[kKindNames[i]] = mKinds[i].json();
        return out;
    }

  private:
    static constexpr const char* kKindNames[4] = {"busy", "touch", "report", "quiet"};
    struct Kind {
        long frames = 0, framesWithCxx = 0;
        uint64_t cxx = 0, c = 0, cxxMax = 0, cMax = 0;
        Json::object json() const {
            const double n = frames ? double(frames) : 1.0;
            return {{"frames", int(frames)},         {"cxx_per_frame", double(cxx) / n},
                    {"cxx_max", double(cxxMax)},     {"frames_with_cxx", int(framesWithCxx)},
                    {"c_per_frame", double(c) / n}, {"c_max", double(cMax)}};
        }
    };

    static bool playing() {
        const auto* screen = dynamic_cast<RuraZizoredorScene*>(ContextLayer::sContextLayer);
        return screen && !screen->isEnding() && DDMusicPlayer::sMU &&
               DDMusicPlayer::sMU->mState == DDMusicPlayer::kPlaying;
    }
    static std::pair<int, int> progress() {
        if (!Score::sThis) return {0, 0};
        return {Score::sThis->mCreated, Score::sThis->mJudged};
    }
    // What the page's reports set in the player.
    static std::pair<float, int> lastReport() {
        const YoutubeWebPlayer* player = YoutubeWebPlayer::sInstance;
        if (!player) return {0.0f, 0};
        return {player->getCurrentTime(), player->getPlayerState()};
    }
    // Every actor and drawable of the stage, sorted.
    static void liveObjects(std::vector<const void*>& out) {
        out.clear();
        for (DA_ACTOR category = 0; category < DA_ACTOR_MAX; ++category)
            for (DSAction* a = DSAction::daFirst(category); a; a = a->daNext()) out.push_back(a);
        // A note makes its touch region when it comes near the line.
        for (DSAction* a = DSAction::daFirst(4); a; a = a->daNext())
            if (auto* note = dynamic_cast<BMNoteBase*>(a); note && note->mRegion)
                out.push_back(note->mRegion);
        if (DSVision* vision = DSVision::dvmThis)
            for (DV_CARD card = 0; card < DV_CARD_MAX; ++card)
                for (DVDraw* d = vision->dvFirst(card); d; d = d->dvdNext()) out.push_back(d);
        std::sort(out.begin(), out.end());
    }

    const HeadlessHost& mHost;
    std::ofstream mLog;
    std::vector<const void*> mLive, mBefore;
    std::pair<int, int> mScore;
    std::size_t mPending = 0;
    std::pair<float, int> mReport;
    alloccount::Counts mStart;
    bool mCounting = false;
    Kind mKinds[4];
};

std::string tempDir() {
    char pattern[] = "/tmp/quilmora-sim-XXXXXX";
    const char* dir = mkdtemp(pattern);
    if (!dir) fail("cannot make a temporary directory");
    return std::string(dir) + "/";
}

// Decodes a chart text into the chart table; a text the stages cannot play is a message and exit
// status 2.
void checkPlayable(const std::string& text, const std::string& from) {
    const int rows = gVazadeDecode(text);
    // Unplayable rows first: counting the notes of a table with an unknown row type is fatal.
    const std::vector<VazadeProblem> problems = gVazadeFindUnplayable(gVazadeData());
    if (!problems.empty())
        fail(from + ": row " + std::to_string(problems.front().row) + ": " + problems.front().message);
    if (rows <= 1 || gVazadeNoteCount(gVazadeData()) == 0) fail(from + ": no notes to play");
}

// The settings the play reads, as stored in the save.
Json::object savedSettings() {
    return {{"speed", GameSetting::getSpeed()},
            {"fixed_bar", GameSetting::getMovebar()},
            {"calibration", GameSetting::getCalibrate()},
            {"skin", GameSetting::getSkin()}};
}

}  // namespace

int main(int argc, char** argv) {
    const Options o = parse(argc, argv);
    // Without --save-dir the run never touches the player's own save.
    const std::string saveDir = o.saveDir.empty() ? tempDir() : o.saveDir + "/";
    setenv("QUILMORA_WRITABLE_DIR", saveDir.c_str(), 1);
    // The simulated video page stands where the service's page would be.
    setenv("QUILMORA_SERVICE_ROOT", kRoot, 1);
    // The log is silenced without being kept: a play logs every report of the video page.
    engine::setLogSink([](const std::string&) {});
    gVazadeSetDebugOutput(nullptr);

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
    } else if (o.stage == 3 && !EditData::getVazade().empty()) {
        chartText = EditData::getVazade();
        checkPlayable(chartText, "the chart being edited in " + saveDir);
    } else {
        chartText = gVazadeEncode(gHelloVazade);
        gVazadeDecode(chartText);
    }
    const float chartSeconds = gVazadeTotalTimeSec;
    std::vector<ScriptTouch> script;
    if (!o.input.empty()) script = readScript(o.input);

    auto host = HeadlessHost::create(kFrameW, kFrameH);
    if (!host) fail("no GL context for the headless host");
    if (o.noRender) {
        // Every GL call of the frame is still made, by the engine and the game alike, and every
        // drawable still runs (they animate and retire themselves while drawing); GL drops the
        // primitives and clears before any pixel is made. Nothing in the program turns it off.
        glEnable(GL_RASTERIZER_DISCARD);
        if (glGetError() != GL_NO_ERROR) fail("--no-render needs a GL ES 3 context");
    }
    engine::headless::SimulatedWeb::getInstance().install();
    SimulatedVideoSettings video;
    video.duration = o.videoDuration > 0 ? o.videoDuration : (o.stage == 2 ? 121.0 : chartSeconds + 4.0);
    video.loadRate = o.loadRate;
    video.reportInterval = o.reportMs * 0.001;
    video.reportDelay = o.delayMs * 0.001;
    video.reportJitter = o.jitterMs * 0.001;
    video.seed = o.seed;
    SimulatedYoutubePage::install(kRoot, video);

    // The pictures of the device's resolution (what the application sets up when it starts).
    engine::FileUtils::getInstance().setSearchPaths({""});
    ddResourceAddSearchPaths();
    gInstallGameModules();

    VazadeData* record = VazadeData::create();
    record->video_id = "sim-video";
    record->youtube_title = "quilmora-sim";
    record->vazade_data = chartText;
    record->youtube_duration = int(std::ceil(video.duration));
    if (o.stage == 3 && EditData::getVazade() != chartText) {
        // The chart file becomes the chart being edited, as the editor leaves it.
        EditData::setVid(record->video_id);
        EditData::setVazade(chartText);
        EditData::setTitle(record->youtube_title);
    }
    const Json::object settings = savedSettings();
    engine::Director::getInstance()->runWithScene(RuraZizoredorScene::createScene(o.stage, 0, record));

    Sim sim(o, *host);
    std::optional<AllocFigures> allocs;
    if (o.allocFigures) allocs.emplace(o.allocLog, *host);
    long frames = 0;
    std::vector<double> errors;
    const auto wallStart = std::chrono::steady_clock::now();
    while (frames < o.maxFrames) {
        sim.beforeFrame(script);
        if (allocs) allocs->beforeFrame(frames + 1);
        host->stepFrame();
        ++frames;
        if (allocs) allocs->afterFrame(frames);
        const PlayHandOver& h = RuraZizoredorScene::lastHandOver();
        if (h.status != 0 && !h.nextScene.empty()) break;
        if (o.syncFigures && DDMusicPlayer::sMU && DDMusicPlayer::sMU->mState == DDMusicPlayer::kPlaying &&
            SimulatedYoutubePage::current() && SimulatedYoutubePage::current()->isPlaying()) {
            errors.push_back(DDMusicPlayer::sMU->mTime - SimulatedYoutubePage::current()->position());
        }
        if (!o.png.empty() && frames % o.pngEvery == 0) {
            char name[64];
            std::snprintf(name, sizeof(name), "/frame%06ld.png", frames);
            host->saveScreenshot(o.png + name);
        }
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();

    if (!o.record.empty()) {
        std::ofstream out(o.record);
        for (const ScriptTouch& t : sim.mRecorded)
            out << t.ms << ' ' << kKinds[t.kind] << ' ' << t.finger << ' ' << t.x << ' ' << t.y << '\n';
    }
    const PlayHandOver& h = RuraZizoredorScene::lastHandOver();
    const Scores& s = h.scores;
    Json::object scores{{"total", s.total},         {"created", s.created},
                        {"judged", s.judged},       {"miss", s.miss},
                        {"good", s.good},           {"great", s.great},
                        {"perfect", s.perfect},     {"score", s.score},
                        {"combo", s.combo},         {"max_combo", s.maxCombo},
                        {"full_combo_bonus", s.bonus}, {"cleared", s.cleared},
                        {"failed", s.failed},       {"play_time", double(s.playTime)}};
    Json::object result{{"end_status", h.status}, {"frames", int(frames)}, {"rank", s.getRankString()},
                        {"scores", scores}, {"settings", settings}};
    if (o.syncFigures && !errors.empty()) {
        std::vector<double> abs;
        for (double e : errors) abs.push_back(std::fabs(e) * 1000);
        std::sort(abs.begin(), abs.end());
        result["sync_ms"] = Json::object{{"median", abs[abs.size() / 2]},
                                         {"p99", abs[std::min(abs.size() - 1, abs.size() * 99 / 100)]},
                                         {"max", abs.back()}};
        result["frames_per_second"] = double(frames) / wall;
    }
    if (allocs) result["allocations_per_frame"] = allocs->result();
    std::printf("%s\n", Json(result).dump().c_str());
    engine::Director::getInstance()->reset();
    return 0;
}
