/*
 * Draws one picture over the whole screen as a quad whose matrix and texture coordinates are
 * worked out once, in the constructor, and used unchanged by each draw. The constructor also turns
 * off the frame's colour clear and the destructor turns it back on, so the object's lifetime
 * decides which of the two holds.
 */
#include "Classes/GameBM/BGImage.h"

#include "Classes/DDSystem/ddGLHelper.h"
#include "Classes/DDSystem/ddScreen.h"
#include "Classes/DDSystem/ddSystem.h"
#include "Classes/DDSystem/dvTexture.h"
#include "engine/render/GLStateCache.h"

BGImage* BGImage::sThis = nullptr;

namespace {
// The colour buffer's clear bit (GL_COLOR_BUFFER_BIT), which the frame uses again once the
// background is gone.
constexpr unsigned kColorBufferBit = 0x4000;
const float kUnitQuad[12] = {-0.5f, -0.5f, 0, -0.5f, 0.5f, 0, 0.5f, -0.5f, 0, 0.5f, 0.5f, 0};
}  // namespace

BGImage::BGImage(const std::string& name) : DSAction(DA_BACKGROUND), DVDraw(DV_CARD_BACKGROUND) {
    DD_ABORT_IF(sThis != nullptr, "double BG");
    sThis = this;
    if (!name.empty()) mTexture = DVTexture::newImageFile(name);
    if (mTexture) {
        // Without a texture the name stays 0 and the extents stay 1; dvdDraw still runs and binds
        // name 0.
        mTextureName = mTexture->name();
        mUs = mTexture->maxS();
        mVt = mTexture->maxT();
    }
    // Row-vector form: the scale on the diagonal, the translation in the last row.
    mMatrix[0] = 1.5f * gScrW;
    mMatrix[5] = 1.5f * gScrH;
    mMatrix[10] = 1;
    mMatrix[12] = gScrW / 2;
    mMatrix[13] = gScrH / 2;
    mMatrix[15] = 1;
    // The corners come in kUnitQuad's order. On a 320-wide screen the quad runs from x -80 to 400,
    // and u passes 0 at x 0 and mUs at x 320.
    const float uv[8] = {-0.25f * mUs, -0.25f * mVt, -0.25f * mUs, 1.25f * mVt,
                         1.25f * mUs,  -0.25f * mVt, 1.25f * mUs,  1.25f * mVt};
    for (int i = 0; i < 8; ++i) mUV[i] = uv[i];
    dvFrameBufferSetClearBit(0);
}

BGImage::~BGImage() {
    DD_ABORT_IF(sThis != this, "disappear BG");
    sThis = nullptr;
    if (mTexture) mTexture->release();
    mTexture = nullptr;
    dvFrameBufferSetClearBit(kColorBufferBit);
}

int BGImage::daAction() {
    return 1;
}

int BGImage::dvdDraw() {
    DDGLHelper* gl = DDGLHelper::getInstance();
    engine::GLStateCache::bindTexture2D(mTextureName);
    gl->setPos(kUnitQuad);
    gl->setUV(mUV);
    gl->setColor(mColor);
    gl->pushMatrix();
    gl->multMatrixf(mMatrix);
    gl->setWVP(engine::Mat4());
    gl->drawStrip();
    gl->popMatrix();
    gl->unbindTexture();
    return 1;
}

void BGImage::bgTap(EVAL) {}
