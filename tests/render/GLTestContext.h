#pragma once
// The headless GL context the render tests share, and image comparison with a tolerance.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/backends/headless/HeadlessGL.h"
#include "engine/core/Ref.h"
#include "engine/render/Image.h"

namespace rendertest {

// Render tests run outside the director, whose frames drain the autorelease pool: what the tests
// created through create() is released after the last test, while the shared context still lives.
struct DrainAutoreleasePool : ::testing::Environment {
    void TearDown() override { engine::AutoreleasePool::current().drain(); }
};
inline ::testing::Environment* const kDrainAutoreleasePool =
    ::testing::AddGlobalTestEnvironment(new DrainAutoreleasePool);

// One context for the whole test binary, made current and sized for the caller.
inline engine::headless::HeadlessGL& context(int width, int height) {
    static std::unique_ptr<engine::headless::HeadlessGL> gl =
        engine::headless::HeadlessGL::create(width, height);
    if (!gl) {
        ADD_FAILURE() << "no headless GL context";
        std::abort();
    }
    if (gl->width() != width || gl->height() != height) gl->resize(width, height);
    gl->makeCurrent();
    return *gl;
}

// Largest per-channel difference; images of different sizes differ by 255.
inline int maxChannelDifference(const engine::Image& a, const engine::Image& b) {
    if (a.width != b.width || a.height != b.height || a.pixels.size() != b.pixels.size()) return 255;
    int worst = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i)
        worst = std::max(worst, std::abs(int(a.pixels[i]) - int(b.pixels[i])));
    return worst;
}

// Compares within a tolerance; on failure both pictures are written next to the test for a look.
inline ::testing::AssertionResult imagesNear(const engine::Image& actual, const engine::Image& expected,
                                             int tolerance, const std::string& name) {
    const int diff = maxChannelDifference(actual, expected);
    if (diff <= tolerance) return ::testing::AssertionSuccess();
    actual.savePNG(name + "_actual.png");
    expected.savePNG(name + "_expected.png");
    return ::testing::AssertionFailure()
           << name << ": largest channel difference " << diff << " > " << tolerance << " (wrote " << name
           << "_actual.png and " << name << "_expected.png)";
}

}  // namespace rendertest
