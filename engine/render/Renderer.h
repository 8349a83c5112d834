#pragma once
// Collects the render commands of one frame and runs them in order of global z, then arrival.
#include <functional>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class RenderCommand {
public:
    virtual ~RenderCommand() = default;
    virtual void execute() = 0;
    float getGlobalOrder() const { return mGlobalOrder; }
    void setGlobalOrder(float z) { mGlobalOrder = z; }

protected:
    float mGlobalOrder = 0;
};

// A command that calls a function: how nodes and the game's own GL code draw.
// The command object is owned by its node and reused every frame (no allocation per frame).
class CustomCommand : public RenderCommand {
public:
    void init(float globalOrder) { mGlobalOrder = globalOrder; }
    void init(float globalOrder, const Mat4& modelView) {
        mGlobalOrder = globalOrder;
        mModelView = modelView;
    }
    std::function<void()> func;
    // The model-view matrix the node had when it queued the command.
    const Mat4& getModelView() const { return mModelView; }
    void execute() override {
        if (func) func();
    }

private:
    Mat4 mModelView;
};

class Renderer {
public:
    static Renderer& getInstance();
    // Queues a command for this frame; the command must live until render() returns.
    void addCommand(RenderCommand* command);
    // Runs the queued commands sorted by global order (stable), then clears the queue.
    void render();
    void clear();
    std::size_t queuedCount() const { return mCommands.size(); }
    // Draw calls made through the engine this frame and in the last rendered frame (figures).
    void countDrawCall(int n = 1) { mDrawCalls += n; }
    int lastFrameDrawCalls() const { return mLastDrawCalls; }
    void setClearColor(const Color4F& c) { mClearColor = c; }
    const Color4F& getClearColor() const { return mClearColor; }

private:
    std::vector<RenderCommand*> mCommands;
    std::vector<RenderCommand*> mSorted;
    int mDrawCalls = 0;
    int mLastDrawCalls = 0;
    Color4F mClearColor{0, 0, 0, 1};
};

}  // namespace engine
