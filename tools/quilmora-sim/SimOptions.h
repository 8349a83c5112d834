#pragma once
// The command line of quilmora-sim: its options, their ranges and the help text.
#include <optional>
#include <string>

struct SimOptions {
    std::string saveDir;  // absolute once parsed; empty: a temporary directory
    std::string uid;
    int stage = 5;
    std::string chart;
    double videoDuration = 0;
    // The settings given on the command line; the others keep their saved values.
    std::optional<int> speed;
    std::optional<bool> fixedBar;
    std::optional<int> calibration;
    std::optional<int> skin;
    // perfect, great, good or none; a replay (--input) plays nothing of its own unless asked.
    std::string autoplay = "perfect";
    bool autoplayGiven = false;
    int autoplayOffsetMs = 0;
    std::string input;
    int pauseAtMs = -1;
    int quitAtMs = -1;
    int reportMs = 250, delayMs = 0, jitterMs = 0;
    bool sampleTime = true;
    double loadRate = 0;
    long maxFrames = 60L * 60 * 20;
    std::string png;
    int pngEvery = 60;
    unsigned seed = 1;
    std::string record;
    std::string log;
    int width = 540, height = 960;
    bool syncFigures = false;
    bool noRender = false;
    bool allocFigures = false;
    std::string allocLog;
};

// Exit statuses of the tool.
enum SimExit : int {
    SIM_EXIT_OK = 0,
    // The run could not be made or its files not written (no GL context, a screenshot).
    SIM_EXIT_FAILED = 1,
    // The command line, an input file or the chart was refused.
    SIM_EXIT_REFUSED = 2,
};

// Parses the command line; prints the help and exits 0 on --help, prints the reason and exits
// SIM_EXIT_REFUSED on anything wrong, paths that cannot be used included.
SimOptions parseSimOptions(int argc, char** argv);

// Prints "quilmora-sim: message" to standard error and exits with the status (the exit handlers
// run, so a temporary directory goes).
[[noreturn]] void simFail(const std::string& message, int status = SIM_EXIT_REFUSED);
