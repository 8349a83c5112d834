/*
 * Copies an android.graphics.Bitmap into a FontBitmap: the information record is checked first,
 * then the pixels are locked, copied and unlocked, and a failed check or lock returns an empty
 * picture.
 */
#include "Classes/platform/android/AndroidBitmap.h"

#include <cstring>

namespace qmjni {

FontBitmap readBitmap(JNIEnv* env, jobject bitmap) {
    FontBitmap picture;
    QmBitmapInfo info{};
    if (AndroidBitmap_getInfo(env, bitmap, &info) != kBitmapResultOk) return picture;
    // A text picture is small; a size past this is a broken answer, not a picture.
    constexpr std::uint32_t kMaxSide = 8192;
    if (info.format != kBitmapFormatRgba8888 || info.width == 0 || info.height == 0 || info.width > kMaxSide ||
        info.height > kMaxSide || info.stride < info.width * 4)
        return picture;
    void* pixels = nullptr;
    if (AndroidBitmap_lockPixels(env, bitmap, &pixels) != kBitmapResultOk || !pixels) return picture;
    const std::size_t row = std::size_t(info.width) * 4;
    picture.rgba.resize(row * info.height);
    const auto* from = static_cast<const std::uint8_t*>(pixels);
    // Rows are copied one by one because stride may exceed width * 4: with width 3 and stride 16,
    // 12 bytes are taken and 4 skipped.
    for (std::uint32_t y = 0; y < info.height; ++y) std::memcpy(&picture.rgba[y * row], from + y * info.stride, row);
    AndroidBitmap_unlockPixels(env, bitmap);
    picture.width = int(info.width);
    picture.height = int(info.height);
    return picture;
}

}  // namespace qmjni
