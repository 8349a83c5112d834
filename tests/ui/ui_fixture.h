#pragma once
// A headless screen at the game's design resolution with one running scene to put widgets on.
#include <gtest/gtest.h>

#include <memory>

#include "engine/backends/headless/HeadlessHost.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

class ScreenTest : public ::testing::Test {
  protected:
    static constexpr int kWidth = 1080, kHeight = 1920;

    void SetUp() override {
        host = engine::headless::HeadlessHost::create(kWidth, kHeight);
        ASSERT_TRUE(host);
        engine::Director::getInstance()->setDesignResolutionSize(kWidth, kHeight,
                                                                 engine::ResolutionPolicy::SHOW_ALL);
        scene = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(scene);
        host->stepFrame();
    }
    void TearDown() override { host.reset(); }

    // A touch at a point in design coordinates (y up), as the host's frame pixels (y down).
    void touch(engine::headless::InputEvent::Kind kind, engine::Vec2 design, int finger = 0) {
        host->queueInput(engine::headless::InputEvent::touch(kind, host->getFrameCount() + 1, finger,
                                                             engine::Vec2(design.x, kHeight - design.y)));
    }

    std::unique_ptr<engine::headless::HeadlessHost> host;
    engine::Scene* scene = nullptr;
};
