/*
 * Runs a scene change as a scene of its own, holding a reference to both scenes until the outgoing
 * one is left. Entering tells the outgoing scene that its exit starts, swapScenes() leaves it and
 * enters the incoming one, and finish() passes the incoming scene to the director. mSwapped and
 * mFinished make the last two one-time steps and tell onExit() and cleanup() which scene they
 * still have to close. The fade drives this from update() by elapsed time.
 */
#include "engine/scene/Transition.h"

#include <algorithm>
#include <cfloat>

#include "engine/scene/Director.h"

namespace engine {

namespace {
constexpr double kTimeEpsilon = 1e-5;  // as for actions: frame dts are float sums
}

TransitionScene::~TransitionScene() {
    if (mInScene) mInScene->release();
    if (mOutScene) mOutScene->release();
}

bool TransitionScene::initWithDuration(float duration, Scene* incoming) {
    if (!incoming || !Scene::init()) return false;
    // A negative or NaN duration becomes 0, so the fade finishes at its first update.
    mDuration = std::max(0.0f, duration);
    mInScene = incoming;
    mInScene->retain();
    return true;
}

void TransitionScene::setOutScene(Scene* outgoing) {
    // Retained before the old one is released, so passing the same scene again cannot drop its
    // last reference.
    if (outgoing) outgoing->retain();
    if (mOutScene) mOutScene->release();
    mOutScene = outgoing;
}

void TransitionScene::onEnter() {
    Scene::onEnter();
    if (mOutScene) mOutScene->onExitTransitionDidStart();
}

void TransitionScene::swapScenes() {
    if (mSwapped) return;
    mSwapped = true;
    if (mOutScene) {
        Scene* out = mOutScene;
        // Cleared first, so onExit(), cleanup() and the destructor cannot close or release this
        // scene a second time.
        mOutScene = nullptr;
        if (out->isRunning()) out->onExit();
        out->cleanup();
        out->release();
    }
    mInScene->onEnter();
}

void TransitionScene::finish() {
    if (mFinished) return;
    // Does nothing if the swap has happened; a single long frame can jump past the middle and
    // reach the end unswapped.
    swapScenes();
    // Set before the replacement: if that exits or cleans up this transition, the incoming scene
    // must stay entered.
    mFinished = true;
    unscheduleUpdate();
    Director::getInstance()->replaceScene(mInScene);
}

void TransitionScene::onExit() {
    Scene::onExit();
    // Replaced before the end: whichever scene is still entered leaves with the transition.
    if (!mFinished) {
        if (mOutScene && mOutScene->isRunning()) mOutScene->onExit();
        if (mSwapped && mInScene->isRunning()) {
            mInScene->onExitTransitionDidStart();
            mInScene->onExit();
        }
    }
}

void TransitionScene::cleanup() {
    Scene::cleanup();
    if (!mFinished) {
        if (mOutScene) mOutScene->cleanup();
        if (mSwapped) mInScene->cleanup();
    }
}

void TransitionScene::visit(Renderer& renderer, const Mat4& parentTransform, bool parentDirty) {
    if (!mVisible) return;
    if (mSwapped) {
        mInScene->visit(renderer, parentTransform, parentDirty);
    } else if (mOutScene) {
        mOutScene->visit(renderer, parentTransform, parentDirty);
    }
    Scene::visit(renderer, parentTransform, parentDirty);
}

TransitionFade* TransitionFade::create(float duration, Scene* scene, const Color3B& color) {
    return createAutoreleased<TransitionFade>(duration, scene, color);
}

bool TransitionFade::init(float duration, Scene* scene, const Color3B& color) {
    if (!initWithDuration(duration, scene)) return false;
    mCurtain = LayerColor::create(Color4B(color, 0));
    if (!mCurtain) return false;
    // Over everything either scene draws, whatever global order it uses.
    mCurtain->setGlobalZOrder(FLT_MAX);
    addChild(mCurtain);
    return true;
}

void TransitionFade::onEnter() {
    TransitionScene::onEnter();
    mElapsed = 0;
    scheduleUpdate();
}

void TransitionFade::update(float dt) {
    if (mFinished) return;
    mElapsed += dt;
    const double half = mDuration / 2;
    if (mElapsed + kTimeEpsilon >= mDuration) {
        mCurtain->setOpacity(0);
        finish();
        return;
    }
    if (mElapsed + kTimeEpsilon >= half) {
        swapScenes();
        // With a duration of 1, 0.75 s gives t = 0.5 and opacity 128. The epsilon can swap just
        // before half, where t is slightly negative, hence the clamp.
        double t = half > 0 ? (mElapsed - half) / half : 1.0;
        mCurtain->setOpacity(uint8_t(std::lround(255 * (1 - std::clamp(t, 0.0, 1.0)))));
    } else {
        mCurtain->setOpacity(uint8_t(std::lround(255 * std::clamp(mElapsed / half, 0.0, 1.0))));
    }
}

}  // namespace engine
