#pragma once
// A node that draws one texture as a quad the size of the texture, tinted by the node's
// displayed colour and opacity. The demo draws its generated badge and its rendered text with it.
#include "engine/core/Ref.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Node.h"

namespace demo {

class PictureNode : public engine::Node {
  public:
    static PictureNode* create(engine::Texture2D* texture);
    bool init(engine::Texture2D* texture);
    void draw(engine::Renderer& renderer, const engine::Mat4& transform) override;

  private:
    void onDraw();

    engine::RefPtr<engine::Texture2D> mTexture;
    engine::CustomCommand mCommand;
    float mVertices[8] = {};
    float mTexCoords[8] = {};
    float mColors[16] = {};
};

}  // namespace demo
