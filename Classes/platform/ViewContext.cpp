#include "Classes/platform/ViewContext.h"

#include "Classes/platform/PlatformCalls.h"
#include "engine/app/Application.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scheduler.h"

bool ViewContext::sGameFront = false;
bool ViewContext::sRebuildOnChange = false;
bool ViewContext::sUseVideo = false;
std::function<void()> ViewContext::sOnViewsReady = [] {};

bool ViewContext::setGameViewFront(bool gameFront) {
    platformRecordCall(std::string("ViewContext::setGameViewFront ") + (gameFront ? "1" : "0"));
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
    platformRecordCall("ViewContext::onViewCreated");
    engine::Director::getInstance()->getScheduler()->runOnMainThread([] { sOnViewsReady(); });
}

void ViewContext::setIsUseVide(bool use) {
    platformRecordCall(std::string("ViewContext::setIsUseVide ") + (use ? "1" : "0"));
    sUseVideo = use;
}

bool ViewContext::isUseVide() {
    return sUseVideo;
}
