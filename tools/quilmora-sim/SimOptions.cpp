/*
 * Turns the command line into a SimOptions record, or ends the process with a reason. The
 * arguments are read one at a time, with numbers going through shared range checks; then options
 * that affect one another are settled, and last the paths are checked and made absolute. That
 * order matters, because the combined rules need the complete set of options and the path checks
 * need the final strings. Bad input leaves through simFail, so a caller that gets a record back
 * need not test for errors.
 */
#include "tools/quilmora-sim/SimOptions.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "Classes/Game/btnReturn.h"
#include "support/alloccount/AllocCount.h"

namespace fs = std::filesystem;

namespace {

// Ranges and defaults are written out by hand here, so a change in the parser below or in the
// defaults of SimOptions needs the same change in this text. For example, 72000 frames is the 60 *
// 60 * 20 of maxFrames.
const char* const kHelp =
    "usage: quilmora-sim [options]\n"
    "Plays a chart headless with the game's play screen and prints the result as one JSON object\n"
    "on standard output (log lines go to standard error, or to --log FILE).\n"
    "\n"
    "The run:\n"
    "  --chart FILE            chart text to play (default: the tutorial chart; stage 3: the chart\n"
    "                          being edited in the save directory)\n"
    "  --stage 2|3|4|5|6|7     2 tutorial, 3 test play of the chart being edited, 4 chart viewer:\n"
    "                          the tool's finger flings the chart through to its end, then presses\n"
    "                          the footer's back button; 5 play (default 5),\n"
    "                          6 record: --input's touches record a chart (added to --chart or the\n"
    "                          chart being edited); at the video's end less 2 s it is saved and its\n"
    "                          text printed instead of the JSON result; 7 calibration: one round of\n"
    "                          its chart, then OK keeps the measured offset\n"
    "  --save-dir DIR          the game's writable directory (made if missing; default: a temporary\n"
    "                          one, removed at the end)\n"
    "  --uid ID                store an account id first, so the save is written\n"
    "  --max-frames N          stop after N frames (1 to 2^40, default 72000 = 20 min); the result\n"
    "                          then says \"stopped_at_frame_cap\" and holds the scores so far\n"
    "  --size WxH              frame size in pixels (64 to 4096 each, default 540x960)\n"
    "Player settings (stored in the save, as the game does):\n"
    "  --speed N (0 to 8)  --fixed-bar | --moving-bar  --calibration MS (-750 to 750)  --skin 0|1\n"
    "Input:\n"
    "  --autoplay perfect|great|good|none   the player bot (default perfect; none with --input)\n"
    "  --autoplay-offset-ms N  the bot presses N ms late (-1000 to 1000)\n"
    "  --input FILE            replay an input script (the engine's format, as --record writes)\n"
    "  --record FILE           write every input event of the run as an input script\n"
    "  --pause-at-ms T         pause at play time T ms and continue from the pause menu\n"
    "  --quit-at-ms T          pause at play time T ms and end the play from the pause menu\n"
    "The simulated video page:\n"
    "  --video-duration S (up to 43200)  --player-report-ms N (1 to 60000)\n"
    "  --player-delay-ms N (0 to 60000)  --player-jitter-ms N (0 to 60000)\n"
    "  --player-no-sample-time the page's reports carry no sample time (older pages)\n"
    "  --player-load-rate R (share per second, 0 loads at once)  --seed N\n"
    "Output:\n"
    "  --png DIR --png-every K a screenshot every K frames (1 to 1000000) into the directory DIR\n"
    "  --log FILE              the game's log lines go to FILE instead of standard error\n"
    "  --no-render             run every GL call but draw no pixels (not with --png)\n"
    "  --sync-figures          video sync error and frames per second in the result\n"
    "  --alloc-figures, --alloc-log FILE   heap allocations per frame by kind of frame\n"
    "  --help                  this text\n"
    "\n"
    "Exit status: 0 the run ended (at the result screen or at the frame cap), 1 the run could not\n"
    "be made or its files written, 2 an option, an input file or the chart was refused.\n";

// Reads the whole text as a finite number. Empty text, trailing characters ("12ms"), "nan", "inf"
// and values too large for a double ("1e999") are refused, while forms strtod knows, such as
// "1e3", pass as 1000.
double number(const std::string& name, const char* text) {
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    if (!*text || *end || !std::isfinite(v)) simFail("option " + name + " needs a number, not \"" + text + "\"");
    return v;
}

// A number within [lo, hi], truncated to a whole one; a value out of range is refused with the
// range before the conversion (which would be undefined for one no integer can hold).
long integer(const std::string& name, const char* text, long lo, long hi) {
    const double v = number(name, text);
    // The bounds are compared with the value before truncation: for a range of 2 to 7, "2.9" gives
    // 2 but "7.5" is refused rather than cut to 7.
    if (v < double(lo) || v > double(hi))
        simFail("option " + name + " needs a number from " + std::to_string(lo) + " to " + std::to_string(hi) +
                ", not \"" + text + "\"");
    return long(v);
}

// Splits at the first lower-case x, so "540x960" gives 540 and 960. A missing half is empty text
// and a second x is a trailing character; number() refuses both.
void parseSize(const std::string& text, SimOptions& o) {
    const size_t x = text.find('x');
    if (x == std::string::npos) simFail("--size needs WxH, e.g. 540x960, not \"" + text + "\"");
    o.width = int(integer("--size", text.substr(0, x).c_str(), 64, 4096));
    o.height = int(integer("--size", text.substr(x + 1).c_str(), 64, 4096));
}

// An output file: its folder must exist and the path must not be a folder.
std::string outputFile(const std::string& option, const std::string& path) {
    const fs::path full = fs::absolute(path);
    std::error_code ec;
    // The error_code overload returns false for a path that does not exist, so a new file passes
    // this test, and an existing file passes too.
    if (fs::is_directory(full, ec)) simFail(option + " " + path + " is a directory, not a file");
    if (!fs::is_directory(full.parent_path(), ec))
        simFail(option + " " + path + ": the directory " + full.parent_path().string() + " does not exist");
    return full.string();
}

}  // namespace

// Leaves through std::exit, so exit handlers run but destructors of the caller's local objects do
// not. The hint about --help is printed just for the refused status, where the user can correct
// the command.
void simFail(const std::string& message, int status) {
    // Buffered standard output goes out first, which keeps earlier lines ahead of the message when
    // both streams share a terminal.
    std::fflush(stdout);
    std::fprintf(stderr, "quilmora-sim: %s\n", message.c_str());
    if (status == SIM_EXIT_REFUSED) std::fprintf(stderr, "(quilmora-sim --help lists the options)\n");
    std::exit(status);
}

// Works in three stages: the loop stores what was given, the checks after it settle options that
// depend on each other, and the end resolves paths. When an option is repeated, its later value
// replaces the earlier one.
SimOptions parseSimOptions(int argc, char** argv) {
    SimOptions o;
    // 24 hours are 86,400,000 ms, well inside an int, so the narrowing of the pause and quit times
    // loses nothing.
    const long kMsMax = 24L * 3600 * 1000;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the next argument and moves i past it, so the loop does not read the value as an
        // option. The argument is taken whatever it looks like, which is what lets "--calibration
        // -50" work.
        auto value = [&]() -> const char* {
            if (i + 1 >= argc) simFail("option " + a + " needs a value");
            return argv[++i];
        };
        if (a == "--help" || a == "-h") {
            // Help ends the run as soon as the loop reaches it: a bad option before it is still
            // refused, and arguments after it are not looked at.
            std::fputs(kHelp, stdout);
            std::exit(SIM_EXIT_OK);
        } else if (a == "--save-dir") {
            o.saveDir = value();
            if (o.saveDir.empty()) simFail("--save-dir needs a directory");
        } else if (a == "--uid") {
            o.uid = value();
            if (o.uid.empty()) simFail("--uid needs a non-empty id");
        } else if (a == "--stage") {
            o.stage = int(integer(a, value(), 2, 7));
            if (o.stage < DS_STAGE_TUTORIAL || o.stage > DS_STAGE_CALIBRATION) simFail("--stage must be 2 to 7");
        } else if (a == "--chart") {
            o.chart = value();
        } else if (a == "--video-duration") {
            // Kept as a double, so fractions of a second survive. Zero has to be refused because
            // it is the field's default, which main reads as "not given" before choosing a
            // duration by stage.
            o.videoDuration = number(a, value());
            // A video's length in whole seconds must fit the chart record's int.
            if (o.videoDuration <= 0 || o.videoDuration > 43200)
                simFail("--video-duration needs seconds above 0 and at most 43200");
        } else if (a == "--speed") {
            o.speed = int(integer(a, value(), 0, 8));
        } else if (a == "--fixed-bar") {
            // Both bar options fill the same optional, and the last one given wins. With neither,
            // it stays empty and main leaves the saved setting alone.
            o.fixedBar = true;
        } else if (a == "--moving-bar") {
            o.fixedBar = false;
        } else if (a == "--calibration") {
            // The limit is held in seconds and the option is in milliseconds. Rounding rather than
            // truncating keeps a product just below a whole number from losing a millisecond.
            const long limit = std::lround(BTNReturn::kOffsetLimit * 1000);
            o.calibration = int(integer(a, value(), -limit, limit));
        } else if (a == "--skin") {
            o.skin = int(integer(a, value(), 0, 1));
        } else if (a == "--autoplay") {
            o.autoplay = value();
            // Remembers that the bot was asked for by name, since "perfect" is also the default
            // and the text alone cannot tell the two apart in the rules after the loop.
            o.autoplayGiven = true;
            if (o.autoplay != "perfect" && o.autoplay != "great" && o.autoplay != "good" && o.autoplay != "none")
                simFail("--autoplay must be perfect, great, good or none");
        } else if (a == "--autoplay-offset-ms") {
            o.autoplayOffsetMs = int(integer(a, value(), -1000, 1000));
        } else if (a == "--input") {
            o.input = value();
        } else if (a == "--pause-at-ms") {
            // Zero is a valid time here, so "not given" is the field's default of -1.
            o.pauseAtMs = int(integer(a, value(), 0, kMsMax));
        } else if (a == "--quit-at-ms") {
            o.quitAtMs = int(integer(a, value(), 0, kMsMax));
        } else if (a == "--player-report-ms") {
            o.reportMs = int(integer(a, value(), 1, 60000));
        } else if (a == "--player-delay-ms") {
            o.delayMs = int(integer(a, value(), 0, 60000));
        } else if (a == "--player-jitter-ms") {
            o.jitterMs = int(integer(a, value(), 0, 60000));
        } else if (a == "--player-no-sample-time") {
            o.sampleTime = false;
        } else if (a == "--player-load-rate") {
            o.loadRate = number(a, value());
            if (o.loadRate < 0) simFail("--player-load-rate must not be negative");
        } else if (a == "--max-frames") {
            // The bound of 2^40 needs a 64-bit long, and a double holds it exactly, so the range
            // test is exact at the limit.
            o.maxFrames = integer(a, value(), 1, 1L << 40);
        } else if (a == "--png") {
            o.png = value();
        } else if (a == "--png-every") {
            o.pngEvery = int(integer(a, value(), 1, 1000000));
        } else if (a == "--seed") {
            o.seed = unsigned(integer(a, value(), 0, UINT_MAX));
        } else if (a == "--record") {
            o.record = value();
        } else if (a == "--log") {
            o.log = value();
        } else if (a == "--size") {
            parseSize(value(), o);
        } else if (a == "--sync-figures") {
            o.syncFigures = true;
        } else if (a == "--no-render") {
            o.noRender = true;
        } else if (a == "--alloc-figures") {
            o.allocFigures = true;
        } else if (a == "--alloc-log") {
            o.allocLog = value();
            // Naming a log file also turns the figures on, so --alloc-log works without
            // --alloc-figures and falls under the same build check below.
            o.allocFigures = true;
        } else {
            simFail("unknown option " + a);
        }
    }
    // Conflicts are tested after the loop so that the order on the command line does not matter:
    // --no-render before --png is refused just as the reverse is.
    if (o.allocFigures && !alloccount::available()) simFail("allocation figures are not counted in a sanitizer build");
    if (o.noRender && !o.png.empty()) simFail("--no-render draws no frames for --png");
    // A replay plays what its script holds and nothing else, unless a bot is asked for.
    if (!o.input.empty() && !o.autoplayGiven) o.autoplay = "none";
    // Recording plays no notes: the touches come from --input.
    if (o.stage == DS_STAGE_RECORD && !o.autoplayGiven) o.autoplay = "none";
    // Nothing is judged in the viewer.
    if (o.stage == DS_STAGE_VIEWER) o.autoplay = "none";

    // Paths are checked (and made absolute) before the run, so a long run never ends in an
    // unwritable file; the game looks a relative path up among its resources, not here.
    std::error_code ec;
    // An empty path stays empty, which tells main to make a temporary directory.
    if (!o.saveDir.empty()) {
        const fs::path dir = fs::absolute(o.saveDir);
        if (fs::exists(dir, ec) && !fs::is_directory(dir, ec)) simFail("--save-dir " + o.saveDir + " is not a directory");
        // Makes missing parents too. Its result is not used, because it also returns false for a
        // directory that already exists; the test that follows asks whether the directory is there
        // now.
        fs::create_directories(dir, ec);
        if (!fs::is_directory(dir, ec)) simFail("--save-dir " + o.saveDir + " cannot be made");
        // The absolute path replaces the typed one last, so the messages above quote what the user
        // wrote.
        o.saveDir = dir.string();
    }
    // Unlike the save directory, the screenshot directory is not created; it has to exist already.
    if (!o.png.empty()) {
        const fs::path dir = fs::absolute(o.png);
        if (!fs::is_directory(dir, ec)) simFail("--png " + o.png + " is not an existing directory");
        o.png = dir.string();
    }
    if (!o.record.empty()) o.record = outputFile("--record", o.record);
    if (!o.log.empty()) o.log = outputFile("--log", o.log);
    if (!o.allocLog.empty()) o.allocLog = outputFile("--alloc-log", o.allocLog);
    // Input paths are just made absolute here. Whether the chart and the script can be read shows
    // when main opens them, which also ends in simFail.
    if (!o.chart.empty()) o.chart = fs::absolute(o.chart).string();
    if (!o.input.empty()) o.input = fs::absolute(o.input).string();
    return o;
}
