#pragma once
// Game-wide globals of the play field: the screen metrics (ddScreen.h), hi-speed coefficients,
// the song name and the mode and settings queries.
#include <string>

#include "Classes/DDSystem/ddScreen.h"

extern float gHiSpeedCo, gHiSpeedCo05;

// gHiSpeedCo := level * 0.5 + 1; gHiSpeedCo05 := (gHiSpeedCo - 1) * 0.5 + 1.
void gSetupHiSpeedCo(int level);

// The moving-bar and note-speed preferences of the player's settings (GameSetting). The stored
// speed is what the settings page sent; the play takes it bounded to the page's range.
bool gFixedBar();
int gHiSpeed();
constexpr int kHiSpeedMin = 0, kHiSpeedMax = 8;
// The calibration preference in milliseconds (GameSetting).
int gCalibrate();

// True exactly in the recording and editing stage / the chart viewer stage.
bool gEditMode();
bool gViewerMode();

// Replaces the music clock with the one of the current stage and starts its count-in.
void gMusicStart();

const std::string& gSongName();
void gSetSongName(const std::string& name);
// The player's best score on the chart being played, from its chart record; 0 when there is none.
// The play header shows it beside the points.
int gSongBestScore();
void gSetSongBestScore(int score);
