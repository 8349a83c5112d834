/*
 * Derives the field metrics from one screen size, keeping the screen centred on (160, 240).
 */
#include "Classes/DDSystem/ddScreen.h"

#include <cmath>

float gScrW = 320, gScrH = 480;
float gScrW_2 = 160, gScrH_2 = 240;
float gScrTopX = 0, gScrTopY = 0;
float gScrWBlank = 320 * 0.075f;
float gScrGmW = 320 - 2 * (320 * 0.075f);
float gScrDiagonalR = 289;
float gTouchWofs = 0, gTouchHofs = 0;
const float gTouchWco = 1.0f, gTouchHco = 1.0f;

void gSetScreenSize(float w, float h) {
    gScrW = w;
    gScrH = h;
    gScrW_2 = w * 0.5f;
    gScrH_2 = h * 0.5f;
    // At w = 360 this is -20, as is gTouchWofs, so a touch at x 0 lands on field x -20.
    gScrTopX = (320 - w) * 0.5f;
    gScrTopY = (480 - h) * 0.5f;
    gScrWBlank = w * 0.075f;
    gScrGmW = w - 2 * (w * 0.075f);
    gScrDiagonalR = std::sqrt(w * w + h * h);
    gTouchWofs = 160 - w * 0.5f;
    gTouchHofs = 240 - h * 0.5f;
}
