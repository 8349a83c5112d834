/*
 * Keeps one shared node that owns the video player and passes video ids on to it; init registers
 * the node and creates the player, and the destructor undoes both.
 */
#include "Classes/scene/YoutubeNode.h"

#include "Classes/scene/YoutubeWebPlayer.h"
#include "engine/core/Log.h"

YoutubeNode* YoutubeNode::smInstance = nullptr;

YoutubeNode* YoutubeNode::getInstance() {
    if (!smInstance) {
        YoutubeNode* node = engine::createAutoreleased<YoutubeNode>();
        if (!node) return nullptr;
        // The new object is autoreleased, so without this reference it would go once no scene held
        // it.
        node->retain();
    }
    return smInstance;
}

bool YoutubeNode::init() {
    engine::log("YoutubeNode::init");
    if (!Node::init()) return false;
    smInstance = this;
    mPlayer = new YoutubeWebPlayer();
    return true;
}

YoutubeNode::~YoutubeNode() {
    delete mPlayer;
    mPlayer = nullptr;
    if (smInstance == this) smInstance = nullptr;
}

void YoutubeNode::draw(engine::Renderer& renderer, const engine::Mat4& transform) {
    mCommand.init(getGlobalZOrder(), transform);
    renderer.addCommand(&mCommand);
}

void YoutubeNode::setYoutubeID(const std::string& id, float duration) {
    if (mPlayer) mPlayer->setVideoID(id, duration);
}
