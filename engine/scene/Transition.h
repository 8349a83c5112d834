#pragma once
// Scene transitions: a scene that shows the outgoing scene, then the incoming one, and hands the
// incoming one to the director when it ends.
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"

namespace engine {

class TransitionScene : public Scene {
  public:
    ~TransitionScene() override;
    Scene* getInScene() const { return mInScene; }
    Scene* getOutScene() const { return mOutScene; }
    bool isFinished() const { return mFinished; }

    // Called by the director when the transition replaces the running scene (nullptr for none).
    void setOutScene(Scene* outgoing);
    void onEnter() override;
    void onExit() override;
    void cleanup() override;
    void visit(Renderer& renderer, const Mat4& parentTransform, bool parentDirty) override;

  protected:
    TransitionScene() = default;
    bool initWithDuration(float duration, Scene* incoming);
    // Leaves the outgoing scene and enters the incoming one; it is what is shown from then on.
    void swapScenes();
    // Asks the director to make the incoming scene the running one.
    void finish();

    float mDuration = 0;
    Scene* mInScene = nullptr;
    Scene* mOutScene = nullptr;
    bool mSwapped = false;
    bool mFinished = false;
};

// Fades to a colour over the first half, swaps scenes, and fades from it over the second half.
class TransitionFade : public TransitionScene {
  public:
    static TransitionFade* create(float duration, Scene* scene, const Color3B& color = Color3B::BLACK);
    using TransitionScene::init;
    bool init(float duration, Scene* scene, const Color3B& color);
    void onEnter() override;
    void update(float dt) override;

  protected:
    TransitionFade() = default;
    template <class T, class... Args>
    friend T* createAutoreleased(Args&&... args);
    LayerColor* mCurtain = nullptr;  // child; drawn over the scene shown
    double mElapsed = 0;
};

}  // namespace engine
