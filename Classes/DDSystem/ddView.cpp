#include "Classes/DDSystem/ddView.h"

#include <vector>

namespace {
std::vector<std::function<void()>>& mainThreadQueue() {
    static std::vector<std::function<void()>> queue;
    return queue;
}
// A 1080 x 1920 phone until the host reports its surface.
engine::Size sFrameSize(1080, 1920);
engine::Size sDesignResolution(320, 480);
}  // namespace

engine::Size ddViewFrameSize() { return sFrameSize; }

void ddViewSetDesignResolution(float w, float h) { sDesignResolution = engine::Size(w, h); }

engine::Size ddViewDesignResolution() { return sDesignResolution; }

void ddViewSetFrameSize(float w, float h) { sFrameSize = engine::Size(w, h); }

void ddRunOnMainThread(std::function<void()> work) { mainThreadQueue().push_back(std::move(work)); }

void ddRunMainThreadQueue() {
    // Work queued while the queue runs waits for the next call.
    std::vector<std::function<void()>> due;
    due.swap(mainThreadQueue());
    for (auto& work : due) work();
}
