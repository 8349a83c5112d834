/*
 * Builds an in-play menu from a list of records and runs its opening, touch handling and closing.
 * The view creates one MNItem per record, and each item creates and owns its board, with any touch
 * region, and its content picture. The item's daAction moves a phase from 0 to 1 while opening and
 * from 1 to 2 while closing; mniUpdate turns it into size, position and colour, which the
 * drawables read back from the item when they draw. Once the items are gone, or a step limit is
 * reached, the closing view calls onClose and ends.
 */
#include "Classes/Game/Menu/menuView.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Classes/DDSystem/ddGLHelper.h"
#include "Classes/DDSystem/ddResourceCommon.h"
#include "Classes/DDSystem/ddSystem.h"
#include "Classes/DDSystem/diTouch.h"
#include "Classes/DDSystem/dvTexture.h"
#include "engine/render/GLStateCache.h"
#include "engine/render/Renderer.h"

MNView* MNView::sThis = nullptr;

namespace {
const char* const kFont = "fonts/font.ttf";
constexpr DV_CARD kCardRecord = DV_CARD_MENU_RECORD, kCardTable = DV_CARD_MENU_TABLE, kCardCover = DV_CARD_MENU_COVER,
                  kCardBoard = DV_CARD_MENU_BOARD, kCardContent = DV_CARD_MENU_CONTENT;

DDColor withAlpha(DDColor c, int a) {
    return DDColor(c.r(), c.g(), c.b(), std::clamp(a, 0, 255));
}

// A negative slot means no region and gives an empty mask that matches no touch; slot 3 gives 8.
u32 regionBit(int slot) {
    return slot >= 0 ? (u32(1) << slot) : 0;
}

// The rectangle region of kinds 3, 5, 6 and 7 reaches the half height beyond each side.
int makeRectRegion(const MNItem& item) {
    // mW and mH are half sizes, so a 200 by 40 item centred at (160, 100) gets a region from (40,
    // 80) that is 240 by 40. Only the slot number is handed back, and the board uses it later to
    // remove the region.
    const float w = item.mW, h = item.mH;
    return (new DTRegionRect(item.mTx - (w + h), item.mTy - h, 2 * (w + h), 2 * h))->dtrSlot();
}

// The vertices are relative to the item's centre; its matrix adds the position and the touch zoom.
// Texture, texture coordinates and blending must already be set by the board. The strip goes
// straight to GL, so the draw call is counted by hand.
void drawStripUnderItem(const MNItem& item, const float* vertices, int count, DDColor color) {
    DDGLHelper* gl = DDGLHelper::getInstance();
    gl->pushMatrix();
    gl->multMatrixf(item.mMatrix);
    gl->setWVP(engine::Mat4());
    gl->setColor(color);
    gl->setPos2d(vertices);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, count);
    engine::Renderer::getInstance().countDrawCall();
    gl->popMatrix();
}
}  // namespace

// ---------------------------------------------------------------------------------------------- view

MNView::MNView(MNdata* list) : DSAction(DA_SYSTEM) {
    // The old view must go before sThis is set, because its destructor aborts unless it is still
    // the current view.
    if (sThis) delete sThis;
    sThis = this;
    mnsAppendItemData(*this, list);
}

MNView::~MNView() {
    DD_ABORT_IF(sThis != this, "view %p is not the current view", this);
    // Each item's destructor clears its own slot in mItems, so the deletions run over a copy.
    std::vector<MNItem*> remaining;
    for (MNItem* item : mItems) {
        if (item) remaining.push_back(item);
    }
    for (MNItem* item : remaining) delete item;
    sThis = nullptr;
}

void MNView::mnsAppendItemData(MNView& view, MNdata* list) {
    if (!list) return;
    // The list must end with an MN_END record, the only thing that stops the walk. The new item
    // adds itself to the view in its constructor.
    for (MNdata* data = list; data->kind != MN_END; ++data) new MNItem(view, *data);
}

void MNView::mnvAppendItem(MNItem* item) {
    // Takes the first free slot, so a slot given up by a removed item is used again; a full array
    // is fatal.
    for (MNItem*& slot : mItems) {
        if (!slot) {
            slot = item;
            return;
        }
    }
    DD_ABORT_IF(true, "over items[] view %p", this);
}

void MNView::mnvRemoveItem(MNItem* item) {
    for (MNItem*& slot : mItems) {
        if (slot == item) {
            slot = nullptr;
            return;
        }
    }
    DD_ABORT_IF(true, "disappear item %p", item);
}

int MNView::mnvItemCount() const {
    return int(std::count_if(std::begin(mItems), std::end(mItems), [](MNItem* i) { return i != nullptr; }));
}

void MNView::mnvAllClose() {
    mState = kClosing;
    // Upper limit in steps on how long the view waits for its items to finish closing.
    mCounter = 120;
    for (MNItem* item : mItems) {
        if (item) item->mniClose();
    }
}

void MNView::mnvTransit() {
    // A second request must not restart the counter and the items' closing animation.
    if (mState != kClosing) mnvAllClose();
}

int MNView::daAction() {
    switch (mState) {
        case kOpening:
            if (mCounter-- < 2) {
                mState = kViewing;
                mCounter = 0;
            }
            return 1;
        case kViewing:
            return 1;
        case kClosing: {
            const int was = mCounter--;
            // Waits while items remain, but for no longer than the counter lasts: from 120, the
            // 120th call ends the view even if some are left.
            if (mnvItemCount() > 0 && was > 1) return 1;
            if (onClose) onClose();
            return 0;
        }
        default:
            return 0;
    }
}

// ---------------------------------------------------------------------------------------------- item

MNItem::MNItem(MNView& view, MNdata& data)
    : DSAction(DA_SYSTEM), mView(view), mData(data), mBaseColor(data.color), mColor(data.color), mAction(data.action) {
    // A record without an action gets no touch region.
    const bool touchable = bool(mAction);
    auto text = [&data](float limit) {
        return DVTexture::newStringAutoSizeWidthClamp(data.text, 1, kFont, data.size, limit);
    };
    auto picture = [&data]() {
        DVTexture* tex = DVTexture::newImageFile(data.text);
        // A picture record without a size takes the picture's, for this and later items.
        if (tex && data.width == 0) {
            data.width = tex->designSize().width;
            data.height = tex->designSize().height;
        }
        return tex;
    };
    DVTexture* content = nullptr;
    DDColor contentColor = data.color;
    switch (data.kind) {
        case MN_SPHERE_TEXT:
            // Keeps the text 16 units narrower than the circle's diameter.
            content = text(data.height - 16);
            contentColor = DDColor(0xFFFFFFFFu);
            break;
        case MN_TEXT:
            content = text(data.width);
            break;
        case MN_BUTTON:
        case MN_REPEAT_BUTTON:
        case MN_PANEL:
            content = picture();
            break;
        case MN_ICON:
        case MN_COVER:
        case MN_BACKGROUND:
            break;
        default:  // 3 and any unknown kind
            content = text(data.width);
            // The record's colour goes to the board, and the text on top of it is white.
            contentColor = DDColor(0xFFFFFFFFu);
            break;
    }
    // Position and half size have to be set before the boards are made, because makeRectRegion
    // reads them from the item.
    mTx = data.x;
    mTy = data.y;
    mW = data.width * 0.5f;
    mH = data.height * 0.5f;
    for (int i = 0; i < 16; ++i) mMatrix[i] = (i % 5 == 0) ? 1.0f : 0.0f;

    switch (data.kind) {
        case MN_SPHERE_TEXT:
            mBoard = new MNBSphere(kCardBoard, *this);
            if (touchable) mBoard->mRegion = (new DTRegionSphere(mTx, mTy, data.height * 0.5f))->dtrSlot();
            break;
        case MN_TEXT:
            break;
        case MN_BUTTON:
        case MN_REPEAT_BUTTON:
            mBoard = new MNBIcon(kCardBoard, *this);
            // A button whose record has size 0 gets no region even when it has an action.
            if (touchable && data.size != 0) mBoard->mRegion = makeRectRegion(*this);
            break;
        case MN_ICON:
            mBoard = new MNBIcon(kCardBoard, *this);
            if (touchable) mBoard->mRegion = makeRectRegion(*this);
            break;
        case MN_PANEL:
            mBoard = new MNBTable(*this, content);
            // The table board now holds the reference and releases it; clearing the pointer keeps
            // an MNContext from being made for the same picture and releasing it a second time.
            content = nullptr;
            break;
        case MN_COVER:
            // For a cover the record's width and height are the right and bottom edges, not a
            // size, and its value is the second colour.
            mBoard = new MNBCover(*this, data.x, data.y, data.width, data.height, data.color, DDColor(uint32_t(data.value)));
            break;
        case MN_BACKGROUND:
            mBoard = new MNBBackGroundRecord(*this, data.x, data.y, data.height);
            break;
        default:
            mBoard = new MNBCapsule(kCardBoard, *this);
            if (touchable) mBoard->mRegion = makeRectRegion(*this);
            break;
    }
    if (data.kind == MN_ICON) {
        // An icon takes its picture from the resource slot given in value, so it owns no texture.
        mContext = new MNContextIcon(*this, data.value, data.color);
    } else if (content) {
        mContext = new MNContext(*this, content, contentColor);
    }
    mniOpen();
    mView.mnvAppendItem(this);
    if (mBoard) mBoard->mnbUpdate(0);
}

MNItem::~MNItem() {
    mView.mnvRemoveItem(this);
    delete mContext;
    delete mBoard;
}

float MNItem::openness() const {
    // Rises from 0 to 1 while opening and falls back while closing: phases 0.25 and 1.75 both give
    // 0.25.
    return 1.0f - std::fabs(1.0f - mPhase);
}

void MNItem::mniOpen() {
    mPhase = 0;
    // Eight steps reach phase 1. The centre starts on its target, so an opening item unfolds in
    // place without sliding.
    mStep = 0.125f;
    mK = 0.1f;
    mCw = mCh = 0;
    mCx = mTx;
    mCy = mTy;
}

void MNItem::mniClose() {
    // Closing starts from phase 1 even if the item was still opening, and takes about twelve
    // steps. The current size is left alone, so it shrinks from wherever it had got to.
    mPhase = 1;
    mStep = 1.0f / 12.0f;
    mK = 0.1f;
}

// Shows the item fully open at once: a step of 0 at phase 1 leaves daAction nothing to advance.
void MNItem::mniFull() {
    mPhase = 1;
    mStep = 0;
    mK = 0.1f;
    mCw = mW;
    mCh = mH;
    mCx = mTx;
    mCy = mTy;
    mMatrix[12] = mCx;
    mMatrix[13] = mCy;
    mColor = withAlpha(mColor, mBaseColor.a());
}

// For the item only the red, green and blue last, since the next mniUpdate sets the alpha again
// from mBaseColor. The content keeps the new alpha as its upper limit.
void MNItem::mniSetColor(DDColor color) {
    mColor = color;
    if (mContext) mContext->mColor = color;
}

void MNItem::mniProcessSelecter() {
    // The record is selected when the shared selection variable equals its value; without such a
    // variable it counts as unselected and shows at half alpha, 127 for a base of 255.
    const bool selected = mData.selection && *mData.selection == mData.value;
    mColor = withAlpha(mColor, selected ? mBaseColor.a() : mBaseColor.a() / 2);
}

void MNItem::mniUpdate(float x) {
    float a;
    if (x <= 1) {
        if (x < 0.75f) {
            mCw = 0;
            mCh += (mH * mK - mCh) / 12.0f;
            a = 1.0f / 24.0f;
        } else {
            mCw += (mW - mCw) * 0.25f;
            mCh += (mH - mCh) * 0.25f;
            a = 0.25f;
        }
    } else {
        if (x < 1.75f) {
            mCw -= mCw / 3.0f;
            mCh += (mH * mK - mCh) * 0.1f;
            a = 0.125f;
        } else {
            mCw -= mCw * 0.25f;
            mCh -= mCh * 0.25f;
            a = 0.0625f;
        }
        // Mirrors the closing phase so that the alpha falls again: 1.5 becomes 0.5, half the base
        // alpha.
        x = 2 - x;
    }
    mCx += (mTx - mCx) * a;
    mCy += (mTy - mCy) * a;
    // Only the translation is written here; the scale entries 0 and 5 belong to the board's touch
    // zoom.
    mMatrix[12] = mCx;
    mMatrix[13] = mCy;
    mColor = withAlpha(mColor, int(x * mBaseColor.a()));
}

int MNItem::daAction() {
    if (mStep != 0) {
        // Remembers the side the step started from: an opening item stops at 1, while a closing
        // one, which starts at 1, runs on to 2 and ends.
        const bool wasBelow = mPhase < 1;
        mPhase += mStep;
        if (wasBelow && mPhase >= 1) {
            mPhase = 1;
            mStep = 0;
        } else if (!wasBelow && mPhase >= 2) {
            mPhase = 2;
            mStep = 0;
            return 0;
        }
    }
    if (mBoard) mBoard->mnbUpdate(mPhase);
    // Touches count only once the item has reached phase 1 and the view is not closing.
    if (mView.mnvState() != MNView::kClosing && mBoard && mBoard->mRegion >= 0 && mPhase >= 1) {
        const u32 bit = regionBit(mBoard->mRegion);
        if (mData.kind == MN_REPEAT_BUTTON) {
            if (gInputState() & bit) {
                // Fires on the first step of a hold, again at step 18 and then on each sixth step,
                // 24, 30 and so on. Below 13 the divisor is 18, so only 0 matches; from 13 on, 18
                // is the first multiple of 6.
                if (mHold % (mHold < 13 ? 18 : 6) == 0 && mAction) mAction(&mView);
                ++mHold;
            } else {
                mHold = 0;
            }
        } else if (mStep == 0 && (gInputOffUp() & bit) && mAction) {
            mAction(&mView);
        }
    }
    mniUpdate(mPhase);
    // Must follow mniUpdate, whose alpha it replaces with the full or halved one.
    if (mData.kind == MN_CAPSULE_TEXT) mniProcessSelecter();
    return 1;
}

// ---------------------------------------------------------------------------------------------- boards

const float MNBoard::dvdsmCapsuleTEX[16] = {0, 0, 0, 1, 0.5f, 0, 0.5f, 1, 0.5f, 0, 0.5f, 1, 1, 0, 1, 1};

MNBoard::MNBoard(DV_CARD card, MNItem& item) : DVDraw(card), mItem(item), mColor(item.mColor) {}

void MNBoard::dvdIntro() {
    DVTexture* look = ddTex(DDRC_TEX_DIFFUSE);
    engine::GLStateCache::bindTexture2D(look ? look->name() : 0);
    engine::GLStateCache::setBlending(true);
    // Boards add their light to what lies behind them, whereas the contents blend normally.
    engine::GLStateCache::blendFunc(GL_SRC_ALPHA, GL_ONE);
    DDGLHelper::getInstance()->setUV(dvdsmCapsuleTEX);
}

void MNBoard::dvdOutro() {
    engine::GLStateCache::blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    DDGLHelper::getInstance()->setColor(DDColor(0xFFFFFFFFu));
}

void MNBoard::mnbUpdate(float) {}

void MNBoard::mnbTouchReaction() {
    // Without a region there is nothing to react to, and colour and zoom stay as they are.
    if (mRegion < 0) return;
    float target = 1.0f;
    const DDColor c = mItem.mColor;
    if (gInputState() & regionBit(mRegion)) {
        // Squares the channel as a fraction of 255, so mid tones darken most: 128 becomes 64,
        // while 0 and 255 stay.
        auto darker = [](int e) { return int((e / 255.0f) * (e / 255.0f) * 255.0f); };
        mColor = DDColor(darker(c.r()), darker(c.g()), darker(c.b()), c.a());
        target = 1.125f;
    } else {
        mColor = c;
    }
    // Eases the zoom by a quarter of the remaining distance per step, so the first step of a touch
    // goes from 1 to 1.03125.
    mItem.mMatrix[0] += (target - mItem.mMatrix[0]) * 0.25f;
    mItem.mMatrix[5] += (target - mItem.mMatrix[5]) * 0.25f;
}

MNBRegionBoard::~MNBRegionBoard() {
    // The board owns the region that MNItem's constructor made for it.
    DTRegion::dtrsRemove(mRegion);
}

void MNBRegionBoard::mnbUpdate(float) {
    mnbTouchReaction();
}

int MNBCapsule::dvdDraw() {
    const float cw = mItem.mCw, d = 2 * mItem.mCh;
    // Four vertex pairs share the picture's middle column: the outer quads show its left and right
    // halves as caps, and the inner one stretches that column across the width. A fully open 200
    // by 40 item has cw 100 and d 40, so the strip runs from -140 to 140 and from -40 to 40.
    const float v[16] = {-cw - d, -d, -cw - d, d, -cw, -d, -cw, d, cw, -d, cw, d, cw + d, -d, cw + d, d};
    drawStripUnderItem(mItem, v, 8, mColor);
    return 1;
}

int MNBSphere::dvdDraw() {
    const float o = mItem.openness();
    // Squaring the openness keeps the disc small at first: at half openness the factor is only a
    // quarter.
    const float r2 = 2 * mItem.mCh * o * o;
    const float v[16] = {-r2, -r2, -r2, r2, 0, -r2, 0, r2, 0, -r2, 0, r2, r2, -r2, r2, r2};
    drawStripUnderItem(mItem, v, 8, mColor);
    return 1;
}

MNBTable::MNBTable(MNItem& item, DVTexture* picture) : MNBoard(kCardTable, item), mPicture(picture) {}

MNBTable::~MNBTable() {
    if (mPicture) mPicture->release();
}

int MNBTable::dvdDraw() {
    if (!mPicture) return 1;
    const float cw = mItem.mCw, ch = mItem.mCh;
    const float v[8] = {-cw, -ch, -cw, ch, cw, -ch, cw, ch};
    // Replaces the texture and coordinates set by the intro, since each table shows its own
    // picture.
    engine::GLStateCache::bindTexture2D(mPicture->name());
    DDGLHelper::getInstance()->setUV(mPicture->quadUV());
    drawStripUnderItem(mItem, v, 4, mColor);
    return 1;
}

MNBCover::MNBCover(MNItem& item, float x1, float y1, float x2, float y2, DDColor first, DDColor second)
    : MNBoard(kCardCover, item), mX1(x1), mY1(y1), mX2(x2), mY2(y2), mFirst(first), mSecond(second) {}

int MNBCover::dvdDraw() {
    const float o = mItem.openness();
    // The lower edge drops from the top with the fourth power of the openness, so at 0.5 only a
    // sixteenth of the height is covered.
    const float bottom = mY1 + (mY2 - mY1) * o * o * o * o;
    // The drawing program has one colour per draw: the fall from the first colour to the second
    // is laid down in bands.
    constexpr int kBands = 8;
    DDGLHelper* gl = DDGLHelper::getInstance();
    gl->setWVP(engine::Mat4());
    for (int band = 0; band < kBands; ++band) {
        const float t0 = float(band) / kBands, t1 = float(band + 1) / kBands;
        const float top = mY1 + (bottom - mY1) * t0, low = mY1 + (bottom - mY1) * t1;
        const float v[8] = {mX1, top, mX2, top, mX1, low, mX2, low};
        // A band takes the colour at its middle: from 0 to 255 the first band gets 15 and the last
        // 239.
        const float t = (t0 + t1) * 0.5f;
        auto mix = [t](int a, int b) { return int(a + (b - a) * t); };
        gl->setColor(DDColor(mix(mFirst.r(), mSecond.r()), mix(mFirst.g(), mSecond.g()),
                             mix(mFirst.b(), mSecond.b()), mix(mFirst.a(), mSecond.a())));
        gl->setPos2d(v);
        gl->drawStrip();
    }
    return 1;
}

MNBBackGroundRecord::MNBBackGroundRecord(MNItem& item, float a, float b, float c)
    : MNBoard(kCardRecord, item), mA(a), mB(b), mC(c) {}

// ---------------------------------------------------------------------------------------------- contents

MNContext::MNContext(MNItem& item, DVTexture* texture, DDColor color)
    : DVDraw(kCardContent), mItem(item), mTexture(texture), mColor(color) {}

MNContext::~MNContext() {
    if (mTexture) mTexture->release();
}

void MNContext::dvdIntro() {
    engine::GLStateCache::setBlending(true);
    engine::GLStateCache::blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void MNContext::dvdOutro() {
    engine::GLStateCache::blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

DDColor MNContext::fadedColor() const {
    // Content stays invisible up to an openness of 2/3 and then fades in fast: 0.9 gives 178. Its
    // own alpha caps the result.
    const int fade = std::max(0, int((3 * mItem.openness() - 2) * 255));
    return withAlpha(mColor, std::min(mColor.a(), fade));
}

int MNContext::dvdDraw() {
    // Skips drawing while the board is still a line without width.
    if (!mTexture || mItem.mCw * mItem.mCh <= 0) return 1;
    DDGLHelper* gl = DDGLHelper::getInstance();
    gl->pushMatrix();
    gl->multMatrixf(mItem.mMatrix);
    // Scales by the current size over the full size, so the content unfolds with its board; a zero
    // full size falls back to 1.
    gl->scalef(mItem.mW > 0 ? mItem.mCw / mItem.mW : 1, mItem.mH > 0 ? mItem.mCh / mItem.mH : 1, 1);
    // The tint is stored in the texture, which other items may share, so it is set again right
    // before the draw.
    mTexture->setColor(fadedColor());
    mTexture->drawAtPoint(0, 0);
    gl->popMatrix();
    return 1;
}

MNContextIcon::MNContextIcon(MNItem& item, int slot, DDColor color) : MNContext(item, nullptr, color), mSlot(slot) {}

int MNContextIcon::dvdDraw() {
    // Looked up in the resource table at each draw; the base class was given no texture, so
    // nothing is released for it.
    DVTexture* picture = ddTex(mSlot);
    if (!picture || mItem.mCh <= 0) return 1;
    const float o = mItem.openness();
    const engine::Size size = picture->designSize();
    // The icon is drawn at the item's centre without the item's matrix, so the touch zoom from
    // entries 0 and 5 is multiplied in here. Its width opens with the squared openness, its height
    // with the board's.
    const float w = size.width * o * o * mItem.mMatrix[0];
    const float h = (mItem.mH > 0 ? mItem.mCh / mItem.mH : 1) * size.height * mItem.mMatrix[5];
    picture->setColor(fadedColor());
    picture->drawAtPoint(mItem.mCx, mItem.mCy, w, h);
    return 1;
}
