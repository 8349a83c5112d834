#pragma once
// Colours of the game core and the frame-buffer colour that eases towards a target.
#include <cstdint>

#include "Classes/DDSystem/dsAction.h"

// Four 8-bit channels in one 32-bit value: red in the most significant byte, alpha in the least.
struct DDColor {
    uint32_t mValue = 0;

    DDColor() = default;
    constexpr DDColor(uint32_t rgba) : mValue(rgba) {}
    constexpr DDColor(int r, int g, int b, int a)
        : mValue((uint32_t(r & 0xFF) << 24) | (uint32_t(g & 0xFF) << 16) | (uint32_t(b & 0xFF) << 8) |
                 uint32_t(a & 0xFF)) {}

    constexpr int r() const { return int(mValue >> 24); }
    constexpr int g() const { return int((mValue >> 16) & 0xFF); }
    constexpr int b() const { return int((mValue >> 8) & 0xFF); }
    constexpr int a() const { return int(mValue & 0xFF); }
    constexpr operator uint32_t() const { return mValue; }

    // Per channel b + trunc((1 - t) * (a - b)): moves b towards a by the fraction 1 - t.
    static DDColor correct(DDColor a, DDColor b, float t);
};

// The colour the frame buffer is cleared with, and the clear bits (0 or the colour-buffer bit).
unsigned dvFrameBufferColor();
void dvFrameBufferSetColor(unsigned color);
unsigned dvFrameBufferClearBit();
void dvFrameBufferSetClearBit(unsigned bits);

// Eases the frame-buffer colour towards mTarget, halving each channel's distance every frame.
class DVFBColor : public DSAction {
public:
    DVFBColor();
    ~DVFBColor() override;
    int daAction() override;

    DDColor mTarget;
    DDColor mCurrent;
    float mRate = 0.5f;

    static DVFBColor* sThis;
};
