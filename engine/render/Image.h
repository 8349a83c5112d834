#pragma once
// Decoded pictures in RGBA8 and PNG reading and writing.
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct Image {
    int width = 0;
    int height = 0;
    // Row-major RGBA8, first row at the top.
    std::vector<uint8_t> pixels;

    bool empty() const { return width <= 0 || height <= 0; }
    uint32_t pixelRGBA(int x, int y) const;  // 0xRRGGBBAA

    // Decodes a PNG from memory or a content file; false (and an empty image) on any error.
    bool loadPNG(const std::vector<uint8_t>& data);
    bool loadFile(const std::string& path);
    // Encodes as PNG.
    std::vector<uint8_t> encodePNG() const;
    bool savePNG(const std::string& fullPath) const;
};

}  // namespace engine
