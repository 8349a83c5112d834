/*
 * Keeps the frame-buffer colour and clear bits in file variables behind plain accessors, and runs
 * an action that eases the colour. The action starts with both ends at the stored colour, so it
 * changes nothing until mTarget is set, and its daAction writes mCurrent back, replacing a colour
 * stored directly in the meantime.
 */
#include "Classes/DDSystem/ddColor.h"

#include "Classes/DDSystem/ddSystem.h"

namespace {
unsigned sFrameBufferColor = 0;
unsigned sFrameBufferClearBit = 0;

int correctChannel(int a, int b, float t) {
    // The product is truncated toward zero, so the distance shrinks but never overshoots.
    return b + int((1.0f - t) * float(a - b));
}
}  // namespace

DDColor DDColor::correct(DDColor a, DDColor b, float t) {
    return DDColor(correctChannel(a.r(), b.r(), t), correctChannel(a.g(), b.g(), t),
                   correctChannel(a.b(), b.b(), t), correctChannel(a.a(), b.a(), t));
}

unsigned dvFrameBufferColor() {
    return sFrameBufferColor;
}
void dvFrameBufferSetColor(unsigned color) {
    sFrameBufferColor = color;
}
unsigned dvFrameBufferClearBit() {
    return sFrameBufferClearBit;
}
void dvFrameBufferSetClearBit(unsigned bits) {
    sFrameBufferClearBit = bits;
}

DVFBColor* DVFBColor::sThis = nullptr;

DVFBColor::DVFBColor() : DSAction(DA_SYSTEM), mTarget(dvFrameBufferColor()), mCurrent(dvFrameBufferColor()) {
    DD_ABORT_IF(sThis != nullptr, "duplicate");
    sThis = this;
}

DVFBColor::~DVFBColor() {
    DD_ABORT_IF(sThis != this, "disappear");
    sThis = nullptr;
}

int DVFBColor::daAction() {
    // At rate 0.5 a channel at 255 bound for 0 goes 127, 63, 31, 15, 7, 3, 1, 0: truncation makes
    // the last step land exactly.
    if (mCurrent != mTarget) mCurrent = DDColor::correct(mCurrent, mTarget, mRate);
    dvFrameBufferSetColor(mCurrent);
    return 1;
}
