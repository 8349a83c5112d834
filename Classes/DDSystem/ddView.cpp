/*
 * Forwards view sizes and main-thread work to the engine's director, which is looked up again on
 * each call.
 */
#include "Classes/DDSystem/ddView.h"

#include "engine/scene/Director.h"
#include "engine/scene/Scheduler.h"

namespace {
engine::Director* director() {
    return engine::Director::getInstance();
}
}  // namespace

engine::Size ddViewFrameSize() {
    const engine::Size frame = director()->getFrameSize();
    // One side at zero or below replaces both, so a frame of 0 x 800 reads as 1080 x 1920.
    if (frame.width <= 0 || frame.height <= 0) return engine::Size(1080, 1920);
    return frame;
}

void ddViewSetDesignResolution(float w, float h) {
    director()->setDesignResolutionSize(w, h, engine::ResolutionPolicy::EXACT_FIT);
}

engine::Size ddViewDesignResolution() {
    return director()->getDesignResolutionSize();
}

void ddViewSetFrameSize(float w, float h) {
    director()->setFrameSize(w, h);
}

void ddRunOnMainThread(std::function<void()> work) {
    director()->getScheduler()->runOnMainThread(std::move(work));
}
