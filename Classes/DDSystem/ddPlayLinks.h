#pragma once
// Entry points of the modules built on top of the game system: the stage classes, the rendering
// set-up, the texture table, the player's settings, the pause button and the chart editor.
// Each module fills in its entries when the program starts. An empty entry means the module is
// not linked in: the game system then skips that step (settings read as their defaults), except
// for the stage maker, without which no stage can be built (fatal, as for an unknown stage).
#include "Classes/DDSystem/RuraZizoredorTypes.h"

class DDStroke;

struct DDPlayLinks {
    // Creates the stage object for a stage value 2-7.
    DDStroke* (*makeStage)(DS_STAGE stage) = nullptr;
    // Creates the render set-up drawables and the 3D camera in a freshly cleared DSVision.
    void (*cardSetup)() = nullptr;
    // Creates and fills the shared texture table / releases and deletes it.
    void (*textureTableInitial)() = nullptr;
    void (*textureTableDispose)() = nullptr;
    // The player's settings: calibration in milliseconds, note speed level, moving bar.
    int (*calibrate)() = nullptr;
    int (*speed)() = nullptr;
    bool (*movebar)() = nullptr;
    // Pauses the play through the pause button, if the button exists.
    void (*pauseByButton)() = nullptr;
    // Opens the chart editor's pause menu, if the editor UI exists.
    void (*openEditorPauseMenu)() = nullptr;
};

DDPlayLinks& ddPlayLinks();
