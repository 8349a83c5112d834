#pragma once
// A GL texture made from an image or raw pixels.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/render/GL.h"

namespace engine {

struct Image;

class Texture2D : public Ref {
  public:
    // Uploads RGBA8 pixels (first row at the top); autoreleased, nullptr when GL refuses.
    static Texture2D* createWithPixels(const uint8_t* rgba, int width, int height);
    static Texture2D* createWithImage(const Image& image);
    ~Texture2D() override;

    GLuint getName() const { return mName; }
    int getPixelsWide() const { return mWidth; }
    int getPixelsHigh() const { return mHeight; }
    Size getContentSize() const { return Size(float(mWidth), float(mHeight)); }
    // Linear or nearest filtering; clamp-to-edge wrapping always.
    void setAntiAliasTexParameters();
    void setAliasTexParameters();

  private:
    Texture2D() = default;
    bool initWithPixels(const uint8_t* rgba, int width, int height);
    GLuint mName = 0;
    int mWidth = 0;
    int mHeight = 0;
};

// Textures keyed by file name; one texture per file while it is cached.
class TextureCache {
  public:
    static TextureCache& getInstance();
    // Loads (or returns the cached) texture of a content file; nullptr when missing or undecodable.
    Texture2D* addImage(const std::string& filename);
    Texture2D* getTextureForKey(const std::string& filename) const;
    // Adds a decoded picture under a key (an address it was fetched from), or returns the texture
    // already cached under it; nullptr when the picture is empty.
    Texture2D* addImage(const Image& image, const std::string& key);
    void removeTextureForKey(const std::string& filename);
    void removeAllTextures();
    std::size_t size() const;

  private:
    TextureCache() = default;
    std::vector<std::pair<std::string, Texture2D*>> mTextures;
};

}  // namespace engine
