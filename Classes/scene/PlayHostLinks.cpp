// The game system's entries that the play host fills in: ending the screen and the chart record's
// duration.
#include "Classes/DDSystem/ddPlayLinks.h"
#include "Classes/GameBM/VazadeData.h"
#include "Classes/scene/RuraZizoredorScene.h"
#include "Classes/scene/VolumeTo.h"
#include "Classes/scene/YoutubeNode.h"
#include "engine/action/Action.h"

void RuraZizoredorScene::installPlayLinks() {
    DDPlayLinks& links = ddPlayLinks();
    links.endScreen = [](int status) { RuraZizoredorScene::transitScene(status); };
    links.recordDuration = [] { return vazade_data ? float(vazade_data->youtube_duration) : 0.0f; };
    links.fadeOutVideo = [](float seconds, std::function<void()> then) {
        YoutubeNode* node = YoutubeNode::peekInstance();
        VolumeTo* fade = node ? VolumeTo::create(seconds, 0, node->getPlayer()) : nullptr;
        if (!fade) {
            then();
            return;
        }
        node->runAction(engine::Sequence::create(fade, engine::CallFunc::create(std::move(then))));
    };
}
