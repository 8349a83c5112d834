#pragma once
// The game system of a play screen and its stage driver. The hosting scene creates the game
// system, selects a stage, runs one frame per rendered frame and disposes of everything at the end:
//   RuraZizoredorInitial -> RuraZizoredorSetView(stage) -> RuraZizoredorProcess ... ->
//   RuraZizoredorDispose
#include "Classes/DDSystem/RuraZizoredorTypes.h"

class DSVision;

// The game system; one instance at a time.
class RuraZizoredor {
  public:
    RuraZizoredor();
    virtual ~RuraZizoredor();
    RuraZizoredor(const RuraZizoredor&) = delete;
    RuraZizoredor& operator=(const RuraZizoredor&) = delete;

    // Creates the texture table on first use, stores the stage and builds it.
    void ddSetView(DS_STAGE stage);
    // One frame: touch frame start, the stage's actors and drawables, touch frame end.
    void ddProcess();
    // Fits the 320-wide or 480-high virtual screen to the device frame.
    static void ddSetDesignResolutionSize();

    DS_STAGE ddStage() const { return mStage; }

    static RuraZizoredor* ddmThis;

  private:
    bool mTextureTable = false;
    DS_STAGE mStage = 0;
};

// The stage base class: one kind of play screen; one instance at a time.
class DDStroke {
  public:
    // Becomes the current stage, unpaused, with the stage clock starting at 0.
    DDStroke();
    // The subclass must have released its DSVision already.
    virtual ~DDStroke();
    DDStroke(const DDStroke&) = delete;
    DDStroke& operator=(const DDStroke&) = delete;

    // Builds the stage's play objects.
    virtual void dsCreateObject() = 0;
    // Releases stage-specific resources before the objects are deleted.
    virtual void dsDeleteObject() = 0;

    static void dsStrokeInitial(DS_STAGE stage);
    // One frame of the stage: its actors (dsStrokeActions), then its cards.
    static void dsStrokeProcess();
    // The actors of one frame: every category, or while paused only the clock, menus, score
    // displays and pause UI (categories 0, 1, 8, 9).
    static void dsStrokeActions();
    static void dsStrokeDispose();
    // The separable steps of one frame: all ten actor categories (whatever the pause flag),
    // all cards, and nothing.
    static void dsProcessAction();
    static void dsProcessVision();
    static void dsProcessOption();

    DSVision* mVision = nullptr;
    // Freezes actor categories 2-7.
    bool mPause = false;

    static DDStroke* dsmThis;
};

void RuraZizoredorInitial();
void RuraZizoredorSetView(DS_STAGE stage);
// Does nothing when there is no game system.
void RuraZizoredorProcess();
void RuraZizoredorDispose();
// The app went to the background: write a save still waiting for its delay, then pause the stage.
void ddgEnterBackground();
// Pauses a stage as the player's pause does: the plays and calibration through the pause button,
// the recording stage with the editor's pause menu; other stages have no pause.
void ddPauseStage(DS_STAGE stage);
