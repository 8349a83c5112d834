// The game system's entries that the play host fills in: ending the screen, the chart record's
// duration, the loading overlay of the video clock and the parts of the video page address.
#include "Classes/DDSystem/ddPlayLinks.h"
#include "Classes/GameBM/VazadeData.h"
#include "Classes/data/UserData.h"
#include "Classes/scene/HostSeams.h"
#include "Classes/scene/RuraZizoredorScene.h"
#include "Classes/ui/LoadingView.h"

void RuraZizoredorScene::installPlayLinks() {
    DDPlayLinks& links = ddPlayLinks();
    links.endScreen = [](int status) { RuraZizoredorScene::transitScene(status); };
    links.recordDuration = [] { return vazade_data ? float(vazade_data->youtube_duration) : 0.0f; };
    LoadingView::linkVideoClock();
    links.serviceBase = [] { return hostSeams().serviceRoot ? hostSeams().serviceRoot() : std::string(); };
    links.encryptUid = [] { return UserData::getEncryptUid(); };
}

