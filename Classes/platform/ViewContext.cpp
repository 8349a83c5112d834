#include "Classes/platform/ViewContext.h"

#include "Classes/DDSystem/ddView.h"
#include "Classes/platform/PlatformCalls.h"
#include "Classes/ui/ContextLayer.h"

bool ViewContext::sGameFront = false;
bool ViewContext::sRebuildOnChange = false;
bool ViewContext::sUseVideo = false;

bool ViewContext::setGameViewFront(bool gameFront) {
    platformRecordCall(std::string("ViewContext::setGameViewFront ") + (gameFront ? "1" : "0"));
    const bool changed = gameFront != sGameFront;
    sGameFront = gameFront;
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
    ddRunOnMainThread([] {
        if (ContextLayer::sContextLayer) ContextLayer::sContextLayer->finishContext();
    });
}

void ViewContext::setIsUseVide(bool use) {
    platformRecordCall(std::string("ViewContext::setIsUseVide ") + (use ? "1" : "0"));
    sUseVideo = use;
}

bool ViewContext::isUseVide() {
    return sUseVideo;
}
