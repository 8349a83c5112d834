#pragma once
// The video clock's loading pop-up as a player meets it before a play: where its button (cancel,
// then start once enough is loaded) sits as a share of the frame, how many frames the pop-up takes
// to slide in before a press reaches it, and whether the start button is offered now.
#include <cstdint>

constexpr float kLoadingButtonX = 0.5f, kLoadingButtonY = 1.0f - 635.0f / 1920.0f;
constexpr int64_t kLoadingSlideFrames = 80;

bool gLoadingStartOffered();
