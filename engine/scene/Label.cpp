/*
 * Turns text into a sprite in two stages. A setter that really changes something calls restyle,
 * which settles the node's size at once and marks the texture stale; visit renders the texture
 * when a visible label is next drawn. Several changes between two frames therefore cost one
 * rendering, while the size can be read right after each change.
 */
#include "engine/scene/Label.h"

#include <cmath>

#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/render/Texture2D.h"

namespace engine {

Label* Label::create(const std::string& text, const std::string& fontFile, float fontSize,
                     const Size& dimensions, TextHAlign hAlign, TextVAlign vAlign) {
    return createAutoreleased<Label>(text, fontFile, fontSize, dimensions, hAlign, vAlign);
}

bool Label::init(const std::string& text, const std::string& fontFile, float fontSize, const Size& dimensions,
                 TextHAlign hAlign, TextVAlign vAlign) {
    if (!FileUtils::getInstance().isFileExist(fontFile)) {
        log("Label: no font %s", fontFile.c_str());
        return false;
    }
    if (!Sprite::init()) return false;
    mText = text;
    mStyle.fontFile = fontFile;
    mStyle.fontSize = fontSize;
    mStyle.hAlign = hAlign;
    mStyle.vAlign = vAlign;
    mDimensions = dimensions;
    // A container of text: fading the label fades what is added to it as well.
    setCascadeOpacityEnabled(true);
    // Gives the label its size before it has ever been drawn, so it can be laid out straight away.
    restyle();
    return true;
}

void Label::setString(const std::string& text) {
    if (text == mText) return;
    mText = text;
    restyle();
}

void Label::setFontSize(float size) {
    if (size == mStyle.fontSize) return;
    mStyle.fontSize = size;
    restyle();
}

void Label::setDimensions(float width, float height) {
    if (Size(width, height) == mDimensions) return;
    mDimensions = Size(width, height);
    restyle();
}

void Label::setAlignment(TextHAlign hAlign, TextVAlign vAlign) {
    if (hAlign == mStyle.hAlign && vAlign == mStyle.vAlign) return;
    mStyle.hAlign = hAlign;
    mStyle.vAlign = vAlign;
    restyle();
}

void Label::setTextColor(const Color4B& color) {
    if (color == mStyle.color) return;
    mStyle.color = color;
    restyle();
}

void Label::restyle() {
    // Must be set before measuring, because the measured height depends on where lines wrap.
    mStyle.wrapWidth = mDimensions.width;
    Size size = mDimensions;
    // Each side is decided on its own: dimensions of 200x0 keep the width of 200 and take only the
    // height from the measurement.
    if (size.width <= 0 || size.height <= 0) {
        Size measured = TextRenderer::getInstance().measure(mText, mStyle);
        if (size.width <= 0) size.width = measured.width;
        if (size.height <= 0) size.height = measured.height;
    }
    // Rounded up because renderTexture truncates to whole pixels: a width of 50.2 becomes 51 and
    // the last partial column is kept.
    setContentSize(Size(std::ceil(size.width), std::ceil(size.height)));
    mTextureDirty = true;
}

void Label::renderTexture() {
    // Cleared before rendering, so a failed attempt is not repeated every frame but waits for the
    // next restyle.
    mTextureDirty = false;
    const int width = int(mContentSize.width), height = int(mContentSize.height);
    if (mText.empty() || width <= 0 || height <= 0) {
        setTexture(nullptr);
        setTextureRect(Rect(0, 0, float(width), float(height)));
        return;
    }
    Image image = TextRenderer::getInstance().renderImage(mText, mStyle, width, height);
    ++mRenderCount;
    Texture2D* texture = image.empty() ? nullptr : Texture2D::createWithImage(image);
    setTexture(texture);
    setTextureRect(Rect(0, 0, float(width), float(height)));
}

void Label::visit(Renderer& renderer, const Mat4& parentTransform, bool parentDirty) {
    // A hidden label keeps its stale mark and costs no rendering until it is shown. This has to
    // come before the sprite's visit, which draws with the texture.
    if (mVisible && mTextureDirty) renderTexture();
    Sprite::visit(renderer, parentTransform, parentDirty);
}

}  // namespace engine
