#pragma once
// Entry points of the modules built on top of the game system: the stage classes, the rendering
// set-up, the texture table, the pause button and the chart editor.
// Each module fills in its entries when the program starts. An empty entry means the module is
// not linked in: the game system then skips that step, except
// for the stage maker, without which no stage can be built (fatal, as for an unknown stage).
#include <functional>
#include <string>

#include "Classes/DDSystem/RuraZizoredorTypes.h"

class DDStroke;
class DDLoadingView;

struct DDPlayLinks {
    // Creates the stage object for a stage value 2-7.
    DDStroke* (*makeStage)(DS_STAGE stage) = nullptr;
    // Creates the render set-up drawables and the 3D camera in a freshly cleared DSVision.
    void (*cardSetup)() = nullptr;
    // Creates and fills the shared texture table / releases and deletes it.
    void (*textureTableInitial)() = nullptr;
    void (*textureTableDispose)() = nullptr;
    // Pauses the play through the pause button, if the button exists.
    void (*pauseByButton)() = nullptr;
    // Creates the pause button over a rectangle of the field / deletes it if it exists.
    void (*makePauseButton)(float x, float y, float w, float h) = nullptr;
    void (*deletePauseButton)() = nullptr;
    // Brings up the game over pop-up (which pauses the stage).
    void (*makeGameOver)() = nullptr;
    // Tells the play background of a judgement (EVAL), if a background exists.
    void (*backgroundTap)(int eval) = nullptr;
    // Opens the chart editor's pause menu, if the editor UI exists.
    void (*openEditorPauseMenu)() = nullptr;
    // Ends the play screen with an end status (3 quit).
    void (*endScreen)(int endStatus) = nullptr;
    // The video duration in seconds of the chart record being played.
    float (*recordDuration)() = nullptr;
    // Puts a loading overlay with its cancel button enabled over the current scene (z-order 1000);
    // none when the overlay module is absent.
    DDLoadingView* (*makeLoadingView)(std::function<void()> onCancel) = nullptr;
};

DDPlayLinks& ddPlayLinks();
