// quilmora: the game in a desktop window. It starts with the boot logo and the title, as on a
// phone; with --chart it opens straight on a play of that chart against a media item of the
// service, and ends when the play has handed over its result. Given a "quilmora://" link (the
// desktop entry passes the one the player clicked), it opens that chart's page after the title,
// or hands the link to the game already running. The music plays in the service's
// player page in a real web view; the game is drawn over it. Closing the window ends the program.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "Classes/DDSystem/RuraZizoredor.h"
#include "Classes/DDSystem/ddAudio.h"
#include "Classes/GameBM/VazadeData.h"
#include "Classes/GameBM/bmVazade.h"
#include "Classes/app/AppDelegate.h"
#include "Classes/app/GameStart.h"
#include "Classes/data/GameSetting.h"
#include "Classes/platform/NotificationManager.h"
#include "Classes/platform/SchemeHelper.h"
#include "Classes/platform/SmartBeatHelper.h"
#include "Classes/ui/Toasts.h"
#include "Classes/scene/RuraZizoredorScene.h"
#include "engine/backends/desktop/DesktopHost.h"
#include "engine/backends/desktop/DesktopNotifier.h"
#include "engine/core/Log.h"
#include "engine/json/Json.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "tools/quilmora/Autoplay.h"
#include "tools/quilmora/LinkInbox.h"
#include "tools/quilmora/PlayFigures.h"

using engine::desktop::DesktopHost;
using engine::headless::InputEvent;

namespace {

// Printed by --help on standard output and by fail() after its message on standard error. The
// defaults and exit statuses it names are set in Options and main(), so a change there has to be
// made here too.
const char* const kUsage =
    "usage: quilmora [--chart FILE --media ID] [--service URL] [--size WxH] [--fullscreen]\n"
    "  [--autoplay | --autoplay-clicks] [--screenshot-at-ms T FILE] [--figures FILE] [--result]\n"
    "  [--hand-over] [quilmora://open/?method=openVazade&yid=ID]\n"
    "\n"
    "  quilmora://...            a shared chart's link: its page opens after the title; a game\n"
    "                            already running gets the link instead and this one ends\n"
    "  --hand-over               only give the link to a running game (exit status 4: none runs)\n"
    "  --chart FILE --media ID   play a chart text against a media item of the service\n"
    "                            (default: the game from its boot logo)\n"
    "  --service URL             the service's root (default: $QUILMORA_SERVICE_ROOT, then\n"
    "                            quilmora.conf, then http://127.0.0.1:8080/)\n"
    "  --size WxH                the window's size in pixels (default 540x960)\n"
    "  --fullscreen              start in full screen (F11 toggles it)\n"
    "  --autoplay                a perfect player bot plays, with scripted touches\n"
    "  --autoplay-clicks         the bot plays taps with real mouse clicks (one finger)\n"
    "  --screenshot-at-ms T FILE saves the window (page and game) at play time T as PNG\n"
    "  --figures FILE            writes timing figures of the play as JSON\n"
    "  --result                  prints the play's result as JSON on standard output\n"
    "  --calibrate               opens straight on the timing calibration (with --autoplay-clicks\n"
    "                            the bot's clicks measure this machine's click-to-judgement delay;\n"
    "                            --result then prints the offset kept, \"calibration_ms\")\n"
    "\n"
    "Exit status: 0 the play ended or the window was closed (or the link was handed over), 1 the\n"
    "game could not start, 2 bad options or chart, 3 no display, 4 no running game took the link.\n";

// What the command line asked for. An empty string or a screenshotAtMs of -1 stands for an option
// not given; parse() has checked the combinations before main() sees them.
struct Options {
    std::string chart, media, service;
    int width = 540, height = 960;
    bool fullScreen = false;
    bool autoplay = false, clicks = false;
    int screenshotAtMs = -1;
    std::string screenshot, figures;
    bool result = false;
    bool calibrate = false;
    std::string link;
    bool handOverOnly = false;
};

// For wrong options and charts, with exit status 2. As it does not return, the code after a failed
// check can rely on the condition holding.
[[noreturn]] void fail(const std::string& message) {
    std::fprintf(stderr, "quilmora: %s\n%s", message.c_str(), kUsage);
    std::exit(2);
}

// Walks the arguments once from left to right. A repeated value option replaces the earlier value,
// while a second link falls through to the unknown option error. Combinations are checked after
// the loop, so the order of the options does not matter.
Options parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the next argument and moves i past it, so the loop does not read it again as an
        // option. Two calls in one branch take two arguments, as --screenshot-at-ms does for its
        // time and its file.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) fail("option " + a + " needs a value");
            return argv[++i];
        };
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            std::exit(0);
        } else if (a == "--chart") o.chart = value();
        else if (a == "--media") o.media = value();
        else if (a == "--service") o.service = value();
        else if (a == "--size") {
            const std::string size = value();
            char x = 0, extra = 0;
            // Exactly three conversions are wanted. 540x960 fills the width, the x and the height
            // and gives 3; 540x960p also fills extra and gives 4, and 540 alone gives 1, so both
            // are refused.
            if (std::sscanf(size.c_str(), "%d%c%d%c", &o.width, &x, &o.height, &extra) != 3 || x != 'x' ||
                o.width < 64 || o.height < 64 || o.width > 8192 || o.height > 8192)
                fail("--size needs WxH, each from 64 to 8192, not \"" + size + "\"");
        } else if (a == "--fullscreen") o.fullScreen = true;
        else if (a == "--autoplay") o.autoplay = true;
        else if (a == "--autoplay-clicks") o.autoplay = o.clicks = true;
        else if (a == "--screenshot-at-ms") {
            const std::string t = value();
            char* end = nullptr;
            o.screenshotAtMs = int(std::strtol(t.c_str(), &end, 10));
            // end stands at the first character strtol did not take, so 1500ms is refused for its
            // letters. An empty text needs its own test, because there end already points at the
            // terminating zero.
            if (t.empty() || *end || o.screenshotAtMs < 0) fail("--screenshot-at-ms needs a time in ms, not \"" + t + "\"");
            o.screenshot = value();
        } else if (a == "--figures") o.figures = value();
        else if (a == "--result") o.result = true;
        else if (a == "--calibrate") o.calibrate = true;
        else if (a == "--hand-over") o.handOverOnly = true;
        else if (a.rfind("quilmora:", 0) == 0 && o.link.empty()) o.link = a;
        else fail("unknown option " + a);
    }
    // The two differ in emptiness when just one was given. main() looks at the chart alone and
    // relies on the media being there with it.
    if (o.chart.empty() != o.media.empty()) fail("--chart and --media go together");
    if (o.handOverOnly && o.link.empty()) fail("--hand-over needs a quilmora:// link");
    if (!o.link.empty() && !o.chart.empty()) fail("a link opens the game, not a --chart play");
    if (o.calibrate && (!o.chart.empty() || !o.link.empty())) fail("--calibrate opens the calibration alone");
    // An empty service passes, and main() then leaves QUILMORA_SERVICE_ROOT as it is.
    if (o.service.rfind("http://", 0) != 0 && o.service.rfind("https://", 0) != 0 && !o.service.empty())
        fail("--service needs an http or https address");
    return o;
}

std::string readChart(const std::string& path) {
    // Binary, so the line ends reach gChartProblem() as they stand in the file. An empty file
    // comes back as an empty text, and the chart check is what judges it.
    std::ifstream in(path, std::ios::binary);
    if (!in) fail("cannot read " + path);
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) fail("cannot read " + path);
    return text.str();
}

// These keys are what a program reading the output of --result sees, so renaming one changes that
// output.
Json::object resultJson(const PlayHandOver& h) {
    const Scores& s = h.scores;
    return {{"end_status", h.status},
            {"rank", s.getRankString()},
            {"scores", Json::object{{"total", s.total},
                                    {"judged", s.judged},
                                    {"miss", s.miss},
                                    {"good", s.good},
                                    {"great", s.great},
                                    {"perfect", s.perfect},
                                    {"score", s.score},
                                    {"max_combo", s.maxCombo},
                                    {"cleared", s.cleared}}}};
}

}  // namespace

// Whatever can end the program early comes first: options, the link, handing it over and the chart
// check all run before a window is opened. Then the first scene is chosen and the hooks around
// each frame are set, and run() keeps control until the window is closed or a hook calls end().
// The result and the figures are written after that.
int main(int argc, char** argv) {
    Options o = parse(argc, argv);
    // The link comes from whatever page or program the player clicked: only the one chart form
    // is taken; anything else is reported and the game starts without it.
    Json linkScheme;
    if (!o.link.empty()) {
        std::string problem;
        if (!SchemeHelper::parseLink(o.link, linkScheme, problem)) {
            std::fprintf(stderr, "quilmora: not a link the game opens (%s)\n", problem.c_str());
            // With --hand-over there is no game to start, so a refused link ends the program here.
            // Otherwise clearing it makes the later tests of o.link skip both the hand-over and
            // setScheme().
            if (o.handOverOnly) return 2;
            o.link.clear();
        }
    }
    const std::string inboxPath = LinkInbox::socketPath();
    // The link goes over as its raw text, and the receiving game parses it again. With an empty
    // inboxPath no connection is made, and this process starts up as if no game were running.
    if (!o.link.empty() && gHandOverLink(inboxPath, o.link)) return 0;
    if (o.handOverOnly) return 4;
    // The last argument lets the option replace a value already in the environment. It is set
    // before any scene exists, so code that runs later finds the new value.
    if (!o.service.empty()) setenv("QUILMORA_SERVICE_ROOT", o.service.c_str(), 1);
    gVazadeSetDebugOutput(nullptr);

    // One play (a chart or the calibration) ends the program when it ends.
    const bool onePlay = !o.chart.empty() || o.calibrate;
    std::string chartText;
    float chartSeconds = 0;
    if (!o.chart.empty()) {
        chartText = readChart(o.chart);
        const std::string problem = gChartProblem(chartText);
        if (!problem.empty()) fail(o.chart + ": " + problem);
        // Copied from the global while the chart just checked is the latest one, so the record
        // made below does not depend on what later code leaves there.
        chartSeconds = gVazadeTotalTimeSec;
    }

    engine::desktop::WindowOptions window;
    window.width = o.width;
    window.height = o.height;
    window.fullScreen = o.fullScreen;
    std::unique_ptr<DesktopHost> host = DesktopHost::create(window);
    if (!host) {
        std::fprintf(stderr, "quilmora: no window can be opened here (no display or no GL); "
                             "quilmora-sim plays headless\n");
        return 3;
    }
    // Tested before onePlay, which is true for the calibration as well; in the other order the
    // calibration would start as a play with an empty chart.
    if (o.calibrate) {
        gStartGame();
        engine::Director::getInstance()->runWithScene(
            RuraZizoredorScene::createScene(DS_STAGE_CALIBRATION, 0, VazadeData::create()));
    } else if (onePlay) {
        gStartGame();
        // The command line gives no title, so the media id serves as one. The duration is rounded
        // up to whole seconds after adding four: a chart of 61.2 seconds gives 65.2 and is stored
        // as 66.
        VazadeData* record = VazadeData::create();
        record->video_id = o.media;
        record->youtube_title = o.media;
        record->vazade_data = chartText;
        record->youtube_duration = int(std::ceil(chartSeconds + 4));
        engine::Director::getInstance()->runWithScene(RuraZizoredorScene::createScene(5, 0, record));
    } else if (!AppDelegate::applicationDidFinishLaunching()) {
        return 1;
    }
    // A link gets this far only in the ordinary start, since parse() refuses one together with
    // --chart or --calibrate. It is set before run(), so it is in place from the first frame.
    if (!o.link.empty()) SchemeHelper::setScheme(linkScheme.dump());
    // Links clicked while this game runs arrive here (a play of one chart takes none).
    std::unique_ptr<LinkInbox> inbox = onePlay ? nullptr : LinkInbox::open(inboxPath);
    SmartBeatHelper::installCrashReport(SmartBeatHelper::defaultReportPath());
    // A local notification that comes due while the game runs goes to the desktop's notification
    // service (seen when the window is hidden or behind others) and shows as a toast in the game.
    NotificationManager::setPresenter([](const NotificationManager::Notice& notice) {
        engine::desktop::DesktopNotifier::notify("quilmora", notice.title, notice.text);
        // Without a running scene only the desktop's notification is shown. A notice without a
        // title shows its text alone, not below an empty first line.
        if (engine::Scene* scene = engine::Director::getInstance()->getRunningScene())
            GamekitToast::makeText(scene, notice.title.empty() ? notice.text : notice.title + "\n" + notice.text, 4.0f);
    });
    NotificationManager::startShowing();

    // The hooks below hold bot and figures by reference, so both have to live until the host is
    // gone. An empty optional means the option was not given, and the hooks pass over it.
    std::optional<DesktopAutoplay> bot;
    if (o.autoplay) bot.emplace(*host, o.clicks);
    std::optional<PlayFigures> figures;
    if (!o.figures.empty()) {
        figures.emplace(*host);
        host->setNavigationObserver([&figures](const std::string& url) { figures->onNavigation(url); });
    }
    // Already true when no screenshot was asked for, so the hook needs no second test for that.
    bool screenshotTaken = o.screenshotAtMs < 0;
    host->setBeforeFrame([&] {
        // The bot goes first, so the time and the judged count that PlayFigures notes are those
        // after the bot has acted, right before the frame.
        if (bot) bot->beforeFrame();
        if (figures) figures->beforeFrame();
    });
    host->setAfterFrame([&] {
        if (figures) figures->afterFrame();
        // Null for a single play, and also when open() found another listener or could not make
        // its socket; the game then runs on without taking links.
        if (inbox) {
            inbox->poll([&host](const std::string& url) {
                Json scheme;
                std::string problem;
                // A text from another process goes through the same parse as a link on the command
                // line. A refused one is only logged, and the game goes on as it was.
                if (SchemeHelper::parseLink(url, scheme, problem)) {
                    SchemeHelper::setScheme(scheme.dump());
                    // The player clicked the link elsewhere: the game comes to the front.
                    host->present();
                } else {
                    engine::log("a link handed over was refused: %s", problem.c_str());
                }
            });
        }
        // mTime is in seconds, hence the factor: with a time of 1500 the first frame at 1.5
        // seconds or later is saved. A slow frame can make that somewhat later than asked. The
        // flag is set before saving, so there is one attempt.
        if (!screenshotTaken && DDMusicPlayer::sMU && DDMusicPlayer::sMU->mState == DDMusicPlayer::kPlaying &&
            DDMusicPlayer::sMU->mTime * 1000 >= o.screenshotAtMs) {
            screenshotTaken = true;
            host->saveWindowScreenshot(o.screenshot);
        }
        const PlayHandOver& h = RuraZizoredorScene::lastHandOver();
        // Both parts are needed: while the status is 0 or the next scene is empty, the play has
        // not finished handing over. In the full game onePlay is false, so plays can follow one
        // another.
        if (onePlay && h.status != 0 && !h.nextScene.empty()) host->end();
    });
    host->run();

    // When the window was closed early, the hand-over is printed as it stands, and end_status may
    // still be 0.
    const PlayHandOver& h = RuraZizoredorScene::lastHandOver();
    if (o.result) {
        Json::object result = resultJson(h);
        // Read after run(), so an offset stored during the calibration is the one printed.
        if (o.calibrate) result["calibration_ms"] = GameSetting::getCalibrate();
        std::printf("%s\n", Json(result).dump().c_str());
    }
    // Written only now, because result() places each frame between two page reports and so wants
    // those of the whole run. A file that cannot be written is reported, and the exit status stays
    // 0.
    if (figures) {
        std::ofstream out(o.figures);
        out << Json(figures->result()).dump() << "\n";
        if (!out) std::fprintf(stderr, "quilmora: cannot write %s\n", o.figures.c_str());
    }
    // Ended by hand while bot, figures and inbox still exist, as its hooks refer to them. Left to
    // the end of main(), the host would go after them, because it was declared first.
    host.reset();
    return 0;
}
