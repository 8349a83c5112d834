#include "Classes/screens/SelectScene.h"

#include "Classes/screens/StandInScreen.h"

engine::Scene* SelectScene::createScene(int tab, const std::string& address, const std::string& chartId, bool showAd) {
    return StandInScreen::createScene("SelectScene", "tab=" + std::to_string(tab) + " address=" + address + " chart=" + chartId + " ad=" + (showAd ? "1" : "0"));
}
