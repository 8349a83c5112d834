#pragma once
// A textured rectangle: a texture (or part of it), flipped on either axis, tinted by the node's
// colour and opacity.
#include <string>

#include "engine/render/GL.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"

namespace engine {

class Texture2D;

// How a drawn colour is combined with what is already in the framebuffer.
struct BlendFunc {
    GLenum src;
    GLenum dst;
    bool operator==(const BlendFunc& o) const { return src == o.src && dst == o.dst; }
    // Textures with straight alpha (the engine's textures from pictures and text).
    static const BlendFunc ALPHA_NON_PREMULTIPLIED;
    // Textures whose colours are already multiplied by their alpha.
    static const BlendFunc ALPHA_PREMULTIPLIED;
    static const BlendFunc ADDITIVE;
};

class Sprite : public Node {
  public:
    static Sprite* create();
    // The content file through the texture cache; nullptr when it cannot be loaded.
    static Sprite* create(const std::string& filename);
    static Sprite* create(const std::string& filename, const Rect& rect);
    static Sprite* createWithTexture(Texture2D* texture);
    // rect: in texture pixels, origin at the top-left of the picture.
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect);
    ~Sprite() override;

    bool init() override;
    bool initWithTexture(Texture2D* texture, const Rect& rect);

    void setTexture(Texture2D* texture);  // the whole texture
    Texture2D* getTexture() const { return mTexture; }
    void setTextureRect(const Rect& rect);
    const Rect& getTextureRect() const { return mRect; }
    void setFlippedX(bool flipped);
    void setFlippedY(bool flipped);
    bool isFlippedX() const { return mFlippedX; }
    bool isFlippedY() const { return mFlippedY; }
    void setBlendFunc(const BlendFunc& blend) { mBlend = blend; }
    const BlendFunc& getBlendFunc() const { return mBlend; }

    void draw(Renderer& renderer, const Mat4& transform) override;

  protected:
    Sprite() = default;
    void updateQuad();
    void onDraw();

    Texture2D* mTexture = nullptr;
    Rect mRect;
    bool mFlippedX = false, mFlippedY = false;
    BlendFunc mBlend = BlendFunc::ALPHA_NON_PREMULTIPLIED;

    CustomCommand mCommand;
    // A triangle strip: bottom-left, bottom-right, top-left, top-right.
    float mVertices[8] = {};
    float mTexCoords[8] = {};
    float mColors[16] = {};
};

}  // namespace engine
