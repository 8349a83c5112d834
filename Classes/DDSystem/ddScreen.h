#pragma once
// The screen metrics of the play field, which is a 320 x 480 virtual area centred on (160, 240):
// the game system sets them from the frame, the touch layer and the play read them.

extern float gScrW, gScrH;
extern float gScrW_2, gScrH_2;
extern float gScrTopX, gScrTopY;
extern float gScrWBlank;
extern float gScrGmW;
extern float gScrDiagonalR;
// Touch positions map to the field as x * gTouchWco + gTouchWofs (and likewise for y).
extern float gTouchWofs, gTouchHofs;
extern const float gTouchWco, gTouchHco;

// Sets the screen metrics for a virtual screen of w x h field units.
void gSetScreenSize(float w, float h);
