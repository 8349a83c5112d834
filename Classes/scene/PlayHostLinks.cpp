// The game system's entries that the play host fills in: ending the screen, the chart record's
// duration and the video of the plays.
#include "Classes/DDSystem/ddPlayLinks.h"
#include "Classes/GameBM/Stage/S90GamePlay.h"
#include "Classes/GameBM/VazadeData.h"
#include "Classes/data/GameSetting.h"
#include "Classes/scene/RuraZizoredorScene.h"
#include "Classes/scene/VolumeTo.h"
#include "Classes/scene/YoutubeNode.h"
#include "Classes/scene/YoutubeWebPlayer.h"
#include "engine/action/Action.h"

void RuraZizoredorScene::installPlayLinks() {
    DDPlayLinks& links = ddPlayLinks();
    links.endScreen = [](int status) { RuraZizoredorScene::transitScene(status); };
    links.recordDuration = [] {
        const VazadeData* record = S90GamePlay::gpRecord();
        return record ? float(record->youtube_duration) : 0.0f;
    };
    links.fadeOutVideo = [](float seconds, std::function<void()> then) {
        YoutubeNode* node = YoutubeNode::peekInstance();
        VolumeTo* fade = node ? VolumeTo::create(seconds, 0, node->getPlayer()) : nullptr;
        if (!fade) {
            then();
            return;
        }
        node->runAction(engine::Sequence::create(fade, engine::CallFunc::create(std::move(then))));
    };
    links.videoPlayer = []() -> DDVideoPlayer* { return YoutubeWebPlayer::sInstance; };
    links.showVideo = [](const std::string& videoId, float duration) {
        YoutubeNode* node = YoutubeNode::getInstance();
        if (!node) return;
        const std::string& held = node->getPlayer()->getVideoID();
        if (!held.empty() && held != videoId) {
            // A kept player of another video goes; the new video gets a fresh one.
            node->removeFromParent();
            node->release();
            node = YoutubeNode::getInstance();
            if (!node) return;
        }
        if (ContextLayer::sContextLayer && node->getParent() != ContextLayer::sContextLayer) {
            node->removeFromParent();
            ContextLayer::sContextLayer->addChild(node, -1);
        }
        node->getPlayer()->doAddChild();
        node->setYoutubeID(videoId, duration);
    };
    links.stopVideo = [] {
        YoutubeNode* node = YoutubeNode::peekInstance();
        if (!node) return;
        // An end-of-chart fade still running belongs to this play, not to the next one on this node.
        node->stopAllActions();
        YoutubeWebPlayer* player = node->getPlayer();
        player->pause();
        player->seek(0);
        player->setVisible(false);
        const bool keep = GameSetting::getUseBuffer() && player->getLoadedFraction() > 0;
        node->removeFromParent();
        // Kept, a replay of the same video starts without loading it again.
        if (!keep) node->release();
    };
}
