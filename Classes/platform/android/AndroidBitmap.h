#pragma once
// Reading an android.graphics.Bitmap's pixels. The three functions are the phone's bitmap library
// (libjnigraphics), declared here with the layout of its information record; a build without it
// (the desktop test) supplies its own.
#include <jni.h>

#include <cstdint>

#include "Classes/platform/android/JniBridges.h"

extern "C" {
struct QmBitmapInfo {
    std::uint32_t width;
    std::uint32_t height;
    std::uint32_t stride;  // bytes a row
    std::int32_t format;
    std::uint32_t flags;
};
int AndroidBitmap_getInfo(JNIEnv* env, jobject bitmap, QmBitmapInfo* info);
int AndroidBitmap_lockPixels(JNIEnv* env, jobject bitmap, void** pixels);
int AndroidBitmap_unlockPixels(JNIEnv* env, jobject bitmap);
}

namespace qmjni {
// The library's code for 4-byte RGBA pixels, and its success result.
constexpr std::int32_t kBitmapFormatRgba8888 = 1;
constexpr int kBitmapResultOk = 0;

// The bitmap's pixels as packed RGBA; empty for another format, a failed lock or an odd size.
FontBitmap readBitmap(JNIEnv* env, jobject bitmap);
}  // namespace qmjni
