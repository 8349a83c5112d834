// The game system's entries that the play host fills in: ending the screen and the chart record's
// duration.
#include "Classes/DDSystem/ddPlayLinks.h"
#include "Classes/GameBM/VazadeData.h"
#include "Classes/scene/RuraZizoredorScene.h"

void RuraZizoredorScene::installPlayLinks() {
    DDPlayLinks& links = ddPlayLinks();
    links.endScreen = [](int status) { RuraZizoredorScene::transitScene(status); };
    links.recordDuration = [] { return vazade_data ? float(vazade_data->youtube_duration) : 0.0f; };
}
