#pragma once
// Where a player's presses land on the play's own buttons, for the tools and tests that press
// them: the video clock's loading pop-up (cancel, then start once enough is loaded), the pause
// button, the pause menu and the game over's end button.
#include <cstdint>

// The loading pop-up's button as a share of the frame, how many frames the pop-up takes to slide
// in before a press reaches it, and whether the start button is offered now.
constexpr float kLoadingButtonX = 0.5f, kLoadingButtonY = 1.0f - 635.0f / 1920.0f;
constexpr int64_t kLoadingSlideFrames = 80;
bool gLoadingStartOffered();

// The pause button's field point (the header follows the field's top edge).
struct FieldPoint {
    float x, y;
};
FieldPoint gPauseButtonPoint();

// The pause menu: frames it takes to open, and the field points of its continue and end buttons
// (a point exactly on a region's centre counts as outside).
constexpr int64_t kMenuOpenFrames = 40;
constexpr float kMenuX = 161, kMenuContinueY = 236, kMenuEndY = 300;

// The game over pop-up's counter once its end button works, and the button's field point.
constexpr int kGameOverOpen = 75;
constexpr float kGameOverEndX = 161, kGameOverEndY = 300;
