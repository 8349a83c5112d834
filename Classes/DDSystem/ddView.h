#pragma once
// The GL view as the game system sees it: the device frame size in pixels and the design
// resolution the engine lays the screen out in, both held by the engine's director, and the
// engine's way of posting work to the main thread.
#include <functional>

#include "engine/core/Math.h"

// The frame size of the GL view in pixels; a 1080 x 1920 phone while the host has reported none
// (the screen metrics are derived from it and must not divide by zero).
engine::Size ddViewFrameSize();
// Sets the director's design resolution with the exact-fit policy.
void ddViewSetDesignResolution(float w, float h);
// The director's design resolution.
engine::Size ddViewDesignResolution();
// Sets the director's frame size (the headless and desktop hosts report their surface; tests too).
void ddViewSetFrameSize(float w, float h);

// Runs work on the main thread at the start of the next engine frame, through the scheduler's
// main-thread queue; callable from any thread.
void ddRunOnMainThread(std::function<void()> work);
