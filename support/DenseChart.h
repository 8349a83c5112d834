#pragma once
// The densest minute of play, as chart text: 1200 notes from 1 s on, one every 50 ms, the note
// kinds in turn over the five lanes (a trace spans three rows). The notes benchmark plays it, and
// the test of the batched pictures draws a frame of it.
#include <string>

std::string gDenseMinuteChart();
