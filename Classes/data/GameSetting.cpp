/*
 * Reads and writes the play settings as members of one save record through static methods on a
 * shared instance. Getters convert the stored Json on each call, so a changed setting shows at the
 * next read. Setters pass values on without a range check, which leaves valid ranges to the
 * callers.
 */
#include "Classes/data/GameSetting.h"

const char* GameSetting::KEY_SPEED = "KEY_SPEED";
const char* GameSetting::KEY_SKIN = "KEY_SKIN";
const char* GameSetting::KEY_MOVEBAR = "KEY_MOVEBAR";
const char* GameSetting::KEY_VIDEOQUALITY = "KEY_VIDEOQUALITY";
const char* GameSetting::KEY_CALIBRATE = "KEY_CALIBRATE";
// The spelling is part of the saved data, so it has to stay as it is for stored settings to be
// found.
const char* GameSetting::KEY_ISUSERBUFFER = "KEY_ISUSERBUFFER";

GameSetting* GameSetting::sSave = nullptr;

GameSetting::GameSetting() : SaveRecord(SimpleSave::GAME_SETTING) {}

GameSetting* GameSetting::getInstance() {
    // Made on the first call and kept from then on; the accessors all go through it.
    if (!sSave) sSave = new GameSetting();
    return sSave;
}

int GameSetting::getSpeed() { return getInstance()->member(KEY_SPEED).int_value(); }
void GameSetting::setSpeed(int speed) { getInstance()->store(KEY_SPEED, Json(speed)); }

int GameSetting::getSkin() { return getInstance()->member(KEY_SKIN).int_value(); }
void GameSetting::setSkin(int skin) { getInstance()->store(KEY_SKIN, Json(skin)); }

bool GameSetting::getMovebar() { return getInstance()->member(KEY_MOVEBAR).bool_value(); }
void GameSetting::setMovebar(bool movebar) { getInstance()->store(KEY_MOVEBAR, Json(movebar)); }

int GameSetting::getVideoQuality() { return getInstance()->member(KEY_VIDEOQUALITY).int_value(); }
void GameSetting::setVideoQuality(int quality) { getInstance()->store(KEY_VIDEOQUALITY, Json(quality)); }

int GameSetting::getCalibrate() { return getInstance()->member(KEY_CALIBRATE).int_value(); }
// The sign is kept, so an offset can shift the timing either way.
void GameSetting::setCalibrate(int milliseconds) { getInstance()->store(KEY_CALIBRATE, Json(milliseconds)); }

bool GameSetting::getUseBuffer() { return getInstance()->member(KEY_ISUSERBUFFER).bool_value(); }
void GameSetting::SetUseBuffer(bool useBuffer) { getInstance()->store(KEY_ISUSERBUFFER, Json(useBuffer)); }
