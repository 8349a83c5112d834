#include "Classes/platform/ViewContext.h"

#include "engine/core/Log.h"
#include "engine/app/Application.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scheduler.h"

bool ViewContext::sGameFront = false;
bool ViewContext::sRebuildOnChange = false;
bool ViewContext::sUseVideo = false;
std::function<void()> ViewContext::sOnViewsReady = [] {};

bool ViewContext::setGameViewFront(bool gameFront) {
    const bool changed = gameFront != sGameFront;
    sGameFront = gameFront;
    // The desktop shell reorders its overlay at once, so nothing has to be rebuilt there.
    engine::Application::getInstance().setGameLayerInFront(gameFront);
    return sRebuildOnChange && changed;
}

bool ViewContext::isGameViewFront() {
    return sGameFront;
}

void ViewContext::setRebuildOnChange(bool rebuild) {
    sRebuildOnChange = rebuild;
}

void ViewContext::onViewCreated() {
    engine::log("ViewContext::onViewCreated");
    engine::Director::getInstance()->getScheduler()->runOnMainThread([] { sOnViewsReady(); });
}

void ViewContext::setIsUseVide(bool use) {
    // The desktop's web view plays video itself: there is no video surface to keep, only the state.
    sUseVideo = use;
}

bool ViewContext::isUseVide() {
    return sUseVideo;
}
