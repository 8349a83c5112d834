#pragma once
// The game over pop-up: pauses the play, shows its background after 30 frames and its end button
// after 60; the end button closes the menu and the screen ends with end status 2.
#include "Classes/DDSystem/dsAction.h"
#include "Classes/DDSystem/dvVision.h"

class MNView;

class GameOver : public DSAction, public DVDraw {
  public:
    GameOver();
    ~GameOver() override;
    int daAction() override;
    int dvdDraw() override { return 1; }

    int mCounter = 0;
    static GameOver* sThis;
};

void game_over_callback(MNView* view);
