#include "engine/render/Renderer.h"

#include <algorithm>

namespace engine {

Renderer& Renderer::getInstance() {
    static Renderer instance;
    return instance;
}

void Renderer::addCommand(RenderCommand* command) {
    if (command) mCommands.push_back(command);
}

void Renderer::render() {
    // Commands queued while this frame runs belong to the next one.
    mSorted.swap(mCommands);
    std::stable_sort(mSorted.begin(), mSorted.end(), [](const RenderCommand* a, const RenderCommand* b) {
        return a->getGlobalOrder() < b->getGlobalOrder();
    });
    for (RenderCommand* command : mSorted) command->execute();
    mSorted.clear();
    mLastDrawCalls = mDrawCalls;
    mDrawCalls = 0;
}

void Renderer::clear() {
    mCommands.clear();
    mDrawCalls = 0;
}

}  // namespace engine
