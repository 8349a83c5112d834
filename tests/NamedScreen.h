#pragma once
// A plain screen for tests that need one on show: the screen base layer with a lock category of
// the test's choosing and no content.
#include <string>

#include "Classes/ui/ContextLayer.h"
#include "engine/scene/Scene.h"

class NamedScreen : public ContextLayer {
  public:
    // A scene holding a screen whose lock category is `name`.
    static engine::Scene* createScene(const std::string& name) {
        engine::Scene* scene = engine::Scene::create();
        auto* layer = new NamedScreen(name);
        if (!scene || !layer->init()) {
            delete layer;
            return nullptr;
        }
        layer->autorelease();
        scene->addChild(layer);
        return scene;
    }
    std::string getMyJobCategoryName() const override { return mName; }

  private:
    explicit NamedScreen(std::string name) : mName(std::move(name)) {}
    std::string mName;
};
