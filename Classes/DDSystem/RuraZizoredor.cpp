/*
 * Runs a play screen through two singletons: the game system, which looks after touch input and
 * the texture table, and the current stage with its actors and vision. The free functions at the
 * end are the entry points and reach both through static pointers. Each frame opens the touch
 * input, runs the actors, then the vision, and closes the touch input. A stage has to be disposed
 * of before another is selected, as a second live stage trips the duplicate check.
 */
#include "Classes/DDSystem/RuraZizoredor.h"

#include "Classes/DDSystem/ddPlayLinks.h"
#include "Classes/DDSystem/ddSystem.h"
#include "Classes/DDSystem/ddTimer.h"
#include "Classes/DDSystem/ddView.h"
#include "Classes/DDSystem/diTouch.h"
#include "Classes/DDSystem/dsAction.h"
#include "Classes/DDSystem/dvVision.h"
#include "Classes/DDSystem/ddScreen.h"
#include "Classes/data/SimpleSave.h"
#include "engine/core/Log.h"

RuraZizoredor* RuraZizoredor::ddmThis = nullptr;
DDStroke* DDStroke::dsmThis = nullptr;

RuraZizoredor::RuraZizoredor() {
    engine::log("RuraZizoredor::RuraZizoredor");
    DD_ABORT_IF(ddmThis != nullptr, "duplicate");
    ddmThis = this;
    ddSetDesignResolutionSize();
    ddTimerInitial();
    DITouch::initialDITouch();
}

RuraZizoredor::~RuraZizoredor() {
    engine::log("RuraZizoredor::~RuraZizoredor");
    // The table is made by the first ddSetView, so a system that never got a stage has none to
    // dispose of.
    if (mTextureTable) ddPlayLinks().textureTableDispose();
    mTextureTable = false;
    DITouch::deallocDITouch();
    DD_ABORT_IF(ddmThis != this, "disappear");
    ddmThis = nullptr;
}

void RuraZizoredor::ddSetView(DS_STAGE stage) {
    if (!mTextureTable) {
        ddPlayLinks().textureTableInitial();
        mTextureTable = true;
    }
    mStage = stage;
    DDStroke::dsStrokeInitial(stage);
}

void RuraZizoredor::ddProcess() {
    DITouch::touchStrokeIntro();
    DDStroke::dsStrokeProcess();
    DITouch::touchStrokeOutro();
}

void RuraZizoredor::ddSetDesignResolutionSize() {
    const engine::Size frame = ddViewFrameSize();
    const float w = frame.width, h = frame.height;
    // Both branches meet at a ratio of 1.5 with 320 x 480, and the virtual screen never gets
    // smaller than that. A 1080 x 1920 frame (1.78) becomes about 320 x 569, a 1536 x 2048 frame
    // (1.33) becomes 360 x 480.
    if (h / w > 1.5f) {
        gSetScreenSize(320, h * 320 / w);
        ddViewSetDesignResolution(320, h * 320 / w);
    } else {
        gSetScreenSize(w * 480 / h, 480);
        ddViewSetDesignResolution(w * 480 / h, 480);
    }
}

DDStroke::DDStroke() {
    DD_ABORT_IF(dsmThis != nullptr, "duplicate");
    dsmThis = this;
    mPause = false;
    ddStageTimerInitial();
}

DDStroke::~DDStroke() {
    // Subclass destructors run before this one, so mVision has to be cleared by then.
    DD_ABORT_IF(mVision != nullptr, "DSVision %p", (void*)mVision);
    DD_ABORT_IF(dsmThis != this, "disappear");
    dsmThis = nullptr;
}

void DDStroke::dsStrokeInitial(DS_STAGE stage) {
    DD_ABORT_IF(stage < 2 || stage > 7, "stage %d case", stage);
    DDStroke* made = ddPlayLinks().makeStage(stage);
    // The factory must return the very object whose constructor registered itself, with its vision
    // already set, because the next lines use both.
    DD_ABORT_IF(made == nullptr || made != dsmThis || made->mVision == nullptr, "stage %d case", stage);
    made->mVision->dvVisionInitial();
    DSAction::daActionInitial();
    made->dsCreateObject();
}

void DDStroke::dsStrokeProcess() {
    if (!dsmThis) return;
    dsStrokeActions();
    dsProcessVision();
}

void DDStroke::dsStrokeActions() {
    if (!dsmThis) return;
    if (dsmThis->mPause) {
        // The music clock is a DA_SYSTEM actor, so it is still called while the stage is paused.
        for (DA_ACTOR category : {DA_SYSTEM, 1, DA_SCORE, DA_OVERLAY}) DSAction::daActionProcess(category);
    } else {
        dsProcessAction();
    }
}

void DDStroke::dsProcessAction() {
    for (DA_ACTOR category = 0; category < DA_ACTOR_MAX; ++category) DSAction::daActionProcess(category);
}

void DDStroke::dsProcessVision() {
    if (dsmThis && dsmThis->mVision) dsmThis->mVision->dvVisionProcess();
}

void DDStroke::dsProcessOption() {}

void DDStroke::dsStrokeDispose() {
    DDStroke* stage = dsmThis;
    if (!stage) return;
    // The stage releases its own resources first, before the actors and vision are disposed of;
    // the stage object goes last.
    stage->dsDeleteObject();
    DSAction::daActionDispose();
    if (stage->mVision) stage->mVision->dvVisionDispose();
    delete stage;
    dsmThis = nullptr;
}

void RuraZizoredorInitial() {
    // The constructor stores the pointer in ddmThis, through which RuraZizoredorDispose later
    // deletes the object.
    new RuraZizoredor();
}

void RuraZizoredorSetView(DS_STAGE stage) {
    DD_ABORT_IF(RuraZizoredor::ddmThis == nullptr, "no game system");
    RuraZizoredor::ddmThis->ddSetView(stage);
}

void RuraZizoredorProcess() {
    if (RuraZizoredor::ddmThis) RuraZizoredor::ddmThis->ddProcess();
}

void RuraZizoredorDispose() {
    // The stage goes before the game system, whose destructor takes away the texture table and
    // touch input.
    DDStroke::dsStrokeDispose();
    delete RuraZizoredor::ddmThis;
}

void ddgEnterBackground() {
    // The app may be ended while in the background: a save write waiting for its delay goes now.
    SimpleSave::getInstance()->flush();
    if (RuraZizoredor::ddmThis) ddPauseStage(RuraZizoredor::ddmThis->ddStage());
}

void ddPauseStage(DS_STAGE stage) {
    switch (stage) {
        case DS_STAGE_TUTORIAL:
        case DS_STAGE_TEST_PLAY:
        case DS_STAGE_PLAY:
        case DS_STAGE_CALIBRATION:
            ddPlayLinks().pauseByButton();
            break;
        case DS_STAGE_RECORD:
            ddPlayLinks().openEditorPauseMenu();
            break;
        default:
            break;
    }
}
