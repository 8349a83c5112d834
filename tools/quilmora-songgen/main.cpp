// Makes the game's sample content at build time: the tutorial's song, the calibration song, the
// sample songs with their charts and the sound effects, with a manifest the service seeds its
// library from.
//   quilmora-songgen --samples DIR --resources DIR [--ogg-encoder PATH] [--stamp FILE]
// DIR/songs/ID.wav (and ID.ogg when an encoder is given and succeeds), DIR/charts/ID-LEVEL.txt,
// DIR/samples.json; RESOURCES/game/se/SE_Select.wav and SE_Decide.wav.
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Classes/GameBM/CalibUI.h"
#include "Classes/GameBM/Stage/S96Calibration.h"
#include "Classes/GameBM/bmVazade.h"
#include "Songs.h"
#include "Synth.h"
#include "engine/json/Json.h"

extern char** environ;

namespace fs = std::filesystem;
using namespace songgen;

namespace {

// The flush makes a full disk show up in the result; a file that could not be opened gives false
// too, as the stream is already in a failed state.
bool writeText(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    return bool(out.flush());
}

// Runs a program with its arguments (no shell); true when it exits with status 0.
bool runProgram(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    // The pointers borrow the strings of argv, which outlive the call. The cast is there because
    // posix_spawn takes non-const pointers.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawn does not search PATH, so the first argument has to be a path to the program.
    if (posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return false;
    int status = 0;
    // Waiting here means the program has finished with its output file before the caller looks for
    // it.
    if (waitpid(pid, &status, 0) != pid) return false;
    // A program ended by a signal counts as failed.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Ogg Vorbis of a WAV through sox or ffmpeg; the file name of what the service should serve.
std::string encode(const std::string& encoder, const fs::path& wav) {
    // Without an encoder the WAV itself is what gets served.
    if (encoder.empty()) return wav.filename().string();
    // Works on a copy, because replace_extension changes the path it is called on.
    const fs::path ogg = fs::path(wav).replace_extension(".ogg");
    // Only a file name of exactly "sox" selects the sox arguments; any other program is called
    // with ffmpeg's.
    const bool isSox = fs::path(encoder).filename() == "sox";
    // The -y lets ffmpeg replace the file of an earlier run instead of asking.
    const std::vector<std::string> argv =
        isSox ? std::vector<std::string>{encoder, wav.string(), "-C", "5", ogg.string()}
              : std::vector<std::string>{encoder, "-y",      "-loglevel", "error",     "-i",
                                         wav.string(), "-c:a", "libvorbis", "-q:a", "5", ogg.string()};
    if (runProgram(argv) && fs::exists(ogg)) return ogg.filename().string();
    std::fprintf(stderr, "quilmora-songgen: %s could not encode %s; the WAV is used\n", encoder.c_str(),
                 wav.c_str());
    // A failed encoding does not fail the run: the manifest simply names the WAV.
    return wav.filename().string();
}

// Writes the chart file and returns its manifest entry. Text, level and note count all come from
// the same rows, so they agree with each other. The helpers get a bare pointer without a length,
// so the end of the chart must be marked in the rows themselves.
Json chartEntry(const fs::path& samples, const std::string& file, const std::vector<NoteData>& rows,
                const ChartSheet& sheet) {
    writeText(samples / "charts" / file, gVazadeEncode(rows.data()));
    return Json(Json::object{{"file", Json("charts/" + file)},
                             {"name", Json(sheet.name)},
                             {"level", Json(gVazadeLevel(rows.data()))},
                             {"notes", Json(gVazadeNoteCount(rows.data()))},
                             {"price", Json(sheet.price)},
                             {"comment", Json(sheet.comment)}});
}

}  // namespace

const char* const kHelp =
    "usage: quilmora-songgen --samples DIR --resources DIR [--ogg-encoder PATH] [--stamp FILE]\n"
    "Makes the sample songs with their charts into DIR and the sound effects into the resources.\n"
    "Exit status: 0 written, 1 a file could not be written, 2 a wrong command line.\n";

// Renders everything first and writes the manifest last, since its entries need the durations, the
// chart figures and the file names that encoding settles. The flag ok gathers the results of the
// writes it covers and decides the exit status.
int main(int argc, char** argv) {
    std::string samplesDir, resourcesDir, encoder, stamp;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (name == "--help") {
            std::fputs(kHelp, stdout);
            return 0;
        }
        // Past --help, options come in pairs. A name without a value ends the loop, and a required
        // directory left unset that way is caught by the check below.
        if (i + 1 >= argc) break;
        const std::string value = argv[++i];
        // An unknown name clears both directories and moves i to the end, so the same check prints
        // the usage and returns 2.
        if (name == "--samples") samplesDir = value;
        else if (name == "--resources") resourcesDir = value;
        else if (name == "--ogg-encoder") encoder = value;
        else if (name == "--stamp") stamp = value;
        else samplesDir.clear(), resourcesDir.clear(), i = argc;
    }
    if (samplesDir.empty() || resourcesDir.empty()) {
        std::fputs(kHelp, stderr);
        return 2;
    }
    gVazadeSetDebugOutput(nullptr);
    const fs::path samples(samplesDir), resources(resourcesDir);
    std::error_code ec;
    // With an error code passed in, a directory that cannot be created throws nothing here; the
    // WAV writes into it fail later and clear ok.
    for (const fs::path& dir : {samples / "songs", samples / "charts", resources / "game" / "se"})
        fs::create_directories(dir, ec);

    bool ok = writeWav((resources / "game" / "se" / "SE_Select.wav").string(), renderSelectEffect().samples()) &&
              writeWav((resources / "game" / "se" / "SE_Decide.wav").string(), renderDecideEffect().samples());

    Json::array songs;
    {
        const fs::path wav = samples / "songs" / (std::string(TutorialSong::kId) + ".wav");
        const Track track = renderTutorial(gHelloVazade);
        // Once ok is false, later WAV writes are skipped, though the remaining songs are still
        // rendered.
        ok = ok && writeWav(wav.string(), track.samples());
        // Copies the built-in array into a vector, the form chartEntry takes.
        const std::vector<NoteData> rows(gHelloVazade, gHelloVazade + gVazadeLength(gHelloVazade));
        // "file" is what encode settled on, the OGG or the WAV, while "wav" is the WAV in either
        // case; without an encoder both are the same.
        songs.push_back(Json(Json::object{
            {"id", Json(TutorialSong::kId)},
            {"title", Json(TutorialSong::kTitle)},
            {"file", Json("songs/" + encode(encoder, wav))},
            {"wav", Json("songs/" + wav.filename().string())},
            {"duration_ms", Json(int(track.seconds() * 1000))},
            {"bpm", Json(60.0 / TutorialSong::kBeat)},
            {"first_beat_ms", Json(int(TutorialSong::kFirstMainBeat * 1000))},
            {"charts", Json(Json::array{chartEntry(samples, std::string(TutorialSong::kId) + ".txt", rows,
                                                   {"tutorial", 0, "The tutorial's chart: one kind of note at a time."})})},
        }));
    }
    {
        // The calibration stage's video: no chart of the service, the stage brings its own.
        const std::string id = gCalibVID();
        // File and entry are named by the id gCalibVID() returns, so they follow it if it changes.
        const fs::path wav = samples / "songs" / (id + ".wav");
        const Track track = renderCalibration(S96Calibration::calibrationChart());
        ok = ok && writeWav(wav.string(), track.samples());
        // This entry has an empty chart list and no "bpm" or "first_beat_ms", so a reader of the
        // manifest must not expect those keys in every song.
        songs.push_back(Json(Json::object{
            {"id", Json(id)},
            {"title", Json(CalibrationSong::kTitle)},
            {"file", Json("songs/" + encode(encoder, wav))},
            {"wav", Json("songs/" + wav.filename().string())},
            {"duration_ms", Json(int(track.seconds() * 1000))},
            {"charts", Json(Json::array{})},
        }));
    }
    for (const SongSheet& sheet : sampleSongs()) {
        // Planned once and shared by the rendering and all the charts; that common plan is what
        // keeps the notes on the sounds.
        const Song song = planSong(sheet);
        const fs::path wav = samples / "songs" / (sheet.id + ".wav");
        const Track track = renderSong(song);
        ok = ok && writeWav(wav.string(), track.samples());
        Json::array charts;
        // The chart's name serves twice: as the level passed to makeChart and as the end of the
        // file name, such as ID-easy.txt.
        for (const ChartSheet& chart : sheet.charts)
            charts.push_back(chartEntry(samples, sheet.id + "-" + chart.name + ".txt", makeChart(song, chart.name),
                                        chart));
        // The first beat is the start of the main part, after the intro. Adding 0.5 rounds it to
        // the nearest millisecond: 3846.7 becomes 3847, where the plain cast would give 3846.
        songs.push_back(Json(Json::object{
            {"id", Json(sheet.id)},
            {"title", Json(sheet.title)},
            {"file", Json("songs/" + encode(encoder, wav))},
            {"wav", Json("songs/" + wav.filename().string())},
            {"duration_ms", Json(int(track.seconds() * 1000))},
            {"bpm", Json(sheet.bpm)},
            {"first_beat_ms", Json(int(song.stepTime(0) * 1000 + 0.5))},
            {"charts", Json(charts)},
        }));
    }
    // Skipped when ok is already false, so a manifest from an earlier run then stays as it was.
    ok = ok && writeText(samples / "samples.json",
                         Json(Json::object{{"composer", Json("Quilmora Sound")}, {"songs", Json(songs)}}).dump() +
                             "\n");
    if (!ok) {
        std::fprintf(stderr, "quilmora-songgen: cannot write the content\n");
        return 1;
    }
    // Reached only when ok held to the end, so a build step that watches the stamp does not take a
    // failed run for a finished one.
    if (!stamp.empty()) writeText(stamp, "songs\n");
    return 0;
}
