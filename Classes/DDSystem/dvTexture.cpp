/*
 * Wraps a GL texture together with its size in design units and draws it as a quad. Picture files
 * come from the engine's texture cache and are shared by reference, while text is rasterised into
 * a pixel buffer and uploaded under a GL name this class owns; the destructor tells the two apart
 * by mTexture. Content pixels divided by the scale give the design size, and the draw calls all
 * end in drawQuad, where positions are in design units and texture coordinates in fractions of the
 * whole texture.
 */
#include "Classes/DDSystem/dvTexture.h"

#include <cmath>
#include <vector>

#include "Classes/DDSystem/FontTexture.h"
#include "Classes/DDSystem/ddGLHelper.h"
#include "Classes/DDSystem/ddSystem.h"
#include "Classes/DDSystem/ddUtility.h"
#include "Classes/platform/SystemInfo.h"
#include "engine/core/Log.h"
#include "engine/render/GLStateCache.h"
#include "engine/render/Texture2D.h"

namespace {
// The smallest power of two not below v: 100 gives 128, 128 stays 128, and 0 gives 1. Beyond 2^30
// the doubling would overflow.
int powerOfTwoAtLeast(float v) {
    int p = 1;
    while (float(p) < v) p <<= 1;
    return p;
}
}  // namespace

// Picture pixels per design unit: 270 pixels at 3.375 and 135 at 1.6875 both come out 80 units
// wide.
float dvTextureImageScale() {
    // The pictures of the low-resolution root are drawn at half the size of the others.
    return SystemInfo::IsLowReso() ? 1.6875f : 3.375f;
}

// Returns null when the cache yields no texture, so callers must check. The two flags have no
// effect.
DVTexture* DVTexture::newImageFile(const std::string& path, bool, bool) {
    engine::log("DVTexture::newImageFile::%s", path.c_str());
    engine::Texture2D* texture = engine::TextureCache::getInstance().addImage(path);
    if (!texture) return nullptr;
    return new DVTexture(texture);
}

DVTexture* DVTexture::newImageFile(const std::string& name, const std::string& dir) {
    return newImageFile(dir + "/" + name, true, true);
}

DVTexture::DVTexture(engine::Texture2D* texture) : mTexture(texture), mFromFile(true) {
    // Paired with the release in the destructor. mName is only borrowed from this texture and must
    // not be deleted here.
    mTexture->retain();
    mTexture->setAntiAliasTexParameters();
    mName = texture->getName();
    mScale = dvTextureImageScale();
    mContentSize = texture->getContentSize();
    mDesignSize = engine::Size(mContentSize.width / mScale, mContentSize.height / mScale);
    mPixelsWide = (unsigned short)texture->getPixelsWide();
    mPixelsHigh = (unsigned short)texture->getPixelsHigh();
}

// w and h are the whole texture in pixels, content the used part from its first corner, and scale
// the pixels per design unit.
DVTexture::DVTexture(const void* pixels, PixelFormat format, int w, int h, engine::Size content, float scale)
    : mFormat(format), mScale(scale), mContentSize(content) {
    GLenum glFormat = GL_RGBA, glType = GL_UNSIGNED_BYTE;
    int alignment = 4;
    switch (format) {
        case PixelFormat::RGBA8888:
            break;
        case PixelFormat::RGB565:
            glFormat = GL_RGB;
            glType = GL_UNSIGNED_SHORT_5_6_5;
            alignment = 2;
            break;
        case PixelFormat::A8:
            glFormat = GL_ALPHA;
            alignment = 1;
            break;
        default:
            DD_ABORT_IF(true, "Texture format is not supported!!");
    }
    // Tightly packed rows must not be read as padded to 4 bytes: an A8 row 2 pixels wide is 2
    // bytes long. The setting is global, so it goes back to the GL default of 4 after the upload.
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    glGenTextures(1, &mName);
    engine::GLStateCache::bindTexture2D(mName);
    // Only level 0 is uploaded, and the default minifying filter needs mipmaps, without which the
    // texture would be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, glFormat, w, h, 0, glFormat, glType, pixels);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    mPixelsWide = (unsigned short)w;
    mPixelsHigh = (unsigned short)h;
    mDesignSize = engine::Size(content.width / scale, content.height / scale);
    // The used share of the texture: content of 100 x 30 in 128 x 32 gives 0.78125 and 0.9375,
    // which keeps the padding out of the quad.
    mMaxS = content.width / float(w);
    mMaxT = content.height / float(h);
    const float uv[8] = {0, 0, 0, mMaxT, mMaxS, 0, mMaxS, mMaxT};
    for (int i = 0; i < 8; ++i) mUV[i] = uv[i];
}

DVTexture::~DVTexture() {
    if (mTexture) {
        mTexture->release();
    } else if (mName) {
        engine::GLStateCache::deleteTexture(mName);
    }
}

// May delete the object, so the caller must not use the pointer afterwards.
void DVTexture::release() {
    if (--mRefCount <= 0) delete this;
}

// Size and area are in pixels here, already multiplied by ddRetinaScale, which the constructor
// divides out again. A missing font is only logged: the result is still a texture, and pixels left
// unwritten stay transparent.
DVTexture* DVTexture::newString(const std::string& text, int alignment, const std::string& fontName,
                                float size, engine::Size area) {
    engine::log("DVTexture::newString");
    const int w = powerOfTwoAtLeast(area.width), h = powerOfTwoAtLeast(area.height);
    std::vector<unsigned char> pixels(size_t(w) * size_t(h) * 4);
    if (!FontTexture::makeTexture(text, alignment, fontName, size, area, w, h, pixels.data()))
        engine::log("DVTexture::newString: no font %s", fontName.c_str());
    return new DVTexture(pixels.data(), PixelFormat::RGBA8888, w, h, area, ddRetinaScale());
}

// Takes the size in design units. At a retina scale of 2, size 12 is measured at 24 pixels, and an
// area of 100 x 30 pixels becomes a 50 x 15 unit texture.
DVTexture* DVTexture::newStringAutoSize(const std::string& text, int alignment, const std::string& fontName,
                                        float size) {
    size *= ddRetinaScale();
    const engine::Size area = FontTexture::getSizeWithFont(text, fontName, size);
    engine::log("newStringAutoSize wid = %f, hei = %f", area.width, area.height);
    return newString(text, alignment, fontName, size, area);
}

// Shrinks text that is too wide and never enlarges it. At a retina scale of 2, maxWidth 100 allows
// 200 pixels; text 250 wide at size 40 is set at 32 and measured again, as glyph widths need not
// shrink in exact proportion. Empty text is handled as one space.
DVTexture* DVTexture::newStringAutoSizeWidthClamp(const std::string& text, int alignment,
                                                  const std::string& fontName, float size, float maxWidth) {
    const std::string shown = text.empty() ? std::string(" ") : text;
    size *= ddRetinaScale();
    maxWidth *= ddRetinaScale();
    engine::Size area = FontTexture::getSizeWithFont(shown, fontName, size);
    if (area.width > maxWidth) {
        size = size * maxWidth / area.width;
        area = FontTexture::getSizeWithFont(shown, fontName, size);
    }
    return newString(shown, alignment, fontName, size, area);
}

void DVTexture::drawQuad(float left, float top, float right, float bottom, float s0, float t0, float s1,
                         float t1) const {
    DDGLHelper* gl = DDGLHelper::getInstance();
    // Corners run top left, bottom left, top right, bottom right; the texture coordinates must
    // keep the same order.
    const float pos[12] = {left, top, 0, left, bottom, 0, right, top, 0, right, bottom, 0};
    const float uv[8] = {s0, t0, s0, t1, s1, t0, s1, t1};
    gl->drawQuad(mName, pos, uv, mColor);
    gl->unbindTexture();
}

void DVTexture::drawAtPoint(float x, float y) const {
    drawAtPoint(x, y, mDesignSize.width, mDesignSize.height);
}

void DVTexture::drawAtPoint(float x, float y, float s) const {
    drawAtPoint(x, y, mDesignSize.width * s, mDesignSize.height * s);
}

// Centres the quad on the point, where draw takes its top-left corner: 80 x 40 at (160, 240)
// covers x 120 to 200 and y 220 to 260.
void DVTexture::drawAtPoint(float x, float y, float w, float h) const {
    drawQuad(x - w * 0.5f, y - h * 0.5f, x + w * 0.5f, y + h * 0.5f, 0, 0, mMaxS, mMaxT);
}

void DVTexture::draw(float x, float y) const {
    draw(x, y, mDesignSize.width, mDesignSize.height);
}

void DVTexture::draw(float x, float y, float w, float h) const {
    drawQuad(x, y, x + w, y + h, 0, 0, mMaxS, mMaxT);
}

void DVTexture::drawInRect(const engine::Rect& r) const {
    draw(r.origin.x, r.origin.y, r.size.width, r.size.height);
}

// u, v, uw and vh are fractions of the content, not of the padded texture: with mMaxS 0.78125, u
// 0.5 and uw 0.5 sample from 0.390625 to 0.78125.
void DVTexture::draw(float x, float y, float w, float h, float u, float v, float uw, float vh) const {
    drawQuad(x, y, x + w, y + h, u * mMaxS, v * mMaxT, (u + uw) * mMaxS, (v + vh) * mMaxT);
}

void DVTexture::drawInRect(const engine::Rect& r, float u, float v, float uw, float vh) const {
    draw(r.origin.x, r.origin.y, r.size.width, r.size.height, u, v, uw, vh);
}
