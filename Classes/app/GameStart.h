#pragma once
// What every host does before the game's first screen, so the headless tools and the desktop
// program start the game the same way.
#include <string>

// Puts the device's picture folders on the content search path and makes the modules' links
// (gInstallGameModules).
void gStartGame();

// Why the play cannot run a chart text ("row 3: ...", "no notes to play", "the game cannot play it
// as written:" and the game's lines), or "" when it can. A trace longer than a trace note holds
// plays cut: `cut`, when given, receives the game's note of it. Leaves the text decoded in the
// chart table.
std::string gChartProblem(const std::string& text, std::string* cut = nullptr);
