#pragma once
// The GL view as the game system sees it: the device frame size in pixels and the design
// resolution the engine lays the screen out in. Kept behind these two calls so the game system
// does not depend on how the engine's director exposes its view.
#include <functional>

#include "engine/core/Math.h"

// The frame size of the GL view in pixels.
engine::Size ddViewFrameSize();
// Sets the engine's design resolution with the exact-fit policy.
void ddViewSetDesignResolution(float w, float h);
// The design resolution last set.
engine::Size ddViewDesignResolution();
// Sets the frame size (the headless and desktop hosts tell it their surface size; tests too).
void ddViewSetFrameSize(float w, float h);

// Runs work on the main thread after the current frame: queued here, run by
// ddRunMainThreadQueue(), which the host calls between frames.
void ddRunOnMainThread(std::function<void()> work);
void ddRunMainThreadQueue();
