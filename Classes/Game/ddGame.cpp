/*
 * Holds the play field's global values and answers questions about settings and the current stage.
 * Settings are read afresh from GameSetting on each query, while the speed coefficients, song name
 * and best score keep what was last set. Starting the music replaces the global clock with one
 * chosen by stage.
 */
#include "Classes/Game/ddGame.h"

#include <algorithm>
#include <cmath>

#include "Classes/DDSystem/RuraZizoredor.h"
#include "Classes/DDSystem/ddAudio.h"
#include "Classes/DDSystem/ddPlayLinks.h"
#include "Classes/DDSystem/ddSystem.h"
#include "Classes/data/GameSetting.h"

float gHiSpeedCo = 1.0f, gHiSpeedCo05 = 1.0f;

void gSetupHiSpeedCo(int level) {
    // The second coefficient moves half as far from 1 as the first: level 3 gives 2.5 and 1.75.
    gHiSpeedCo = level * 0.5f + 1;
    gHiSpeedCo05 = (gHiSpeedCo - 1) * 0.5f + 1;
}

bool gFixedBar() {
    return GameSetting::getMovebar();
}
int gHiSpeed() {
    return std::clamp(GameSetting::getSpeed(), kHiSpeedMin, kHiSpeedMax);
}
int gCalibrate() {
    return GameSetting::getCalibrate();
}

bool gEditMode() {
    return RuraZizoredor::ddmThis && RuraZizoredor::ddmThis->ddStage() == DS_STAGE_RECORD;
}
bool gViewerMode() {
    return RuraZizoredor::ddmThis && RuraZizoredor::ddmThis->ddStage() == DS_STAGE_VIEWER;
}

namespace {
// A heap string that lives for the whole process, so no destructor order can cut it short.
std::string& songName() {
    // Created on the first call and deliberately never deleted.
    static std::string* name = new std::string();
    return *name;
}
}  // namespace

const std::string& gSongName() {
    return songName();
}
void gSetSongName(const std::string& name) {
    songName() = name;
}

namespace {
int sSongBestScore = 0;
}
int gSongBestScore() {
    return sSongBestScore;
}
void gSetSongBestScore(int score) {
    sSongBestScore = score;
}

void gMusicStart() {
    delete DDMusicPlayer::sMU;
    const DS_STAGE stage = RuraZizoredor::ddmThis ? RuraZizoredor::ddmThis->ddStage() : 0;
    DDMusicPlayer* clock = nullptr;
    float factor = 0;
    switch (stage) {
        case DS_STAGE_TUTORIAL:
        case DS_STAGE_TEST_PLAY:
        case DS_STAGE_PLAY:
        case DS_STAGE_RECORD:
        case DS_STAGE_CALIBRATION:
            clock = new DDYoutubePlayer();
            factor = 1;
            break;
        case DS_STAGE_VIEWER:
            clock = new DDDummyPlayer();
            // A factor of zero makes the viewer ignore the player's calibration.
            factor = 0;
            break;
        default:
            DD_ABORT_IF(true, "gMusicStart() stage %d", stage);
    }
    // Milliseconds become seconds. A calibration of 200 starts the clock at -1.2, while -200 would
    // give -0.8 and is held at -1.
    clock->mCalibration = gCalibrate() * 0.001f * factor;
    // At least one second of count-in; a positive calibration starts the clock earlier still.
    clock->muPlay(std::min(-1.0f - clock->mCalibration, -1.0f));
}
