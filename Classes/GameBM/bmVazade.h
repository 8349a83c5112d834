#pragma once
// Charts ("Vazade"): the note row, the process-wide chart table, the chart text codec, the
// editor's flattening step, the counting helpers and the difficulty rating.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Horizontal extent of a note position: 0 is the left edge, 384 the centre.
constexpr int NOTE_W = 768;

// The kind of a chart row. Every value not listed is invalid.
enum NOTE_TYPE : int {
    NOTE_TYPE_TERMINATE = 0,
    NOTE_TYPE_TAP = 1,
    NOTE_TYPE_FLICK = 2,
    NOTE_TYPE_TRACE = 4,
    NOTE_TYPE_CURVE = 15,
    NOTE_TYPE_TAP_SPEED = 16,
    NOTE_TYPE_TAP_FREEZE = 17,
    NOTE_TYPE_TAP_RADIATE = 18,
    NOTE_TYPE_TAP_SHARP = 19,
    NOTE_TYPE_TAP_SPAWN = 20,
    NOTE_TYPE_TRACE_REF = 29,
    NOTE_TYPE_COMMAND = 30,
};

// One chart row: a note, a trace point, a command or the terminating row.
struct NoteData {
    int32_t mType;  // NOTE_TYPE
    int32_t mT;     // milliseconds from the start of the video
    int32_t mP;     // position 0..NOTE_W; the command number for a command row
    alignas(8) int64_t mParam;

    // The parameter read as two 32-bit halves, low first.
    int32_t paramLow() const { return static_cast<int32_t>(static_cast<uint64_t>(mParam)); }
    int32_t paramHigh() const { return static_cast<int32_t>(static_cast<uint64_t>(mParam) >> 32); }
    // In the editor's working table a NOTE_TYPE_TRACE_REF row's parameter holds its trace array.
    NoteData* traceRef() const { return reinterpret_cast<NoteData*>(static_cast<uintptr_t>(mParam)); }
    void setTraceRef(NoteData* points) { mParam = static_cast<int64_t>(reinterpret_cast<uintptr_t>(points)); }
};
static_assert(sizeof(NoteData) == 24, "NoteData is four fields with the parameter on an 8-byte boundary");

// Rows the chart table has room for.
constexpr int kVazadeTableRows = 262155;
// Rows a chart may occupy, its terminating row included (what gSetVazade accepts).
constexpr int kVazadeMaxRows = 0x40000;
// Output bound of the editor's flattening step.
constexpr int kVazadeFixRefMaxRows = 262016;
// Points one trace may have (the editor's trace arrays have this many rows).
constexpr int kVazadeTracePointMax = 128;
// The only command: move the base line to the BLPOS held in the parameter's low word.
constexpr int kVazadeCommandBaseLine = 0;
// The latest time a row of a chart from outside may have: twelve hours, the longest a video runs.
constexpr int kVazadeTimeLimitMs = 12 * 60 * 60 * 1000;
// Notes whose touch regions may be live at one moment: the 32 region slots less the pause button,
// the pause menu's four buttons and the game over pop-up's button, with two to spare.
constexpr int kVazadeLiveNoteMax = 24;
// How long a note's touch region may be live around its time: from the 0.75 s lead to the latest
// judgement (0.3 s for a flick; a trace's lasts to its last point), each with a frame to spare.
constexpr int kVazadeRegionBeforeMs = 767;
constexpr int kVazadeRegionAfterMs = 317;

// b - a without overflow: the difference of two row fields, clamped to the range of int.
int gVazadeDifference(int32_t a, int32_t b);

// The process-wide chart table (kVazadeTableRows rows).
NoteData* gVazadeData();
// Seconds of the last row before the terminating row, set by the encoder and the decoder.
extern float gVazadeTotalTimeSec;

// Copies rows up to and including the first terminating row into the table, then refreshes
// gVazadeTotalTimeSec. A null argument leaves an empty chart. More than kVazadeMaxRows rows is
// fatal ("vazade over").
void gSetVazade(const NoteData* rows);

// Chart text: one line "type time position parameter" per row, each ending with a line feed,
// the terminating row last.
std::string gVazadeEncode(const NoteData* rows);

// A place where the text does not say what the decoder reads from it.
struct VazadeTextIssue {
    enum Kind {
        kOverflow,    // a number outside the 32-bit range: the row keeps only its low 32 bits
        kNotANumber,  // a piece with letters or other signs: read up to them, or as 0
        kJoined,      // a tab or full-width space inside a piece: its numbers are read as one
        kShortLine,   // values left over after the line's last complete row: the next line overwrites them
        kSeveralRows  // more than four values on a line: read as several rows
    };
    Kind kind;
    int line;   // line of the text, from 1 (CR LF, LF and a lone CR each end one line)
    int row;    // the row the piece or the line's last values went to
    int field;  // 0 type, 1 time, 2 position, 3 parameter; for a line, how many values it had
};

// What the decoder met besides rows.
struct VazadeDecodeInfo {
    bool terminated = false;  // the text had a terminating row
    bool truncated = false;   // the text had more rows than a chart can hold
    // With collect set, the decoder also notes the line of every completed row, the text's issues
    // in line order, and where it stopped reading (a chart author's tools use them; the game does not).
    bool collect = false;
    std::vector<int> rowLines;
    std::vector<VazadeTextIssue> issues;
    size_t endOffset = 0;  // the first byte not read
    int endLine = 1;       // the line at endOffset (counted with collect only)
};
// Decodes text into the chart table and returns the number of completed rows, the terminating row
// included. Never fails: see the .cpp for how junk, short lines and oversize texts read.
int gVazadeDecode(const std::string& text);
int gVazadeDecode(const std::string& text, VazadeDecodeInfo* info);

// Whether a row type is a note of one row: tap, flick, curve, speed, freeze, radiate, sharp or spawn
// (not a trace, whose points take several rows, nor a command).
bool gVazadeIsSingleNote(int type);

// Rows including the terminating row.
int gVazadeLength(const NoteData* rows);
// Playable notes: every trace counts once, commands count nothing. A type of 42 or more is fatal.
int gVazadeNoteCount(const NoteData* rows);

// Index of a row among written[0..count) that the editor treats as a near-duplicate of candidate
// (no more than 99 ms and less than 76 position units apart, looking back at most 4 500 ms), or -1.
// Base line commands are never near-duplicates, on either side.
int gVazadeFindNearDuplicate(const NoteData* written, int count, const NoteData& candidate);
// A fresh zeroed trace array for a NOTE_TYPE_TRACE_REF row; gVazadeFixRef frees it.
NoteData* gVazadeNewTraceRef();
// Expands the editor's trace references in the table, drops near-duplicates and frees the trace
// arrays. Returns the new length including the terminating row.
int gVazadeFixRef();

// Debugging hooks; they do nothing.
void gVazadePrint(NoteData* rows);
void gVazadePrint(NoteData& row);

// Where the codec writes its diagnostic lines (standard output unless changed; null silences).
void gVazadeSetDebugOutput(std::FILE* out);

// Density in notes per second (a trace counts one per started half second plus one).
float gVazadeLevelRatio(const NoteData* rows);
// Difficulty level 6..80 from the density.
int gVazadeLevel(const NoteData* rows);

// One row the game cannot play.
struct VazadeProblem {
    int row;
    std::string message;
};
// Every row before the terminating row that the play stages cannot play (an unknown type, the
// editor-only reference row, a command other than 0, a base line position the play cannot use).
std::vector<VazadeProblem> gVazadeFindUnplayable(const NoteData* rows);
// Every other row before the terminating row with a value the play cannot compute with: a time
// outside 0 to kVazadeTimeLimitMs, a note position outside 0 to NOTE_W, a flick direction other
// than 0 to 3.
std::vector<VazadeProblem> gVazadeFindOutOfBounds(const NoteData* rows);
// The traces with more than kVazadeTracePointMax points, read as the play reads them (up to the
// first row with a parameter; a row going back in time from the third point on starts a new one),
// each reported at its first row.
std::vector<VazadeProblem> gVazadeFindOverlongTraces(const NoteData* rows);
// The notes (a trace as a whole, read as the play reads it) that would find no free touch region:
// walking the chart in time, each note whose region would be live while kVazadeLiveNoteMax earlier
// kept ones still are, reported at its first row.
std::vector<VazadeProblem> gVazadeFindCrowded(const NoteData* rows);
// Removes, in place, the rows gVazadeFindUnplayable and gVazadeFindOutOfBounds report, then cuts each trace longer than
// kVazadeTracePointMax points in what is left to its first kVazadeTracePointMax points (the last
// kept point ends it), then removes the notes gVazadeFindCrowded reports in that, logging each
// change; returns the number of rows removed. Charts from outside pass through it before a stage
// plays them.
int gVazadeValidate(NoteData* rows);

// The built-in tutorial chart (263 rows, terminating row included).
extern const NoteData gHelloVazade[];
