/*
 * Defines the lane count that the lane helpers check for zero; lane widths are constants and do
 * not follow it.
 */
#include "Classes/GameBM/bmLane.h"

int gBMLanes = 5;
