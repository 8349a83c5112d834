#pragma once
// Frames on virtual time: a running scene and a clock that moves exactly 1/60 s per frame.
#include <gtest/gtest.h>

#include <memory>

#include "engine/backends/headless/HeadlessGL.h"
#include "engine/core/Clock.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

namespace enginetest {

class FrameFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        gl = engine::headless::HeadlessGL::create(540, 960);
        ASSERT_NE(gl, nullptr);
        gl->makeCurrent();
        director = engine::Director::getInstance();
        director->reset();
        director->setFrameSize(540, 960);
        scene = engine::Scene::create();
        director->runWithScene(scene);
        director->mainLoop();  // enters the scene; dt 0
    }
    void TearDown() override { director->reset(); }

    // One frame of exactly 1/60 s.
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            clock.advance(1.0 / 60.0);
            gl->makeCurrent();
            director->mainLoop();
            ++frame;
        }
    }

    std::unique_ptr<engine::headless::HeadlessGL> gl;
    engine::ManualClock clock{100.0};
    engine::ScopedClock scoped{clock};
    engine::Director* director = nullptr;
    engine::Scene* scene = nullptr;
    int frame = 0;  // frames stepped since the scene entered
};

// A node that counts how many of its kind are alive.
template <class Base>
struct Counted : Base {
    static int& alive() {
        static int n = 0;
        return n;
    }
    Counted() { ++alive(); }
    ~Counted() override { --alive(); }
    static Counted* create() {
        auto* n = new Counted();
        n->init();
        n->autorelease();
        return n;
    }
};

}  // namespace enginetest
