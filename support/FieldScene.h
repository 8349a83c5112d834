#pragma once
// A play field put together from the rendering pieces alone (no chart, no stage): the texture
// table with the note pictures, the base line, note pictures placed through the line's field
// transform, a score header with digit-font prints and hit-effect bursts. The still tool and the
// draw benchmark use it; it needs a current GL context of the frame size it is given.
#include <cstdio>
#include <cstring>

#include "Classes/DDSystem/RuraZizoredor.h"
#include "Classes/DDSystem/ddFont.h"
#include "Classes/DDSystem/ddGLHelper.h"
#include "Classes/DDSystem/ddRandom.h"
#include "Classes/DDSystem/ddResourceCommon.h"
#include "Classes/DDSystem/ddView.h"
#include "Classes/DDSystem/dsAction.h"
#include "Classes/DDSystem/dvSetup.h"
#include "Classes/DDSystem/dvTexture.h"
#include "Classes/DDSystem/dvVision.h"
#include "Classes/Game/Effect/effOXLauncher.h"
#include "Classes/Game/ddGame.h"
#include "Classes/GameBM/Stage/PlayAssembly.h"
#include "Classes/GameBM/bmBaseLine.h"
#include "Classes/GameBM/bmLane.h"
#include "engine/core/FileUtils.h"
#include "engine/render/GL.h"

namespace field {

// A note picture at a point of the base line's frame (local x across, local y towards the notes'
// start), re-placed through the field transform every frame as the notes are.
class FieldNote : public DVDraw {
  public:
    FieldNote(DDRC_TEX texture, float localX, float localY)
        : DVDraw(DV_CARD_NOTE_TAP), mTexture(texture), mLocal(localX, localY, 0) {
        // The flick sheet holds four arrows in a 2 x 2 grid; show the first.
        if (texture == TEX_NOTE_FLICK) mCell = 0.5f;
    }
    int dvdDraw() override {
        DVTexture* t = ddTex(mTexture);
        if (!t || !BMBaseLine::sThis) return 1;
        const DCvec at = BMBaseLine::sThis->blFieldTransform().dcTransform(mLocal);
        const float w = t->designSize().width * mCell, h = t->designSize().height * mCell;
        t->setColor(DDColor(0xFFFFFFFFu));
        t->draw(at.x - w / 2, at.y - h / 2, w, h, 0, 0, mCell, mCell);
        return 1;
    }
    DCvec fieldPosition() const { return BMBaseLine::sThis->blFieldTransform().dcTransform(mLocal); }

  private:
    DDRC_TEX mTexture;
    DCvec mLocal;
    float mCell = 1;
};

// The header band: bar, gauge with its tip, the clock with its pie.
class FieldHeader : public DVDraw {
  public:
    explicit FieldHeader(float gauge) : DVDraw(DV_CARD_SCORE), mGauge(gauge) {
        mBar = DVTexture::newImageFile("game_header_bar.png");
    }
    ~FieldHeader() override {
        if (mBar) mBar->release();
    }
    int dvdDraw() override {
        const float top = gScrTopY;
        if (mBar) mBar->draw(160 - mBar->designSize().width / 2, top);
        if (DVTexture* frame = ddTex(DDRC_TEX_GAUGE_FRAME)) {
            const engine::Size s = frame->designSize();
            frame->drawAtPoint(160, top + 37);
            if (DVTexture* fill = ddTex(DDRC_TEX_GAUGE_FILL))
                fill->draw(160 - s.width / 2, top + 37 - s.height / 2, s.width * mGauge, s.height, 0, 0,
                           mGauge, 1);
            if (DVTexture* tip = ddTex(DDRC_TEX_GAUGE_TIP)) tip->drawAtPoint(160 - s.width / 2 + s.width * mGauge, top + 37);
        }
        if (DVTexture* clock = ddTex(DDRC_TEX_CLOCK_OFF)) clock->drawAtPoint(289, top + 31);
        if (DVTexture* on = ddTex(DDRC_TEX_CLOCK_ON)) {
            // A quarter of the time gone: the lit picture over the first quarter of the clock.
            const engine::Size s = on->designSize();
            on->draw(289, top + 31 - s.height / 2, s.width / 2, s.height / 2, 0.5f, 0, 0.5f, 0.5f);
        }
        if (DVTexture* judgement = ddTex(DDRC_TEX_EVAL_PERFECT)) judgement->drawAtPoint(160, 80 + top + 44, 1.2f);
        if (DVTexture* label = ddTex(DDRC_TEX_COMBO)) label->drawAtPoint(160, 205);
        return 1;
    }

  private:
    float mGauge;
    DVTexture* mBar = nullptr;
};

class FieldScene {
  public:
    // Sets the screen metrics for a frame of w x h pixels and builds the table, line and fonts.
    FieldScene(int w, int h, BLPOS position) {
        ddViewSetFrameSize(float(w), float(h));
        RuraZizoredor::ddSetDesignResolutionSize();
        engine::FileUtils::getInstance().setSearchPaths({""});
        ddResourceAddSearchPaths();
        ddRenderInstall();
        dcRandSetSeed(12345);
        mVision = new DSVision();
        mVision->dvVisionInitial();
        DSAction::daActionInitial();
        mTable = new DDResourceCommon();
        mTable->ddResourceInitial();
        gpAppendNotePictures();
        gpLaunchEffects(0);
        new BMBaseLine();
        BMBaseLine::sThis->blSetPosition(position, true);
        mScore = new DDFont(0);
        mTime = new DDFont(5);
        mCombo = new DDFont(1);
    }

    ~FieldScene() {
        DSAction::daActionDispose();
        mVision->dvVisionDispose();
        delete mVision;
        EOXLauncher::gDispose();
        mTable->ddResourceDispose();
        delete mTable;
        DDGLHelper::release();
    }

    // A note picture in lane 0-4 at a distance from the line (field units along the notes' path).
    FieldNote* addNote(DDRC_TEX texture, int lane, float distance) {
        return new FieldNote(texture, 160 - gBMLaneNtoFieldX(lane), distance);
    }

    // One hit's effects at a field point (the hit launchers of the bubble skin), or a miss.
    void hit(const DCvec& at) { EOXLauncher::gLaunch(2, at, EOXLauncher::sCo); }
    void miss(const DCvec& at) { EOXLauncher::gLaunch(0, at, EOXLauncher::sCo); }
    void hold(const DCvec& at) { EOXLauncher::gLaunch(3, at, EOXLauncher::sCo * 0.5f); }

    // The score, remaining time and combo prints the displays queue every frame.
    void queuePrints(int score, int seconds, int combo) {
        char text[32];
        std::snprintf(text, sizeof text, "%06d", score);
        mScore->gPringEntry(96, gScrTopY + 4, 32, DDColor(0xFFFFFFFFu), text);
        std::snprintf(text, sizeof text, ";%02d:%02d", seconds / 60, seconds % 60);
        mTime->gPringEntry(250, gScrTopY + 26, 10, DDColor(0xFFFFFFFFu), text);
        std::snprintf(text, sizeof text, "%d", combo);
        const float size = 98.2f * 0.625f;
        mCombo->gPringEntry(
            160 - size * mCombo->cellAspect() * 0.5f * (1 + 0.75f * (int(std::strlen(text)) - 1)),
            144 - size / 2, size, DDColor(0xFFFFFFFFu), text);
    }

    // One frame: every actor category, then every card (the caller clears the frame buffer).
    void frame() {
        DDGLHelper::getInstance()->beforDraw();
        for (DA_ACTOR c = 0; c < DA_ACTOR_MAX; ++c) DSAction::daActionProcess(c);
        mVision->dvVisionProcess();
        DDGLHelper::getInstance()->afterDraw();
    }
    void drawOnly() {
        DDGLHelper::getInstance()->beforDraw();
        mVision->dvVisionProcess();
        DDGLHelper::getInstance()->afterDraw();
    }

  private:
    DSVision* mVision = nullptr;
    DDResourceCommon* mTable = nullptr;
    DDFont* mScore = nullptr;
    DDFont* mTime = nullptr;
    DDFont* mCombo = nullptr;
};

// Clears colour and depth to the field's dark background.
inline void clearFrame() {
    glClearColor(0.03f, 0.05f, 0.1f, 1);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

}  // namespace field
