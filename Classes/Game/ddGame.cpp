#include "Classes/Game/ddGame.h"

#include <algorithm>
#include <cmath>

#include "Classes/DDSystem/RuraZizoredor.h"
#include "Classes/DDSystem/ddAudio.h"
#include "Classes/DDSystem/ddPlayLinks.h"
#include "Classes/DDSystem/ddSystem.h"
#include "Classes/data/GameSetting.h"

float gScrW = 320, gScrH = 480;
float gScrW_2 = 160, gScrH_2 = 240;
float gScrTopX = 0, gScrTopY = 0;
float gScrWBlank = 320 * 0.075f;
float gScrGmW = 320 - 2 * (320 * 0.075f);
float gScrDiagonalR = 289;
float gTouchWofs = 0, gTouchHofs = 0;
const float gTouchWco = 1.0f, gTouchHco = 1.0f;

float gHiSpeedCo = 1.0f, gHiSpeedCo05 = 1.0f;

void gSetScreenSize(float w, float h) {
    gScrW = w;
    gScrH = h;
    gScrW_2 = w * 0.5f;
    gScrH_2 = h * 0.5f;
    gScrTopX = (320 - w) * 0.5f;
    gScrTopY = (480 - h) * 0.5f;
    gScrWBlank = w * 0.075f;
    gScrGmW = w - 2 * (w * 0.075f);
    gScrDiagonalR = std::sqrt(w * w + h * h);
    gTouchWofs = 160 - w * 0.5f;
    gTouchHofs = 240 - h * 0.5f;
}

void gSetupHiSpeedCo(int level) {
    gHiSpeedCo = level * 0.5f + 1;
    gHiSpeedCo05 = (gHiSpeedCo - 1) * 0.5f + 1;
}

bool gFixedBar() {
    return GameSetting::getMovebar();
}
int gHiSpeed() {
    return GameSetting::getSpeed();
}
int gCalibrate() {
    return GameSetting::getCalibrate();
}

bool gEditMode() {
    return RuraZizoredor::ddmThis && RuraZizoredor::ddmThis->ddStage() == 6;
}
bool gViewerMode() {
    return RuraZizoredor::ddmThis && RuraZizoredor::ddmThis->ddStage() == 4;
}

namespace {
// A heap string that lives for the whole process, so no destructor order can cut it short.
std::string& songName() {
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
        case 2:
        case 3:
        case 5:
        case 6:
        case 7:
            clock = new DDYoutubePlayer();
            factor = 1;
            break;
        case 4:
            clock = new DDDummyPlayer();
            factor = 0;
            break;
        default:
            DD_ABORT_IF(true, "gMusicStart() stage %d", stage);
    }
    clock->mCalibration = gCalibrate() * 0.001f * factor;
    // At least one second of count-in; a positive calibration starts the clock earlier still.
    clock->muPlay(std::min(-1.0f - clock->mCalibration, -1.0f));
}
