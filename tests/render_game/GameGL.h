#pragma once
// A play field on the shared headless context: a 320 x 480 frame, so one field unit is one pixel,
// with the set-up drawables in a fresh DSVision and the picture search paths of the device.
#include <gtest/gtest.h>

#include <cmath>

#include "Classes/DDSystem/RuraZizoredor.h"
#include "Classes/DDSystem/ddGLHelper.h"
#include "Classes/DDSystem/ddResourceCommon.h"
#include "Classes/DDSystem/ddView.h"
#include "Classes/DDSystem/dsAction.h"
#include "Classes/DDSystem/dvSetup.h"
#include "Classes/DDSystem/dvVision.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/render/Texture2D.h"
#include "render/GLTestContext.h"

namespace gamegl {

struct Pixel {
    int r, g, b, a;
};

inline Pixel at(const engine::Image& image, int x, int y) {
    const uint8_t* p = &image.pixels[(size_t(y) * image.width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

// The centre of the pixels for which the predicate holds; (-1, -1) when there are none.
template <class Pred>
engine::Vec2 centroid(const engine::Image& image, Pred pred) {
    double sx = 0, sy = 0;
    long n = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (pred(at(image, x, y))) {
                sx += x + 0.5;
                sy += y + 0.5;
                ++n;
            }
    return n ? engine::Vec2(float(sx / n), float(sy / n)) : engine::Vec2(-1, -1);
}

class GameGL : public ::testing::Test {
  protected:
    static constexpr int kW = 320, kH = 480;

    void SetUp() override {
        // The last context empties the engine's texture cache when it goes at exit, so the cache
        // must be made first and outlive it.
        engine::TextureCache::getInstance();
        mGL = &rendertest::context(kW, kH);
        glViewport(0, 0, kW, kH);
        ddViewSetFrameSize(kW, kH);
        RuraZizoredor::ddSetDesignResolutionSize();
        engine::FileUtils::getInstance().setSearchPaths({""});
        ddResourceAddSearchPaths();
        ddRenderInstall();
        mVision = new DSVision();
        mVision->dvVisionInitial();
        DSAction::daActionInitial();
    }

    void TearDown() override {
        DSAction::daActionDispose();
        mVision->dvVisionDispose();
        delete mVision;
        if (DDResourceCommon* table = DDResourceCommon::sThis) {
            table->ddResourceDispose();
            delete table;
        }
        DDGLHelper::release();
    }

    // Loads the common texture table from the generated pictures.
    void loadTable() {
        DDResourceCommon* table = new DDResourceCommon();
        table->ddResourceInitial();
    }

    // Clears to black and draws every card once; the frame read back.
    engine::Image drawFrame() {
        glClearColor(0, 0, 0, 1);
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        DDGLHelper::getInstance()->beforDraw();
        mVision->dvVisionProcess();
        DDGLHelper::getInstance()->afterDraw();
        return mGL->readPixels();
    }

    engine::headless::HeadlessGL* mGL = nullptr;
    DSVision* mVision = nullptr;
    engine::LogCapture mLog;
};

}  // namespace gamegl
