#pragma once
// Entry points of the modules built on top of the game system: the stage classes, the rendering
// set-up, the texture table, the pause button, the game over, the chart editor and the play
// screen with its video. Each is one named function with a working default for a program without
// that module (nothing to do, nothing to show it on); the module replaces it when the program
// starts. The one exception is the stage maker, without which no stage can be built: its default
// is fatal, as for an unknown stage. `ddPlayLinks() = DDPlayLinks()` puts every entry back to its
// default.
#include <functional>
#include <string>

#include "Classes/DDSystem/RuraZizoredorTypes.h"

class DDStroke;
class DDLoadingView;
class DDVideoPlayer;

// The stage maker's default: a fatal assertion naming the stage.
DDStroke* ddNoStageModule(DS_STAGE stage);

struct DDPlayLinks {
    // Creates the stage object for a stage value 2-7.
    std::function<DDStroke*(DS_STAGE stage)> makeStage = ddNoStageModule;
    // Whether makeStage can make that stage in this build (a play screen is only opened for one).
    std::function<bool(DS_STAGE stage)> hasStage = [](DS_STAGE) { return false; };
    // Creates the render set-up drawables and the 3D camera in a freshly cleared DSVision.
    std::function<void()> cardSetup = [] {};
    // Creates and fills the shared texture table / releases and deletes it.
    std::function<void()> textureTableInitial = [] {};
    std::function<void()> textureTableDispose = [] {};
    // Pauses the play through the pause button, if the button exists.
    std::function<void()> pauseByButton = [] {};
    // Creates the pause button over a rectangle of the field / deletes it if it exists.
    std::function<void(float x, float y, float w, float h)> makePauseButton = [](float, float, float, float) {};
    std::function<void()> deletePauseButton = [] {};
    // Brings up the game over pop-up (which pauses the stage).
    std::function<void()> makeGameOver = [] {};
    // Tells the play background of a judgement (EVAL), if a background exists.
    std::function<void(int eval)> backgroundTap = [](int) {};
    // Opens the chart editor's pause menu, if the editor UI exists.
    std::function<void()> openEditorPauseMenu = [] {};
    // Tells the online service the player's new timing offset in milliseconds, without waiting
    // for the answer; nothing without the online client.
    std::function<void(int milliseconds)> sendCalibration = [](int) {};
    // The base line's direction in the field as (cos, sin) of its angle; (1, 0) without a line.
    std::function<void(float& c, float& s)> lineDirection = [](float& c, float& s) {
        c = 1;
        s = 0;
    };
    // Fades the video's sound from its current volume to 0 over `seconds`, then runs `then`; without
    // a video `then` runs at once.
    std::function<void(float seconds, std::function<void()> then)> fadeOutVideo =
        [](float, std::function<void()> then) { then(); };
    // Shows the chart viewer's footer over the play screen: a back button, and a play button with
    // the price in coins (below 1: no count) when the player can pay; nothing without the widgets.
    std::function<void(bool canPlay, int cost, std::function<void()> onBack, std::function<void()> onPlay)>
        showViewerFooter = [](bool, int, std::function<void()>, std::function<void()>) {};
    // Asks the service to start a paid play of the play screen's chart record; `started` runs once
    // it agreed (a refusal shows its alert). Nothing starts without the online client.
    std::function<void(std::function<void()> started)> beginPaidPlay = [](std::function<void()>) {};
    // Ends the play screen with an end status (3 quit).
    std::function<void(int endStatus)> endScreen = [](int) {};
    // The video duration in seconds of the chart record being played (0: no record).
    std::function<float()> recordDuration = [] { return 0.0f; };
    // The video player of the plays, while one exists; none without the play host.
    std::function<DDVideoPlayer*()> videoPlayer = [] { return nullptr; };
    // Shows a video behind the field (on the screen on show) and loads it; the same video as the
    // kept player's only plays. Nothing without the play host.
    std::function<void(const std::string& videoId, float duration)> showVideo = [](const std::string&, float) {};
    // Stops and hides the video; the player is kept for a replay when the setting asks for it and
    // it has loaded something, else it goes. Nothing without the play host.
    std::function<void()> stopVideo = [] {};
    // Puts a loading overlay with its cancel button enabled over the current scene (z-order 1000);
    // nullptr (no overlay) by default.
    std::function<DDLoadingView*(std::function<void()> onCancel)> makeLoadingView =
        [](std::function<void()>) -> DDLoadingView* { return nullptr; };
};

DDPlayLinks& ddPlayLinks();
