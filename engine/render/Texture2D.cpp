/*
 * Uploads RGBA8 pixels into GL textures and keeps named ones for reuse. Both creators end in
 * initWithPixels, which checks the size, uploads and sets wrapping and filtering. Binding and
 * deleting go through GLStateCache, so its record of the bound texture stays true and held-back
 * draws go out first. The cache looks a name up before it decodes or uploads, and holds one
 * reference per entry until that entry is removed.
 */
#include "engine/render/Texture2D.h"

#include <algorithm>

#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/render/GLStateCache.h"
#include "engine/render/Image.h"

namespace engine {

Texture2D* Texture2D::createWithPixels(const uint8_t* rgba, int width, int height) {
    auto* texture = new Texture2D();
    return autoreleasedOrNull(texture, texture->initWithPixels(rgba, width, height));
}

Texture2D* Texture2D::createWithImage(const Image& image) {
    // The upload reads width * height * 4 bytes: a 2 x 2 image needs 16.
    if (image.empty() || image.pixels.size() < size_t(image.width) * image.height * 4) {
        log("Texture2D: empty image");
        return nullptr;
    }
    return createWithPixels(image.pixels.data(), image.width, image.height);
}

bool Texture2D::initWithPixels(const uint8_t* rgba, int width, int height) {
    if (!rgba || width <= 0 || height <= 0) {
        log("Texture2D: invalid pixels %dx%d", width, height);
        return false;
    }
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    if (width > maxSize || height > maxSize) {
        log("Texture2D: %dx%d exceeds the largest texture size %d", width, height, int(maxSize));
        return false;
    }
    glGenTextures(1, &mName);
    if (!mName) {
        log("Texture2D: glGenTextures failed");
        return false;
    }
    // Earlier errors must not be taken for this upload's.
    while (glGetError() != GL_NO_ERROR) {
    }
    GLStateCache::bindTexture2D(mName);
    // Rows are tightly packed. With an alignment of 8 left by other GL code, a 3-pixel row of 12
    // bytes would be read as 16.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    if (GLenum error = glGetError(); error != GL_NO_ERROR) {
        log("Texture2D: upload of %dx%d failed (0x%x)", width, height, error);
        GLStateCache::deleteTexture(mName);
        // Back to 0, which deleteTexture ignores, so the destructor does not delete the name
        // again.
        mName = 0;
        return false;
    }
    mWidth = width;
    mHeight = height;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // GL's default minifying filter needs mipmaps, and only level 0 is uploaded; without this the
    // texture would be incomplete.
    setAntiAliasTexParameters();
    return true;
}

// Needs the texture's context current. Deletion also clears a cached binding, so a new texture
// given the same name by GL is really bound.
Texture2D::~Texture2D() {
    GLStateCache::deleteTexture(mName);
}

void Texture2D::setAntiAliasTexParameters() {
    GLStateCache::bindTexture2D(mName);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
}

// The filter belongs to the texture, not to a draw, so it applies to every user of a shared one
// until it is set again.
void Texture2D::setAliasTexParameters() {
    GLStateCache::bindTexture2D(mName);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

TextureCache& TextureCache::getInstance() {
    // Never destroyed: a GL context torn down during program exit still empties it, whatever
    // order the exit runs static destructors in.
    static TextureCache* instance = new TextureCache;
    return *instance;
}

// The exact string is the key, so two spellings of one path load two textures. A failure is not
// remembered: the next call tries again.
Texture2D* TextureCache::addImage(const std::string& filename) {
    if (Texture2D* cached = getTextureForKey(filename)) return cached;
    Image image;
    if (!image.loadFile(filename)) {
        log("TextureCache: cannot load %s", filename.c_str());
        return nullptr;
    }
    Texture2D* texture = Texture2D::createWithImage(image);
    if (!texture) return nullptr;
    // The cache holds one reference; users retain what they hold on to.
    texture->retain();
    mTextures.emplace_back(filename, texture);
    return texture;
}

// An existing key wins and the image passed in is ignored; remove the key first to replace its
// picture.
Texture2D* TextureCache::addImage(const Image& image, const std::string& key) {
    if (Texture2D* cached = getTextureForKey(key)) return cached;
    if (image.empty()) return nullptr;
    Texture2D* texture = Texture2D::createWithImage(image);
    if (!texture) return nullptr;
    texture->retain();
    mTextures.emplace_back(key, texture);
    return texture;
}

Texture2D* TextureCache::getTextureForKey(const std::string& filename) const {
    for (const auto& [name, texture] : mTextures) {
        if (name == filename) return texture;
    }
    return nullptr;
}

void TextureCache::removeTextureForKey(const std::string& filename) {
    auto it = std::find_if(mTextures.begin(), mTextures.end(),
                           [&](const auto& entry) { return entry.first == filename; });
    if (it == mTextures.end()) return;
    Texture2D* texture = it->second;
    // Erased before the release, so a destructor run by it finds no entry for this texture. Users
    // who retained the texture keep it alive.
    mTextures.erase(it);
    texture->release();
}

void TextureCache::removeAllTextures() {
    // Swapped out first: a texture's destructor must not see a half-cleared cache.
    std::vector<std::pair<std::string, Texture2D*>> textures;
    textures.swap(mTextures);
    for (auto& entry : textures) entry.second->release();
}

std::size_t TextureCache::size() const {
    return mTextures.size();
}

}  // namespace engine
