#pragma once
// The player's play settings (slot GAME_SETTING).
#include "Classes/data/SaveRecord.h"

class GameSetting : public SaveRecord {
public:
    static const char* KEY_SPEED;
    static const char* KEY_SKIN;
    static const char* KEY_MOVEBAR;
    static const char* KEY_VIDEOQUALITY;
    static const char* KEY_CALIBRATE;
    static const char* KEY_ISUSERBUFFER;

    static GameSetting* getInstance();

    // Note speed, the game system's high-speed value.
    static int getSpeed();
    static void setSpeed(int speed);
    static int getSkin();
    static void setSkin(int skin);
    // Base-line mode: true keeps the base line fixed.
    static bool getMovebar();
    static void setMovebar(bool movebar);
    static int getVideoQuality();
    static void setVideoQuality(int quality);
    // Timing offset between video and notes, in milliseconds.
    static int getCalibrate();
    static void setCalibrate(int milliseconds);
    // Whether the play stage uses the video buffering mode when it stops the video.
    static bool getUseBuffer();
    static void SetUseBuffer(bool useBuffer);

private:
    GameSetting();
    static GameSetting* sSave;
};
