/*
 * Converts between PNG data and tightly packed RGBA8 pixels through libpng's simplified API. File
 * loading reads the bytes and passes them to the memory decoder; saving encodes in memory before
 * writing. A load empties the image first and stores size and pixels only after decoding has
 * finished, so a failure leaves no trace of the previous picture.
 */
#include "engine/render/Image.h"

#include <png.h>

#include <cstring>

#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"

namespace engine {

namespace {
// Larger pictures than this are refused before any allocation (a hostile header could ask for GBs).
constexpr png_uint_32 kMaxSide = 16384;
}  // namespace

// Outside the picture the result is 0, the same as a transparent black pixel. With width 10, pixel
// (3, 2) starts at byte (2 * 10 + 3) * 4 = 92; bytes 11 22 33 44 (hex) there give 0x11223344.
uint32_t Image::pixelRGBA(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    const uint8_t* p = pixels.data() + (size_t(y) * width + x) * 4;
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

bool Image::loadPNG(const std::vector<uint8_t>& data) {
    width = height = 0;
    pixels.clear();
    // The simplified libpng API reports every decoding error through its return value.
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (data.empty() || !png_image_begin_read_from_memory(&png, data.data(), data.size())) {
        log("Image: not a PNG: %s", data.empty() ? "no data" : png.message);
        png_image_free(&png);
        return false;
    }
    if (png.width == 0 || png.height == 0 || png.width > kMaxSide || png.height > kMaxSide) {
        log("Image: PNG size %ux%u refused", unsigned(png.width), unsigned(png.height));
        png_image_free(&png);
        return false;
    }
    png.format = PNG_FORMAT_RGBA;
    // PNG_IMAGE_SIZE depends on the format set above: 4 bytes a pixel, so at most 1 GiB at 16384 x
    // 16384.
    std::vector<uint8_t> decoded(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, decoded.data(), 0, nullptr)) {
        log("Image: broken PNG: %s", png.message);
        png_image_free(&png);
        return false;
    }
    width = int(png.width);
    height = int(png.height);
    pixels = std::move(decoded);
    return true;
}

bool Image::loadFile(const std::string& path) {
    std::vector<unsigned char> data;
    if (!FileUtils::getInstance().getDataFromFile(path, data)) {
        width = height = 0;
        pixels.clear();
        log("Image: cannot read %s", path.c_str());
        return false;
    }
    if (!loadPNG(data)) {
        log("Image: cannot decode %s", path.c_str());
        return false;
    }
    return true;
}

std::vector<uint8_t> Image::encodePNG() const {
    // libpng reads width * height * 4 bytes, so a shorter pixel buffer is refused.
    if (empty() || pixels.size() < size_t(width) * height * 4) return {};
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = png_uint_32(width);
    png.height = png_uint_32(height);
    png.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With a null buffer libpng only works out the size; the second call writes the bytes.
    if (!png_image_write_to_memory(&png, nullptr, &size, 0, pixels.data(), 0, nullptr)) {
        log("Image: PNG encoding failed: %s", png.message);
        return {};
    }
    std::vector<uint8_t> out(size);
    if (!png_image_write_to_memory(&png, out.data(), &size, 0, pixels.data(), 0, nullptr)) {
        log("Image: PNG encoding failed: %s", png.message);
        return {};
    }
    out.resize(size);
    return out;
}

bool Image::savePNG(const std::string& fullPath) const {
    std::vector<uint8_t> data = encodePNG();
    if (data.empty()) return false;
    return FileUtils::getInstance().writeStringToFile(std::string(data.begin(), data.end()), fullPath);
}

}  // namespace engine
