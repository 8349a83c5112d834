/*
 * Generates the sample songs and their charts, and the sound for the tutorial, the calibration and
 * two menu effects. For a sample song, a sheet goes to planSong, which fixes the tempo, the length
 * and the melody; renderSong and makeChart then both read that Song, so sound and notes share one
 * time grid of eighth-note steps. The tutorial and calibration work the other way round: their
 * charts are given, and the music is laid under the times of the rows. Melodies come from a seeded
 * generator, so the same sheet gives the same melody again.
 */
#include "Songs.h"

#include <algorithm>
#include <cmath>

namespace songgen {

namespace {
// Note positions for lanes 0 to 4, about 154 apart. makeChart indexes this without a check, so a
// lane must already be in that range.
constexpr int kLanePositions[5] = {76, 230, 384, 537, 691};
// Trace points are this many milliseconds apart, as the recorder writes them.
constexpr int kTracePointMs = 62;
// Silence before the first beat of every generated song.
constexpr double kLeadIn = 0.5;

// Semitones above the key note for the seven scale degrees. renderTutorial also uses the first
// five entries to give each lane its pitch.
const int kMajorScale[7] = {0, 2, 4, 5, 7, 9, 11};
const int kMinorScale[7] = {0, 2, 3, 5, 7, 8, 10};
// Chord roots as scale degrees, one chord per bar.
const int kMajorProgression[4] = {0, 4, 5, 3};  // I V vi IV
const int kMinorProgression[4] = {0, 5, 2, 6};  // i VI III VII

// Rhythms of a bar in eighths ('x' starts a note); the last bar of a phrase ends on a held note.
const char* const kBarRhythms[] = {"x.x.xx.x", "x..x..x.", "x.xxx.x.", "xx.x.x..", "x.x.x.x.", "x...x.xx"};
// Notes start at eighths 0, 2 and 4, and the last is held for four. Every rhythm needs exactly
// eight characters, because planSong reads indexes 0 to 7, and each starts with 'x', so each bar
// has a melody note on its downbeat.
const char* const kPhraseEnd = "x.x.x...";

// A linear congruential generator that relies on unsigned wrap-around at 2^32. Adding, removing or
// reordering draws changes the melody from that point on, and with it the sound and the charts.
struct Random {
    uint32_t state;
    uint32_t next() {
        state = state * 1664525u + 1013904223u;
        // The low bits of such a generator repeat quickly (the lowest one just alternates), so the
        // upper 24 bits are returned.
        return state >> 8;
    }
    int below(int n) { return int(next() % uint32_t(n)); }
};

// Degrees may lie outside 0 to 6; whole octaves are split off first. With key 57 in minor, degree
// 7 is octave 1 and gives 69. The floor makes degree -1 octave -1, index 6, giving 55, where
// integer division would index the table at -1.
int scaleNote(const SongSheet& sheet, int degree) {
    const int* scale = sheet.minor ? kMinorScale : kMajorScale;
    const int octave = int(std::floor(degree / 7.0));
    return sheet.keyRoot + 12 * octave + scale[degree - 7 * octave];
}

// Builds a triad by taking every other scale degree from the root. In minor with key 57, bar 1 has
// root degree 5, so degrees 5, 7 and 9 give 65, 69 and 72. The bar must not be negative, since the
// remainder is used as an index.
std::vector<int> chordNotes(const SongSheet& sheet, int bar) {
    const int degree = (sheet.minor ? kMinorProgression : kMajorProgression)[bar % 4];
    return {scaleNote(sheet, degree), scaleNote(sheet, degree + 2), scaleNote(sheet, degree + 4)};
}

// Rounds to the nearest millisecond, so a beat at 128 bpm, 468.75 ms, becomes 469. Chart times are
// rounded from the exact step time, so rounding errors do not add up along the song.
int ms(double seconds) {
    return int(std::lround(seconds * 1000));
}

NoteData row(int type, int t, int p, int64_t param = 0) {
    // Starts from zero so that fields not set below have a known value. What param means depends
    // on the type: makeChart uses it for a flick's direction and to mark the last point of a
    // trace.
    NoteData r{};
    r.mType = type;
    r.mT = t;
    r.mP = p;
    r.mParam = param;
    return r;
}
}  // namespace

// The values are matched to SongSheet's members by position, so their order matters. Level names
// must be ones makeChart knows ("easy", "normal", "hard"); another name would give a chart with
// nothing but the closing row. Main parts are whole multiples of eight bars, so each song finishes
// on a phrase end.
std::vector<SongSheet> sampleSongs() {
    return {
        {"qm-lantern-walk",
         "Lantern Walk",
         84,
         2,
         16,
         2,
         57,
         true,
         11,
         {{"easy", 0, "A slow walk: taps on the beat."}, {"normal", 10, "Every beat, and a flick to end a line."}}},
        {"qm-neon-transit",
         "Neon Transit",
         128,
         2,
         32,
         2,
         60,
         false,
         23,
         {{"easy", 0, "Half notes to learn the song."},
          {"normal", 10, "Four on the floor with pairs and flicks."},
          {"hard", 20, "Follow the melody; hold the long notes."}}},
        {"qm-sky-circuit",
         "Sky Circuit",
         150,
         4,
         48,
         4,
         62,
         true,
         37,
         {{"normal", 0, "Fast, but only on the beat."}, {"hard", 20, "Every note of the lead, traces included."}}},
    };
}

// Converts a step, in eighths from the start of the main part, to seconds. For Neon Transit step 0
// is 0.5 + 2 * 4 * 0.46875 = 4.25 s. The step count of the main part is also a valid argument and
// gives the start of the outro.
double Song::stepTime(int step) const {
    return firstBeat + sheet.introBars * 4 * beat + step * beat / 2;
}

Song planSong(const SongSheet& sheet) {
    Song song;
    song.sheet = sheet;
    song.firstBeat = kLeadIn;
    song.beat = 60.0 / sheet.bpm;
    const int bars = sheet.introBars + sheet.mainBars + sheet.outroBars;
    // Lead-in, all bars and two more seconds: Neon Transit has 36 bars, or 67.5 s, and lasts 70 s.
    song.duration = kLeadIn + bars * 4 * song.beat + 2.0;
    Random random{sheet.seed};
    int degree = 7;  // the walk starts an octave above the key
    for (int bar = 0; bar < sheet.mainBars; ++bar) {
        const bool phraseEnd = bar % 4 == 3;
        // The 6 must match the number of entries in kBarRhythms. A phrase end draws no random
        // number.
        const char* rhythm = phraseEnd ? kPhraseEnd : kBarRhythms[random.below(6)];
        for (int e = 0; e < 8; ++e) {
            if (rhythm[e] != 'x') continue;
            // A note lasts until the next 'x' or the end of the bar, so it does not cross a bar
            // line: "x..x..x." gives lengths 3, 3 and 2.
            int length = 1;
            while (e + length < 8 && rhythm[e + length] == '.') ++length;
            if (phraseEnd && e == 4) length = 4;
            // Moves by -2 to +2 degrees from the previous note, so the line walks rather than
            // jumps, and the clamp keeps it within a limited range.
            degree = std::clamp(degree + random.below(5) - 2, 3, 12);
            // Downbeats land on a chord tone.
            if (e == 0) degree -= (degree - (sheet.minor ? kMinorProgression : kMajorProgression)[bar % 4]) % 2;
            // Two neighbouring degrees share a lane, and higher notes lie in higher lanes: degree
            // 3 gives lane 0, degree 7 gives (4 * 5) / 10 = 2 and degree 12 gives lane 4.
            const int lane = std::clamp((degree - 3) * 5 / 10, 0, 4);
            song.melody.push_back({bar * 8 + e, scaleNote(sheet, degree), length, lane});
        }
    }
    return song;
}

// Lays the backing down bar by bar, then the melody over it, then the closing chord note. Fading
// and normalising come last so that they cover every layer.
Track renderSong(const Song& song) {
    const SongSheet& sheet = song.sheet;
    Track track(song.duration, sheet.seed * 7919u);
    const double beat = song.beat;
    const double mainStart = song.stepTime(0);
    const int bars = sheet.introBars + sheet.mainBars + sheet.outroBars;
    for (int bar = 0; bar < bars; ++bar) {
        const double barStart = song.firstBeat + bar * 4 * beat;
        // Kick, snare and bass play in the main part; intro and outro bars keep just the pad and a
        // hi-hat on the beat.
        const bool main = bar >= sheet.introBars && bar < sheet.introBars + sheet.mainBars;
        const int harmonyBar = bar - sheet.introBars;
        std::vector<double> chord;
        // Intro bars have a negative harmony bar, which chordNotes cannot take, so they hold the
        // first chord. Outro bars go on counting through the progression.
        for (int n : chordNotes(sheet, harmonyBar < 0 ? 0 : harmonyBar)) chord.push_back(midiHz(n));
        // The pad runs 0.3 s into the next bar, so neighbouring chords overlap instead of leaving
        // a gap.
        track.pad(barStart, 4 * beat + 0.3, chord, 0.05);
        for (int b = 0; b < 4; ++b) {
            const double t = barStart + b * beat;
            track.hat(t, 0.25, false);
            if (!main) continue;
            track.hat(t + beat / 2, 0.18, b == 3);
            track.kick(t, 0.9);
            if (b % 2 == 1) track.snare(t, 0.45);
            // The bass takes the chord root two octaves down on the beat and one octave down on
            // the off-beat.
            const int root = chordNotes(sheet, harmonyBar)[0] - 24;
            track.bass(t, beat * 0.45, midiHz(root), 0.28);
            track.bass(t + beat / 2, beat * 0.4, midiHz(root + 12), 0.2);
        }
    }
    for (const MelodyNote& note : song.melody) {
        // This is the same time that stepTime gives, so a chart note made from this step sounds
        // with its pluck to within the rounding to a millisecond.
        track.pluck(mainStart + note.step * beat / 2, note.eighths * beat / 2, midiHz(note.midi), 0.55);
    }
    // The song closes on the key's chord over the first beat of the outro.
    const double end = song.stepTime(song.mainSteps());
    track.kick(end, 0.9);
    track.bell(end, 2.5, midiHz(sheet.keyRoot + 12), 0.3);
    track.fade(0.05, 1.5);
    track.normalise(0.89);
    return track;
}

// Writes the rows in time order and ends them with a closing row. Easy and normal charts are built
// on the beats by the first loop, hard charts on every eighth by the second.
std::vector<NoteData> makeChart(const Song& song, const std::string& level) {
    std::vector<NoteData> rows;
    const int steps = song.mainSteps();
    auto noteAt = [&](int step) -> const MelodyNote* {
        for (const MelodyNote& n : song.melody)
            if (n.step == step) return &n;
        // Null means that no melody note starts at this step; an earlier one may still be
        // sounding.
        return nullptr;
    };
    auto tap = [&](int step, int lane, int type = NOTE_TYPE_TAP) {
        rows.push_back(row(type, ms(song.stepTime(step)), kLanePositions[lane]));
    };
    // Two lanes two apart, for notes played with both hands.
    auto pair = [&](int step) {
        tap(step, 1);
        tap(step, 3);
    };
    int flickDirection = 1;
    for (int step = 0; step < steps; step += 2) {
        const int bar = step / 8, beatInBar = (step % 8) / 2;
        const MelodyNote* melody = noteAt(step);
        // Follows the melody where a note starts on the beat. Otherwise beats 1 and 2 fall back to
        // lane 2 and beat 3 to lane 4.
        const int lane = melody ? melody->lane : (beatInBar % 2 ? 1 + beatInBar : 2);
        const bool phraseStart = bar % 4 == 0 && beatInBar == 0;
        const bool phraseLast = bar % 4 == 3 && beatInBar == 3;
        if (level == "easy") {
            // In every eighth bar the third beat, where the held closing note starts, is a flick;
            // elsewhere the first and third beats are taps. That makes two notes a bar.
            if (bar % 8 == 7 && beatInBar == 2) {
                rows.push_back(row(NOTE_TYPE_FLICK, ms(song.stepTime(step)), kLanePositions[2], 0));
            } else if (beatInBar % 2 == 0) {
                tap(step, lane);
            }
        } else if (level == "normal") {
            // Every phrase but the first opens with a pair, which takes fixed lanes and ignores
            // the melody's lane.
            if (phraseStart && bar > 0) {
                pair(step);
            } else if (phraseLast) {
                rows.push_back(
                    row(NOTE_TYPE_FLICK, ms(song.stepTime(step)), kLanePositions[lane], flickDirection));
                // Switches between the values 1 and 3, since 4 - 1 = 3 and 4 - 3 = 1.
                flickDirection = 4 - flickDirection;  // right, then left
            } else if (bar % 8 == 5 && beatInBar == 2) {
                tap(step, lane, NOTE_TYPE_TAP_SPEED);
            } else {
                tap(step, lane);
            }
        }
    }
    if (level == "hard") {
        int busyUntil = -1;  // a held trace keeps the hand until this step
        for (int step = 0; step < steps; ++step) {
            // busyUntil is the first free step, so a trace of four eighths from step 8 sets it to
            // 12 and skips steps 9 to 11.
            if (step < busyUntil) continue;
            const int bar = step / 8;
            const MelodyNote* melody = noteAt(step);
            // Held notes are tested first, so one on a phrase start becomes a trace and not a
            // pair.
            if (melody && melody->eighths >= 4) {
                // A held note becomes a trace gliding one lane towards the centre.
                const int from = kLanePositions[melody->lane];
                // Lanes 0 and 1 glide up by one, the others down by one; a note in lane 2
                // therefore ends towards lane 1.
                const int to = kLanePositions[melody->lane < 2 ? melody->lane + 1 : melody->lane - 1];
                const int start = ms(song.stepTime(step));
                // Stops one eighth before the note ends, which leaves a gap before the next note.
                // At 150 bpm a four-eighth note lasts 800 ms and its trace spans 600 ms.
                const int end = ms(song.stepTime(step + melody->eighths - 1));
                for (int t = start; t <= end; t += kTracePointMs) {
                    // Marks the final point, the last multiple of 62 ms that fits. In a 600 ms
                    // span that is 558 ms, the tenth point, so the position stops a little short
                    // of the target lane.
                    const bool last = t + kTracePointMs > end;
                    const int p = from + (to - from) * (t - start) / std::max(1, end - start);
                    rows.push_back(row(NOTE_TYPE_TRACE, t, p, last ? 1 : 0));
                }
                busyUntil = step + melody->eighths;
            } else if (melody && step % 32 == 0 && step > 0) {
                // The second tap mirrors the first across the centre: lane 0 pairs with 4. Lane 2
                // would mirror onto itself, so it moves to 1 and pairs with 3.
                const int lane = melody->lane == 2 ? 1 : melody->lane;
                tap(step, lane);
                tap(step, 4 - lane);
            } else if (melody && bar % 8 == 7 && step % 8 == 0) {
                rows.push_back(row(NOTE_TYPE_FLICK, ms(song.stepTime(step)), kLanePositions[melody->lane], 0));
            } else if (melody) {
                // Off-beat notes in the third bar of a phrase become the speed type; other notes
                // stay plain taps.
                tap(step, melody->lane, bar % 4 == 2 && step % 2 ? NOTE_TYPE_TAP_SPEED : NOTE_TYPE_TAP);
            } else if (step % 2 == 0) {
                // Beats where no melody note starts get a centre tap, which keeps the pulse going
                // under longer notes.
                tap(step, 2);
            }
        }
    }
    NoteData end{};
    end.mParam = 0;
    // The all-zero row closes the chart. Code that counts notes must leave it out, as
    // renderCalibration does with size() - 1.
    rows.push_back(end);
    return rows;
}

Track renderTutorial(const NoteData* chart) {
    const double beat = TutorialSong::kBeat;
    Track track(TutorialSong::kDuration, 5);
    // The key of A minor; one chord per bar of four beats from the first note on.
    const SongSheet key{"", "", 0, 0, 0, 0, 57, true, 5, {}};
    // The length counts the closing row, so the last note is at length - 2. A chart without notes
    // gives -1; the clamp below then reads the closing row and the note loop does not run.
    const int last = gVazadeLength(chart) - 2;
    const double lastNote = chart[std::max(0, last)].mT / 1000.0;
    const double mainStart = TutorialSong::kFirstMainBeat;
    // The count-in: the pad from the start, hi-hats on the four beats before the first note.
    for (int b = -4; b < 0; ++b) track.hat(mainStart + b * beat, 0.3, false);
    track.pad(0, mainStart, {midiHz(57), midiHz(60), midiHz(64)}, 0.05);
    int bar = 0;
    // Bars continue until one starts a full bar or more after the last note, so that note always
    // has backing under it.
    for (double barStart = mainStart; barStart < lastNote + 4 * beat; barStart += 4 * beat, ++bar) {
        std::vector<double> chord;
        for (int n : chordNotes(key, bar)) chord.push_back(midiHz(n));
        track.pad(barStart, 4 * beat + 0.3, chord, 0.05);
        for (int b = 0; b < 4; ++b) {
            const double t = barStart + b * beat;
            track.kick(t, 0.7);
            track.hat(t + beat / 2, 0.15, false);
            if (b % 2 == 1) track.snare(t, 0.35);
            track.bass(t, beat * 0.45, midiHz(chordNotes(key, bar)[0] - 24), 0.25);
        }
    }
    // A sound on every note, by kind: the lane picks the pitch.
    for (int i = 0; i <= last; ++i) {
        const NoteData& n = chart[i];
        const double t = n.mT / 1000.0;
        // The clamp keeps a position at or beyond either edge inside the five lanes.
        const int lane = std::clamp(n.mP * 5 / NOTE_W, 0, 4);
        const double hz = midiHz(69 + kMajorScale[lane] + (n.mType == NOTE_TYPE_TAP_SPEED ? 12 : 0));
        switch (n.mType) {
            case NOTE_TYPE_TRACE:
                // A trace sounds once at its first point and rings until its last.
                if (i == 0 || chart[i - 1].mType != NOTE_TYPE_TRACE || chart[i - 1].mParam != 0) {
                    // Looks ahead for the point that closes the trace, stopping also at a row of
                    // another type or at the last note. Its time sets how long the bell rings,
                    // plus 0.4 s.
                    int j = i;
                    while (j < last && chart[j].mParam == 0 && chart[j + 1].mType == NOTE_TYPE_TRACE) ++j;
                    track.bell(t, (chart[j].mT - n.mT) / 1000.0 + 0.4, hz / 2, 0.3);
                    track.pluck(t, 0.2, hz, 0.4);
                }
                break;
            case NOTE_TYPE_FLICK:
                track.sweep(t - 0.01, 0.18, 0.5);
                track.pluck(t, 0.25, hz, 0.45);
                break;
            case NOTE_TYPE_CURVE:
            case NOTE_TYPE_TAP_FREEZE:
                track.bell(t, 0.6, hz, 0.3);
                track.pluck(t, 0.2, hz, 0.35);
                break;
            case NOTE_TYPE_COMMAND:
                track.sweep(t, 1.0, 0.3);
                break;
            default:
                track.pluck(t, 0.3, hz, 0.5);
                break;
        }
    }
    // Puts the closing sound where the last backing bar ends. With the last note 10 beats in, bars
    // start at beats 0, 4, 8 and 12, and ceil(10 / 4 + 1) * 4 gives beat 16.
    const double end = mainStart + std::ceil((lastNote - mainStart) / (4 * beat) + 1) * 4 * beat;
    track.kick(end, 0.8);
    track.bell(end, 3.0, midiHz(69), 0.3);
    track.fade(0.05, 2.0);
    track.normalise(0.89);
    return track;
}

// The chart must hold at least its closing row, since row 0 is read even when there are no taps.
Track renderCalibration(const std::vector<NoteData>& chart) {
    // The taps come every eight beats; a soft hi-hat keeps the pulse and the four beats before
    // each tap count in, and the tap itself is a kick with a bell, sharp at its start.
    const int taps = int(chart.size()) - 1;
    const double first = chart[0].mT / 1000.0, last = chart[std::max(0, taps - 1)].mT / 1000.0;
    // The tempo is taken from the chart: taps 4 s apart give beats of 0.5 s, and a single tap
    // falls back to that value. Tap times must increase, because a beat of zero would keep the
    // hi-hat loop from advancing.
    const double beat = taps > 1 ? (last - first) / (8.0 * (taps - 1)) : 0.5;
    Track track(last + CalibrationSong::kAfterLastTap, 11);
    track.pad(0, track.seconds(), {midiHz(50), midiHz(57), midiHz(62)}, 0.03);
    for (double t = first - 8 * beat; t < last + 2 * beat; t += beat) {
        // The pulse is counted back eight beats from the first tap, which may reach before the
        // start of the track.
        if (t < 0) continue;
        track.hat(t, 0.12, false);
    }
    for (int i = 0; i < taps; ++i) {
        const double t = chart[i].mT / 1000.0;
        // Adds a stronger hi-hat on the three beats before the tap, on top of the pulse.
        for (int b = 1; b <= 3; ++b) track.hat(t - b * beat, 0.3, false);
        track.kick(t, 0.9);
        track.bell(t, 0.5, midiHz(81), 0.4);
    }
    track.fade(0.05, 1.0);
    track.normalise(0.89);
    return track;
}

Track renderSelectEffect() {
    Track track(0.14, 3);
    track.bell(0, 0.14, midiHz(93), 0.5);
    track.fade(0.0, 0.04);
    track.normalise(0.7);
    return track;
}

Track renderDecideEffect() {
    Track track(0.5, 4);
    track.bell(0, 0.5, midiHz(88), 0.45);
    // The second bell is seven semitones higher and starts 0.08 s later, and its 0.42 s make both
    // end together at 0.5 s, the length of the track.
    track.bell(0.08, 0.42, midiHz(95), 0.45);
    track.fade(0.0, 0.1);
    track.normalise(0.75);
    return track;
}

}  // namespace songgen
