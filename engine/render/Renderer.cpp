#include "engine/render/Renderer.h"

#include <algorithm>

#include "engine/render/GLStateCache.h"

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
    // A stable insertion sort: the commands arrive nearly in order, and std::stable_sort would take
    // a temporary buffer from the heap every frame.
    for (std::size_t i = 1; i < mSorted.size(); ++i) {
        RenderCommand* command = mSorted[i];
        std::size_t j = i;
        for (; j > 0 && command->getGlobalOrder() < mSorted[j - 1]->getGlobalOrder(); --j) {
            mSorted[j] = mSorted[j - 1];
        }
        mSorted[j] = command;
    }
    for (RenderCommand* command : mSorted) {
        command->execute();
        GLStateCache::sendHeldDraws();
    }
    mSorted.clear();
    mLastDrawCalls = mDrawCalls;
    mDrawCalls = 0;
}

void Renderer::clear() {
    mCommands.clear();
    mDrawCalls = 0;
}

}  // namespace engine
