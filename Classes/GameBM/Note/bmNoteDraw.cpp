/*
 * Draws a note as one textured quad and moves its animation on by one step per draw call. While
 * the note is alive its scale drifts back to 1 and nothing is drawn outside the field; once mSlash
 * is set, the same dvdDraw plays the hit animation instead and returns 0 when the colour has
 * faded. Position, angle, scale and colour are plain fields that the notes write between draws.
 */
#include "Classes/GameBM/Note/bmNoteDraw.h"

#include <algorithm>
#include <cmath>

#include "Classes/DDSystem/ddGLHelper.h"
#include "Classes/DDSystem/dvTexture.h"
#include "Classes/Game/ddGame.h"
#include "Classes/GameBM/Stage/PlayAssembly.h"
#include "Classes/GameBM/bmBaseLine.h"
#include "engine/render/GLStateCache.h"

DVDNote::DVDNote(DV_CARD card, DDRC_TEX texture) : DVDraw(card), mTex(texture) {}

void DVDNote::dnSetAlpha(int alpha) {
    mColor = DDColor(mColor.r(), mColor.g(), mColor.b(), std::clamp(alpha, 0, 255));
}

bool DVDNote::dnOutside() const {
    return std::fabs(mPos.x - 160) > gScrW_2 + 64 || std::fabs(mPos.y - 240) > gScrH_2 + 64;
}

void DVDNote::dnDrawQuad(float angle, const float* uv) const {
    DVTexture* texture = ddTex(mTex);
    if (!texture) return;
    const float w = texture->designSize().width * mScale * 0.5f;
    const float h = texture->designSize().height * mScale * 0.5f;
    const float c = std::cos(angle), s = std::sin(angle);
    // The corners turned about the centre in field coordinates (y down), strip order.
    const float corners[4][2] = {{-w, -h}, {-w, h}, {w, -h}, {w, h}};
    float pos[12];
    for (int i = 0; i < 4; ++i) {
        // A positive angle turns the picture clockwise on screen, because y points down: at a
        // quarter turn the upper left corner (-w, -h) lands at (h, -w), the upper right.
        pos[i * 3] = mPos.x + corners[i][0] * c - corners[i][1] * s;
        pos[i * 3 + 1] = mPos.y + corners[i][0] * s + corners[i][1] * c;
        pos[i * 3 + 2] = mPos.z;
    }
    float whole[8];
    // The array lives outside this block because uv still points to it when drawQuad reads it
    // below.
    if (!uv) {
        const float ms = texture->maxS(), mt = texture->maxT();
        const float full[8] = {0, 0, 0, mt, ms, 0, ms, mt};
        std::copy(full, full + 8, whole);
        uv = whole;
    }
    DDGLHelper* gl = DDGLHelper::getInstance();
    gl->drawQuad(texture->name(), pos, uv, mColor);
    gl->unbindTexture();
}

// From full alpha the steps give 224, 193 and so on down to 38, so a hit note is drawn seven
// times; the eighth step leaves 7 and ends it undrawn.
bool DVDNote::dnSlashStep(float grow) {
    mScale += grow;
    dnSetAlpha(mColor.a() - 31);
    if (mColor.a() < 31) return false;
    dnDrawQuad(mAngle);
    return true;
}

int DVDNote::dvdDraw() {
    if (mSlash) return dnSlashStep(0.5f) ? 1 : 0;
    if (dnOutside()) return 1;
    // Closes an eighth of the gap to 1 per draw, so a scale of 0.9 set by a note becomes 0.9125 on
    // the next one.
    mScale += (1.0f - mScale) * 0.125f;
    dnDrawQuad(mAngle);
    return 1;
}

int DVDNoteDash::dvdDraw() {
    if (mSlash) return dnSlashStep(0.375f) ? 1 : 0;
    if (dnOutside()) return 1;
    mScale += (1.0f - mScale) * 0.125f;
    const float line = BMBaseLine::sThis ? BMBaseLine::sThis->blAngle() : 0.0f;
    dnDrawQuad(mAngle + line);
    return 1;
}

// The sheet holds the four arrows in its quarters: up and right above, down and left below.
const float DVDNoteFlick::sTEX[4][8] = {
    {0.0f, 0.0f, 0.0f, 0.5f, 0.5f, 0.0f, 0.5f, 0.5f},
    {0.5f, 0.0f, 0.5f, 0.5f, 1.0f, 0.0f, 1.0f, 0.5f},
    {0.0f, 0.5f, 0.0f, 1.0f, 0.5f, 0.5f, 0.5f, 1.0f},
    {0.5f, 0.5f, 0.5f, 1.0f, 1.0f, 0.5f, 1.0f, 1.0f},
};

DVDNoteFlick::DVDNoteFlick(int direction) : DVDNote(DV_CARD_NOTE_FLICK, TEX_NOTE_FLICK), mDirection(std::clamp(direction, 0, 3)) {
    DVTexture* texture = ddTex(mTex);
    const float ms = texture ? texture->maxS() : 1.0f, mt = texture ? texture->maxT() : 1.0f;
    for (int i = 0; i < 4; ++i) {
        mUV[i * 2] = sTEX[mDirection][i * 2] * ms;
        mUV[i * 2 + 1] = sTEX[mDirection][i * 2 + 1] * mt;
    }
}

int DVDNoteFlick::dvdDraw() {
    // One picture of the sheet is a quarter of it.
    const float sheetScale = 0.5f;
    if (mSlash) {
        // Alpha drops by 10 a draw, so a fully opaque arrow is seen 24 times and slides about
        // three eighths of gScrH.
        const float step = gScrH / 64;
        static const float kDir[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
        mPos.x += kDir[mDirection][0] * step;
        mPos.y += kDir[mDirection][1] * step;
        dnSetAlpha(mColor.a() - 10);
        if (mColor.a() < 11) return 0;
    } else {
        if (dnOutside()) return 1;
        mScale += (1.0f - mScale) * 0.125f;
    }
    // dnDrawQuad sizes the quad by the whole sheet, so the scale is halved for that call alone.
    // Without restoring it, the easing above would start from the halved value on every draw.
    const float scale = mScale;
    mScale *= sheetScale;
    dnDrawQuad(mAngle, mUV);
    mScale = scale;
    return 1;
}
