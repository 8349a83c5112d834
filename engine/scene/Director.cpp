/*
 * Runs the program frame by frame and maps design coordinates onto the frame. Scene changes take
 * two steps: replaceScene parks a retained scene in mNextScene, and setNextScene performs the
 * switch inside mainLoop, after the scheduler has run and before drawing. The frame size and the
 * requested design size both feed updateDesignResolution, whose scale and viewport rectangle are
 * what the coordinate conversions and the projection read. The autorelease pool is drained last in
 * a frame, so temporary objects live until drawing is over.
 */
#include "engine/scene/Director.h"

#include <algorithm>
#include <cmath>

#include "engine/action/ActionManager.h"
#include "engine/core/Clock.h"
#include "engine/core/Ref.h"
#include "engine/render/GL.h"
#include "engine/render/GLStateCache.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Scheduler.h"
#include "engine/scene/Transition.h"

namespace engine {

Director* Director::getInstance() {
    // Never destroyed: nodes released during static destruction still reach it.
    static Director* instance = new Director();
    return instance;
}

Director::Director() {
    mScheduler = new Scheduler();
    mActionManager = new ActionManager();
    // The action manager is ticked as an update target of the scheduler, which is why mainLoop has
    // no separate call for actions.
    mScheduler->scheduleUpdate(mActionManager, Scheduler::PRIORITY_SYSTEM, false);
}

void Director::runWithScene(Scene* scene) {
    replaceScene(scene);
}

void Director::replaceScene(Scene* scene) {
    // Asking again for the scene already pending must not retain it twice. The running scene is
    // accepted here, which cancels another pending one; setNextScene sorts that case out.
    if (!scene || scene == mNextScene) return;
    scene->retain();
    if (mNextScene) mNextScene->release();
    mNextScene = scene;
}

void Director::setNextScene() {
    Scene* next = mNextScene;
    // Cleared before any callback runs, so a replaceScene made from onExit or onEnter is kept for
    // the next frame.
    mNextScene = nullptr;
    Scene* running = mRunningScene;
    if (next == running) {
        // Drops the reference taken by replaceScene; the one held through mRunningScene stays.
        next->release();  // already showing it
        return;
    }
    auto* runningTransition = dynamic_cast<TransitionScene*>(running);
    auto* nextTransition = dynamic_cast<TransitionScene*>(next);
    // A finished transition hands over its incoming scene, which has already entered.
    bool handOver =
        runningTransition && runningTransition->isFinished() && runningTransition->getInScene() == next;

    // The reference taken by replaceScene passes to mRunningScene, so there is no second retain.
    mRunningScene = next;
    if (running) {
        if (nextTransition) {
            // The transition leads the outgoing scene out.
            nextTransition->setOutScene(running);
        } else {
            running->onExitTransitionDidStart();
            running->onExit();
        }
        running->cleanup();
        running->release();
    }
    if (handOver) {
        // onEnter is left out because the scene entered as part of the transition; calling it
        // again would enter it twice.
        next->onEnterTransitionDidFinish();
    } else {
        next->onEnter();
        next->onEnterTransitionDidFinish();
    }
}

void Director::startAnimation() {
    // Without this return, a redundant call would throw away the time of the frame in progress.
    if (mAnimating) return;
    mAnimating = true;
    mHasLastFrameTime = false;
}

void Director::mainLoop() {
    if (!mAnimating) return;
    double now = Clock::current().now();
    // A clock that steps back counts as no time: from 10.0 to 10.5 gives 0.5, from 10.0 to 9.5
    // gives 0.
    mDeltaTime = mHasLastFrameTime ? float(std::max(0.0, now - mLastFrameTime)) : 0.0f;
    mLastFrameTime = now;
    mHasLastFrameTime = true;

    mScheduler->update(mDeltaTime);
    // Placed after the scheduler so that a scene requested by a timer or action is already drawn
    // in this frame.
    if (mNextScene) setNextScene();

    Renderer& renderer = Renderer::getInstance();
    glViewport(0, 0, GLsizei(mFrameSize.width), GLsizei(mFrameSize.height));
    const Color4F& clear = renderer.getClearColor();
    glClearColor(clear.r, clear.g, clear.b, clear.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    MatrixStacks& stacks = MatrixStacks::get();
    stacks.reset();
    // Must be loaded before render(), because custom drawing such as LayerColor::onDraw reads the
    // projection from this stack.
    stacks.load(MatrixStackType::PROJECTION, getProjection());
    if (mRunningScene) mRunningScene->visit(renderer, Mat4::identity(), true);
    renderer.render();
    if (!mCaptures.empty()) deliverCaptures();

    ++mTotalFrames;
    AutoreleasePool::current().drain();
}

void Director::captureNextFrame(std::function<void(const Image& frame)> done) {
    // An empty function is refused here, since calling it later would throw.
    if (done) mCaptures.push_back(std::move(done));
}

void Director::deliverCaptures() {
    Image frame;
    frame.width = int(mFrameSize.width);
    frame.height = int(mFrameSize.height);
    // With a zero-sized frame the receivers are still called, but with an image that has no
    // pixels.
    if (frame.width > 0 && frame.height > 0) {
        frame.pixels.resize(size_t(frame.width) * frame.height * 4);
        // Rows must be tightly packed to fit the buffer. With an alignment of 8, a width of 3
        // would pad each 12-byte row to 16.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, frame.width, frame.height, GL_RGBA, GL_UNSIGNED_BYTE, frame.pixels.data());
        // GL's first row is the bottom one.
        const size_t stride = size_t(frame.width) * 4;
        std::vector<uint8_t> row(stride);
        // Swaps rows from the outside in: with a height of 5, rows 0 and 4 then 1 and 3 change
        // places, and row 2 stays.
        for (int y = 0; y < frame.height / 2; ++y) {
            uint8_t* top = frame.pixels.data() + size_t(y) * stride;
            uint8_t* bottom = frame.pixels.data() + size_t(frame.height - 1 - y) * stride;
            std::copy(top, top + stride, row.begin());
            std::copy(bottom, bottom + stride, top);
            std::copy(row.begin(), row.end(), bottom);
        }
    }
    // A capture asked for by a receiver waits for the frame after this one.
    std::vector<std::function<void(const Image&)>> waiting;
    waiting.swap(mCaptures);
    for (auto& done : waiting) done(frame);
}

void Director::setFrameSize(float width, float height) {
    mFrameSize = Size(width, height);
    updateDesignResolution();
}

void Director::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    // A refused size leaves the former design in place; updateDesignResolution divides by these
    // values.
    if (width <= 0 || height <= 0) return;
    mRequestedDesignSize = Size(width, height);
    mPolicy = policy;
    mDesignSet = true;
    updateDesignResolution();
}

void Director::updateDesignResolution() {
    // Without a design size, or while the frame is empty, the scale stays 1, so the conversions
    // never divide by a zero scale from here.
    if (!mDesignSet || mFrameSize.width <= 0 || mFrameSize.height <= 0) {
        mDesignSize = mDesignSet ? mRequestedDesignSize : mFrameSize;
        mScaleX = mScaleY = 1;
        mViewport = Rect(0, 0, mFrameSize.width, mFrameSize.height);
        return;
    }
    // Starts from the requested size, not from mDesignSize, so adjustments do not pile up over
    // repeated frame changes.
    Size design = mRequestedDesignSize;
    float sx = mFrameSize.width / design.width;
    float sy = mFrameSize.height / design.height;
    switch (mPolicy) {
        case ResolutionPolicy::EXACT_FIT:
            break;
        case ResolutionPolicy::NO_BORDER:
            // A 960x640 design in a 1920x1080 frame has scales 2 and 1.6875. Taking 2 makes it
            // 1280 pixels high, so the viewport starts at y = -100.
            sx = sy = std::max(sx, sy);
            break;
        case ResolutionPolicy::SHOW_ALL:
            sx = sy = std::min(sx, sy);
            break;
        case ResolutionPolicy::FIXED_WIDTH:
            sy = sx;
            // Rounded up so the design area still covers the frame: 1081 pixels at scale 2 give
            // 541 units, not 540.5.
            design.height = std::ceil(mFrameSize.height / sx);
            break;
        case ResolutionPolicy::FIXED_HEIGHT:
            sx = sy;
            design.width = std::ceil(mFrameSize.width / sy);
            break;
    }
    mDesignSize = design;
    mScaleX = sx;
    mScaleY = sy;
    float w = design.width * sx, h = design.height * sy;
    mViewport = Rect((mFrameSize.width - w) / 2, (mFrameSize.height - h) / 2, w, h);
}

Size Director::getVisibleSize() const {
    // Only NO_BORDER cuts off part of the design. In the 960x640 example at scale 2, 960x540 units
    // stay visible, starting at y = 50.
    if (mPolicy == ResolutionPolicy::NO_BORDER && mDesignSet && mScaleX > 0)
        return Size(mFrameSize.width / mScaleX, mFrameSize.height / mScaleY);
    return mDesignSize;
}

Vec2 Director::getVisibleOrigin() const {
    Size visible = getVisibleSize();
    return Vec2((mDesignSize.width - visible.width) / 2, (mDesignSize.height - visible.height) / 2);
}

Vec2 Director::convertToGL(const Vec2& screen) const {
    // The y axis is flipped before the viewport offset is removed, as the offset counts from the
    // bottom. In the NO_BORDER example the top-left pixel becomes (0, (1080 + 100) / 2) = (0,
    // 590).
    float yUp = mFrameSize.height - screen.y;
    return Vec2((screen.x - mViewport.origin.x) / mScaleX, (yUp - mViewport.origin.y) / mScaleY);
}

Vec2 Director::convertToUI(const Vec2& design) const {
    float x = design.x * mScaleX + mViewport.origin.x;
    float yUp = design.y * mScaleY + mViewport.origin.y;
    return Vec2(x, mFrameSize.height - yUp);
}

Mat4 Director::getProjection() const {
    // The whole frame is the GL viewport; the design area sits in it where the policy put it.
    float left = -mViewport.origin.x / mScaleX;
    float bottom = -mViewport.origin.y / mScaleY;
    float right = left + mFrameSize.width / mScaleX;
    float top = bottom + mFrameSize.height / mScaleY;
    // An empty frame has no extent to project, and an orthographic matrix would divide by zero.
    if (right == left || top == bottom) return Mat4::identity();
    return Mat4::orthographic(left, right, bottom, top, -1024, 1024);
}

void Director::setClearColor(const Color4F& color) {
    Renderer::getInstance().setClearColor(color);
}

void Director::end() {
    if (mNextScene) {
        mNextScene->release();
        mNextScene = nullptr;
    }
    if (Scene* running = mRunningScene) {
        // Cleared first, so getRunningScene() returns null during the exit callbacks.
        mRunningScene = nullptr;
        if (running->isRunning()) {
            running->onExitTransitionDidStart();
            running->onExit();
        }
        running->cleanup();
        running->release();
    }
    // Done after the scene has left, which also catches timers that its exit callbacks started.
    mScheduler->unscheduleAll();
    mActionManager->removeAllActions();
    mCaptures.clear();
    Renderer::getInstance().clear();
    AutoreleasePool::current().drain();
}

void Director::reset() {
    end();
    mAnimating = true;
    mHasLastFrameTime = false;
    mLastFrameTime = 0;
    mDeltaTime = 0;
    mTotalFrames = 0;
    mAnimationInterval = 1.0 / 60.0;
    mFrameSize = Size();
    mRequestedDesignSize = Size();
    mDesignSet = false;
    mPolicy = ResolutionPolicy::EXACT_FIT;
    // Has to follow the clearing of the sizes and mDesignSet, from which it derives the scale and
    // viewport.
    updateDesignResolution();
    setClearColor(Color4F(0, 0, 0, 1));
}

}  // namespace engine
