/*
 * Draws short texts from sheets of equal character cells. The constructor works out the cell size
 * once, gPringEntry copies each text into a fixed queue, and dvdDraw turns the queue into one quad
 * per visible character and empties it. Since the text is copied, the caller's buffer need not
 * live until the draw. One font object may exist per table entry, and sThis finds it.
 */
#include "Classes/DDSystem/ddFont.h"

#include <cstring>

#include "Classes/DDSystem/ddGLHelper.h"
#include "Classes/DDSystem/ddResourceCommon.h"
#include "Classes/DDSystem/ddSystem.h"
#include "Classes/DDSystem/dvTexture.h"
#include "engine/render/GLStateCache.h"

// Indexed by FONTS. Both ends of the character range are included, so '0' to ';' is twelve cells:
// the digits, the colon and the semicolon.
const DDFont::Info DDFont::sInfo[FONTS_MAX] = {
    {'0', '9', 5, 0, 0.65f, DV_CARD_DIGITS, DDRC_TEX_SCORE_DIGITS},
    {'0', '9', 5, 0, 0.75f, DV_CARD_COMBO, DDRC_TEX_COMBO_DIGITS},
    {'0', '9', 5, 0, 0.75f, DV_CARD_COMBO, DDRC_TEX_COMBO_DIGITS_FEVER1},
    {'0', '9', 5, 0, 0.75f, DV_CARD_COMBO, DDRC_TEX_COMBO_DIGITS_FEVER2},
    {'0', '9', 5, 0, 0.75f, DV_CARD_COMBO, DDRC_TEX_COMBO_DIGITS_FEVER3},
    {'0', ';', 5, 0, 1.0f, DV_CARD_DIGITS, DDRC_TEX_TIME_TEXT},
    {'0', '9', 5, 0, 1.0f, DV_CARD_DIGITS, 83},
    {'0', '9', 10, 0, 1.0f, DV_CARD_DIGITS, DDRC_TEX_DIGIT_STRING},
};

DDFont* DDFont::sThis[FONTS_MAX] = {};

namespace {
const DDFont::Info& infoOf(FONTS font) {
    DD_ABORT_IF(font < 0 || font >= FONTS_MAX, "FONTS %d", font);
    return DDFont::sInfo[font];
}
}  // namespace

// infoOf checks the range inside the base initialiser, before font indexes sThis or sInfo in the
// body.
DDFont::DDFont(FONTS font) : DSAction(DA_SYSTEM), DVDraw(infoOf(font).card), mFont(font) {
    DD_ABORT_IF(sThis[font] != nullptr, "double");
    sThis[font] = this;
    const Info& info = sInfo[font];
    mTexture = ddTex(info.texture);
    // Without a texture the font stays registered and still accepts prints, with cell sizes of 0
    // and an aspect of 1.
    if (!mTexture) return;
    mTexture->retain();
    // Rounds up: twelve characters in 5 columns give 11 / 5 + 1 = 3 rows, ten give 9 / 5 + 1 = 2.
    const int rows = int((info.last - info.first - 1) / info.columns) + 1;
    const float w = mTexture->designSize().width, h = mTexture->designSize().height;
    mInvDesignW = w > 0 ? 1 / w : 0;
    mInvDesignH = h > 0 ? 1 / h : 0;
    mCellW = w / info.columns;
    // rowOffset is in pixels, so it is divided by the scale here and by the pixel height for
    // mCellT.
    mCellH = (h - info.rowOffset / mTexture->scale()) / rows;
    mCellS = mTexture->maxS() / info.columns;
    mCellT = (mTexture->maxT() - info.rowOffset / mTexture->pixelsHigh()) / rows;
    mAspect = mCellH > 0 ? mCellW / mCellH : 1;
}

DDFont::~DDFont() {
    if (mTexture) mTexture->release();
    if (sThis[mFont] == this) sThis[mFont] = nullptr;
}

void DDFont::gPringEntry(float x, float y, float size, DDColor color, const char* text) {
    DD_ABORT_IF(mCount >= kPrintMax, "font prints over %d", kPrintMax);
    const size_t length = std::strlen(text);
    // 127 characters and the terminator exactly fill FontPrint::text.
    DD_ABORT_IF(length > size_t(kTextMax), "font length over %s", text);
    FontPrint& p = mPrints[mCount++];
    p.x = x;
    p.y = y;
    p.size = size;
    p.color = color;
    std::memcpy(p.text, text, length + 1);
}

int DDFont::dvdDraw() {
    if (mCount == 0) return 1;
    if (mTexture) {
        DDGLHelper* gl = DDGLHelper::getInstance();
        engine::GLStateCache::setBlending(true);
        engine::GLStateCache::blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        engine::GLStateCache::bindTexture2D(mTexture->name());
        gl->setColor(DDColor(0xFFFFFFFFu));
        for (int i = 0; i < mCount; ++i) print(mPrints[i]);
        gl->setColor(DDColor(0xFFFFFFFFu));
        gl->unbindTexture();
    }
    // Emptied even without a texture, or the prints of later frames would pile up to the kPrintMax
    // abort.
    mCount = 0;
    return 1;
}

void DDFont::print(const FontPrint& p) const {
    const Info& info = sInfo[mFont];
    DDGLHelper* gl = DDGLHelper::getInstance();
    const float w = p.size * mAspect;
    float cx = p.x + w * 0.5f;
    const float cy = p.y + p.size * 0.5f;
    const engine::Color4F color(p.color.r() / 255.0f, p.color.g() / 255.0f, p.color.b() / 255.0f,
                                p.color.a() / 255.0f);
    float uv[8];
    // cx is the centre of a character, and the for step moves it even past a space. With w 20 and
    // advance 0.65 the centres lie 13 apart, so neighbouring cells overlap.
    for (const char* c = p.text; *c; ++c, cx += w * info.advance) {
        const char ch = *c;
        if (ch == ' ') continue;
        if (ch < info.first || ch > info.last) {
            DD_BREAK_IF(true, "Font %d Error 0x%x in %s", mFont,
                      unsigned((unsigned char)ch), p.text);
            continue;
        }
        // In a sheet of 5 columns, '7' is cell 7: column 2, row 1.
        const int i = ch - info.first;
        const int column = i % info.columns, row = i / info.columns;
        const float s0 = column * mCellS, s1 = s0 + mCellS;
        const float t0 = row * mCellT, t1 = t0 + mCellT;
        uv[0] = s0, uv[1] = t0, uv[2] = s0, uv[3] = t1, uv[4] = s1, uv[5] = t0, uv[6] = s1, uv[7] = t1;
        const engine::Mat4 world = engine::Mat4::translation(cx, cy, 0) * engine::Mat4::scaling(w, p.size, 1);
        gl->drawQuad(mTexture->name(), world, uv, color);
    }
}
