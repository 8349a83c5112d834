#pragma once
// The sample songs and their charts. Every song is built on a beat grid; its drums, bass and
// melody start on grid times, and its charts take their note times from the same events, so a
// note always falls on a sound of the song. The tutorial's song is written around the built-in
// chart instead: its beat grid is the chart's, and every note of the chart has a sound.
#include <cstdint>
#include <string>
#include <vector>

#include "Classes/GameBM/bmVazade.h"
#include "Synth.h"

namespace songgen {

struct ChartSheet {
    std::string name;  // "easy", "normal", "hard"
    int price;         // coins a play costs (0: free)
    std::string comment;
};

struct SongSheet {
    std::string id;
    std::string title;
    double bpm;
    int introBars, mainBars, outroBars;
    int keyRoot;  // MIDI note of the key
    bool minor;
    uint32_t seed;
    std::vector<ChartSheet> charts;
};

// A note of the melody: its start on the grid (in eighths from the first main beat), pitch, held
// length in eighths and the lane (0..4) its pitch maps to.
struct MelodyNote {
    int step;
    int midi;
    int eighths;
    int lane;
};

struct Song {
    SongSheet sheet;
    double firstBeat = 0;  // seconds of the first beat of the intro
    double beat = 0;       // seconds per beat
    double duration = 0;   // seconds
    std::vector<MelodyNote> melody;

    // Seconds of an eighth step counted from the first beat of the main part.
    double stepTime(int step) const;
    int mainFirstStep() const { return 0; }
    int mainSteps() const { return sheet.mainBars * 8; }
};

// The generated songs (not the tutorial's).
std::vector<SongSheet> sampleSongs();
// Lays out a song's grid and melody from its description.
Song planSong(const SongSheet& sheet);
// Renders a planned song.
Track renderSong(const Song& song);
// One chart of a planned song, terminating row included.
std::vector<NoteData> makeChart(const Song& song, const std::string& level);

// The tutorial's song: the built-in chart's beat grid (3 847 ms plus multiples of 491.9 ms) with a
// sound on every note of the chart.
struct TutorialSong {
    static constexpr const char* kId = "quilmora-tutorial";
    static constexpr const char* kTitle = "Hello Vazade";
    static constexpr double kFirstMainBeat = 3.847;
    static constexpr double kBeat = 0.4919;
    static constexpr double kDuration = 96.0;
};
Track renderTutorial(const NoteData* chart);

// The calibration video's song: a clear sound exactly at every tap of the calibration chart, and
// a few seconds after the last.
struct CalibrationSong {
    static constexpr const char* kTitle = "Timing Check";
    static constexpr double kAfterLastTap = 5.5;
};
Track renderCalibration(const std::vector<NoteData>& chart);

// The sound effects: a short select blip and a decide chime.
Track renderSelectEffect();
Track renderDecideEffect();

}  // namespace songgen
