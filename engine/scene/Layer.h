#pragma once
// Layers: full-screen containers, and a layer filled with one colour.
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"

namespace engine {

class Layer : public Node {
  public:
    static Layer* create();
    bool init() override;

  protected:
    Layer() = default;
    template <class T, class... Args>
    friend T* createAutoreleased(Args&&... args);
};

// A rectangle of one colour and opacity, drawn with the built-in colour program.
class LayerColor : public Layer {
  public:
    static LayerColor* create();
    // The size of the design area.
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);
    bool init() override;
    bool initWithColor(const Color4B& color, float width, float height);

    void draw(Renderer& renderer, const Mat4& transform) override;

  protected:
    LayerColor() = default;
    template <class T, class... Args>
    friend T* createAutoreleased(Args&&... args);
    void onDraw();

    CustomCommand mCommand;
    float mVertices[8] = {};
    float mColors[16] = {};
};

}  // namespace engine
