#pragma once
// The scene node that owns the video player of the plays. It outlives a single play screen: a
// stage adds it to its screen and, at the end, either releases it (the player goes) or keeps it
// so that a replay of the same video starts without loading the video again.
#include <string>

#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"

class YoutubeWebPlayer;

class YoutubeNode : public engine::Node {
  public:
    // The existing node, or a new one, retained once so that it lives when no scene holds it.
    static YoutubeNode* getInstance();
    // The node if it exists, without making one.
    static YoutubeNode* peekInstance() { return smInstance; }

    ~YoutubeNode() override;
    bool init() override;
    void draw(engine::Renderer& renderer, const engine::Mat4& transform) override;

    // Loads the video in the player (the same id again only plays).
    void setYoutubeID(const std::string& id, float duration);
    YoutubeWebPlayer* getPlayer() const { return mPlayer; }

    static YoutubeNode* smInstance;

  private:
    YoutubeNode() = default;
    friend YoutubeNode* engine::createAutoreleased<YoutubeNode>();

    YoutubeWebPlayer* mPlayer = nullptr;
    // The player draws through the platform's web view; the command keeps the node's place in
    // the render order.
    engine::CustomCommand mCommand;
};
