#pragma once
// The director runs the frame: it owns the scheduler and the action manager, switches scenes,
// maps design coordinates onto the GL view and draws the running scene through the renderer.
#include <functional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Image.h"

namespace engine {

class ActionManager;
class Scene;
class Scheduler;

// How the design resolution is fitted into the frame (the GL view in pixels).
enum class ResolutionPolicy {
    EXACT_FIT,     // stretched to the frame: x and y scale differently
    NO_BORDER,     // uniform scale filling the frame; the overflow is cut off
    SHOW_ALL,      // uniform scale showing everything; bars where the aspect differs
    FIXED_WIDTH,   // the design width fills the frame; the design height follows the frame's aspect
    FIXED_HEIGHT,  // the design height fills the frame; the design width follows the frame's aspect
};

class Director {
  public:
    static Director* getInstance();

    // The first scene; entered at the next frame.
    void runWithScene(Scene* scene);
    // Replaces the running scene at the next frame: the old one gets onExitTransitionDidStart,
    // onExit and cleanup and is released; the new one gets onEnter, onEnterTransitionDidFinish.
    void replaceScene(Scene* scene);
    Scene* getRunningScene() const { return mRunningScene; }

    // One frame: scheduler (and actions) with the time since the previous frame (0 on the first
    // frame after start or reset), the pending scene switch, projection, drawing, and one drain
    // of the autorelease pool.
    void mainLoop();
    // While stopped (the program left the screen) a frame does nothing: no scheduler, no
    // drawing. Starting again takes the next frame's time as 0, so the time away is not played
    // through at once.
    void stopAnimation() { mAnimating = false; }
    void startAnimation();
    bool isAnimating() const { return mAnimating; }
    // Seconds of the last frame.
    float getDeltaTime() const { return mDeltaTime; }
    unsigned int getTotalFrames() const { return mTotalFrames; }

    // The GL view size in pixels.
    void setFrameSize(float width, float height);
    const Size& getFrameSize() const { return mFrameSize; }
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    const Size& getDesignResolutionSize() const { return mDesignSize; }
    ResolutionPolicy getResolutionPolicy() const { return mPolicy; }
    // The design size after the policy (FIXED_WIDTH/HEIGHT adjust one side to the frame).
    const Size& getWinSize() const { return mDesignSize; }
    // The part of the design area that is on screen, and where it starts.
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    // Frame pixels per design unit.
    float getScaleX() const { return mScaleX; }
    float getScaleY() const { return mScaleY; }
    // Where the design area lies in the frame, in pixels from the bottom-left.
    const Rect& getViewportRect() const { return mViewport; }
    // A frame point (pixels, y down from the top) in design coordinates (y up), and back.
    Vec2 convertToGL(const Vec2& screen) const;
    Vec2 convertToUI(const Vec2& design) const;
    // Design coordinates to clip space.
    Mat4 getProjection() const;

    // Seconds per frame the host aims for.
    void setAnimationInterval(double seconds) { mAnimationInterval = seconds; }
    double getAnimationInterval() const { return mAnimationInterval; }

    // Hands the next drawn frame (frame size, first row at the top) to `done`, on the main thread
    // right after the frame is drawn: a screen capture of exactly what the player sees.
    void captureNextFrame(std::function<void(const Image& frame)> done);

    Scheduler* getScheduler() const { return mScheduler; }
    ActionManager* getActionManager() const { return mActionManager; }
    void setClearColor(const Color4F& color);

    // Leaves the running scene (exit callbacks, cleanup, release), drops the pending one, every
    // timer and action, and drains the autorelease pool. Caches are kept.
    void end();
    // end() and back to the initial state: frame and design sizes, interval, frame count, clock.
    void reset();

  private:
    Director();
    void setNextScene();
    void updateDesignResolution();
    void deliverCaptures();

    Scheduler* mScheduler = nullptr;
    ActionManager* mActionManager = nullptr;
    Scene* mRunningScene = nullptr;
    Scene* mNextScene = nullptr;

    bool mHasLastFrameTime = false;
    bool mAnimating = true;
    double mLastFrameTime = 0;
    float mDeltaTime = 0;
    unsigned int mTotalFrames = 0;
    double mAnimationInterval = 1.0 / 60.0;

    Size mFrameSize;
    Size mRequestedDesignSize;
    Size mDesignSize;
    ResolutionPolicy mPolicy = ResolutionPolicy::EXACT_FIT;
    bool mDesignSet = false;
    float mScaleX = 1, mScaleY = 1;
    Rect mViewport;
    std::vector<std::function<void(const Image&)>> mCaptures;
};

}  // namespace engine
