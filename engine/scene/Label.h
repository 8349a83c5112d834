#pragma once
// Text drawn as a sprite: the text is rendered into a texture with the engine's font renderer,
// again only when the text or its style changes. The node's colour and opacity tint it.
#include <string>

#include "engine/scene/Sprite.h"
#include "engine/text/TextRenderer.h"

namespace engine {

class Label : public Sprite {
  public:
    // dimensions: a fixed box the text is aligned and wrapped in; zero to fit the text.
    // nullptr when the font file is missing.
    static Label* create(const std::string& text, const std::string& fontFile, float fontSize,
                         const Size& dimensions = Size::ZERO, TextHAlign hAlign = TextHAlign::LEFT,
                         TextVAlign vAlign = TextVAlign::TOP);
    using Sprite::init;
    bool init(const std::string& text, const std::string& fontFile, float fontSize, const Size& dimensions,
              TextHAlign hAlign, TextVAlign vAlign);

    void setString(const std::string& text);
    const std::string& getString() const { return mText; }
    void setFontSize(float size);
    float getFontSize() const { return mStyle.fontSize; }
    void setDimensions(float width, float height);
    const Size& getDimensions() const { return mDimensions; }
    void setAlignment(TextHAlign hAlign, TextVAlign vAlign);
    void setHorizontalAlignment(TextHAlign hAlign) { setAlignment(hAlign, mStyle.vAlign); }
    void setVerticalAlignment(TextVAlign vAlign) { setAlignment(mStyle.hAlign, vAlign); }
    TextHAlign getHorizontalAlignment() const { return mStyle.hAlign; }
    TextVAlign getVerticalAlignment() const { return mStyle.vAlign; }
    // The ink colour in the texture (the node colour tints on top of it).
    void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const { return mStyle.color; }
    // How many times the text has been rendered into a texture (re-rendering is the cost to avoid).
    unsigned int getRenderCount() const { return mRenderCount; }

    void visit(Renderer& renderer, const Mat4& parentTransform, bool parentDirty) override;

  protected:
    Label() = default;
    template <class T, class... Args>
    friend T* createAutoreleased(Args&&... args);
    // Style changed: new size now, new texture before the next drawing.
    void restyle();
    void renderTexture();

    std::string mText;
    TextStyle mStyle;
    Size mDimensions;
    bool mTextureDirty = true;
    unsigned int mRenderCount = 0;
};

}  // namespace engine
