#pragma once
// Textures of the play screen: pictures from image files, raw pixels and rendered text, with the
// size they show at in field units and the quad drawing the play objects use.
#include <string>

#include "Classes/DDSystem/ddColor.h"
#include "Classes/DDSystem/dvVision.h"
#include "engine/core/Math.h"
#include "engine/render/GL.h"

namespace engine {
class Texture2D;
}

enum class PixelFormat { RGBA8888, RGB888, RGB565, RGBA4444, RGB5A1, A8, I8, AI88 };

// Pixels per field unit of the pictures: they are made for a 1080-pixel-wide screen showing 320
// field units, or 540 pixels on low-resolution devices (a frame narrower than 1080 pixels).
float dvTextureImageScale();

class DVTexture : public DDObject {
  public:
    // A picture from the engine's texture cache; none when the file is missing or unreadable.
    static DVTexture* newImageFile(const std::string& path, bool = true, bool = true);
    static DVTexture* newImageFile(const std::string& name, const std::string& dir);
    // Text rendered into a power-of-two RGBA texture showing the area (pixels) at the retina scale.
    static DVTexture* newString(const std::string& text, int alignment, const std::string& fontName,
                                float size, engine::Size area);
    static DVTexture* newStringAutoSize(const std::string& text, int alignment, const std::string& fontName,
                                        float size);
    static DVTexture* newStringAutoSizeWidthClamp(const std::string& text, int alignment,
                                                  const std::string& fontName, float size, float maxWidth);

    // A GL texture from raw pixels (w x h) of which the content area is used.
    DVTexture(const void* pixels, PixelFormat format, int w, int h, engine::Size content, float scale);
    virtual ~DVTexture();
    DVTexture(const DVTexture&) = delete;
    DVTexture& operator=(const DVTexture&) = delete;

    // The intrusive count: a new texture holds one reference; the release that reaches 0 deletes it.
    void retain() { ++mRefCount; }
    void release();
    int referenceCount() const { return mRefCount; }

    void setColor(DDColor color) { mColor = color; }
    DDColor color() const { return mColor; }

    // Centred on (x, y): at design size, design size x s, or w x h.
    void drawAtPoint(float x, float y) const;
    void drawAtPoint(float x, float y, float s) const;
    void drawAtPoint(float x, float y, float w, float h) const;
    // Top-left corner at (x, y).
    void draw(float x, float y) const;
    void draw(float x, float y, float w, float h) const;
    void drawInRect(const engine::Rect& rect) const;
    // A sub-rectangle of the picture given in fractions of it.
    void draw(float x, float y, float w, float h, float u, float v, float uw, float vh) const;
    void drawInRect(const engine::Rect& rect, float u, float v, float uw, float vh) const;

    GLuint name() const { return mName; }
    PixelFormat pixelFormat() const { return mFormat; }
    float scale() const { return mScale; }
    const engine::Size& contentSize() const { return mContentSize; }
    // Pixel size / scale, in field units.
    const engine::Size& designSize() const { return mDesignSize; }
    int pixelsWide() const { return mPixelsWide; }
    int pixelsHigh() const { return mPixelsHigh; }
    float maxS() const { return mMaxS; }
    float maxT() const { return mMaxT; }
    const float* quadUV() const { return mUV; }
    bool fromFile() const { return mFromFile; }

  private:
    explicit DVTexture(engine::Texture2D* texture);
    // One strip with the given corners and texture coordinates.
    void drawQuad(float left, float top, float right, float bottom, float s0, float t0, float s1,
                  float t1) const;

    int mRefCount = 1;
    engine::Texture2D* mTexture = nullptr;
    DDColor mColor{0xFFFFFFFFu};
    GLuint mName = 0;
    PixelFormat mFormat = PixelFormat::RGBA8888;
    float mScale = 1;
    engine::Size mContentSize;
    engine::Size mDesignSize;
    unsigned short mPixelsWide = 0, mPixelsHigh = 0;
    float mMaxS = 1, mMaxT = 1;
    float mUV[8] = {0, 0, 0, 1, 1, 0, 1, 1};
    bool mFromFile = false;
};
