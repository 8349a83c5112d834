#pragma once
// A play host on the headless backend: virtual clock, simulated web with the video page, a small
// stage of its own whose actor runs whatever a test asks for inside the game frame.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "Classes/DDSystem/RuraZizoredor.h"
#include "Classes/DDSystem/ddPlayLinks.h"
#include "Classes/DDSystem/ddView.h"
#include "Classes/DDSystem/dsAction.h"
#include "Classes/DDSystem/dvVision.h"
#include "Classes/data/LockManager.h"
#include "Classes/platform/ApplilinkConnect.h"
#include "Classes/scene/RuraZizoredorScene.h"
#include "Classes/ui/CommonLayer.h"
#include "Classes/ui/ContextLayer.h"
#include "engine/backends/headless/HeadlessHost.h"
#include "engine/backends/headless/SimulatedWeb.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

// Runs the test's hook once per game frame (category 2, so it stops while the stage is paused).
class HookActor : public DSAction {
  public:
    explicit HookActor(std::function<void()>* hook) : DSAction(2), mHook(hook) {}
    int daAction() override {
        if (*mHook) (*mHook)();
        return 1;
    }

  private:
    std::function<void()>* mHook;
};

class HookStage : public DDStroke {
  public:
    explicit HookStage(std::function<void()>* hook) : mHook(hook) { mVision = new DSVision(); }
    ~HookStage() override {}
    void dsCreateObject() override { new HookActor(mHook); }
    void dsDeleteObject() override {
        delete mVision;
        mVision = nullptr;
    }

  private:
    std::function<void()>* mHook;
};

class HostFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        host = engine::headless::HeadlessHost::create(270, 480);
        ASSERT_TRUE(host);
        engine::headless::SimulatedWeb::getInstance().install();
        ddViewSetFrameSize(270, 480);
        RuraZizoredorScene::installPlayLinks();
        // The screen base's links, as the start-up makes them (the shell's view callback).
        ContextLayer::installLinks();
        sHook = &hook;
        ddPlayLinks().makeStage = [](DS_STAGE) -> DDStroke* { return new HookStage(sHook); };
        ddPlayLinks().pauseByButton = [] { ++sPauses; };
        sPauses = 0;
        // The advertising surfaces the screens ask for, one line each ("show ADL_TOP", "hide").
        sAdCalls.clear();
        ApplilinkConnect::reset();
        AdLinks ads;
        ads.show = [](AdSurface, const std::string& placement, int, int) { sAdCalls.push_back("show " + placement); };
        ads.hide = [](AdSurface) { sAdCalls.push_back("hide"); };
        ApplilinkConnect::setLinks(ads);
    }
    void TearDown() override {
        ApplilinkConnect::setLinks(AdLinks());
        ApplilinkConnect::reset();
        // The menu screens share one page view across screens; a test's screens must not leave
        // theirs loading into the next test.
        CommonLayer::resetStatic();
        engine::Director::getInstance()->reset();
        if (RuraZizoredor::ddmThis) RuraZizoredorDispose();
        ddPlayLinks().makeStage = nullptr;
        ddPlayLinks().pauseByButton = nullptr;
        host.reset();
    }

    // One frame of the host (work posted to the main thread runs at the start of the next one).
    void frame(int n = 1) {
        for (int i = 0; i < n; ++i) {
            host->stepFrame();
        }
    }
    RuraZizoredorScene* start(DS_STAGE stage, SUB_CATEGORY sub = 0) {
        engine::Scene* scene = RuraZizoredorScene::createScene(stage, sub, nullptr);
        EXPECT_TRUE(scene);
        engine::Director::getInstance()->runWithScene(scene);
        return static_cast<RuraZizoredorScene*>(scene->getChildByTag(RuraZizoredorScene::kLayerTag));
    }
    static int lockCount(ContextLayer* layer) {
        return LockManager::getInstance()->getCount(layer->getMyJobCategoryName());
    }

    std::unique_ptr<engine::headless::HeadlessHost> host;
    std::function<void()> hook;
    static inline std::function<void()>* sHook = nullptr;
    static inline int sPauses = 0;
    static inline std::vector<std::string> sAdCalls;
};
