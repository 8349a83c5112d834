/*
 * Each set-up drawable changes shared GL state that stays in force for what is drawn after it,
 * until another one changes it. The 2D ones also load their own matrices, while the 3D ones leave
 * those to the camera. ddRenderInstall only stores callbacks; the drawables and the texture table
 * are created when these run.
 */
#include "Classes/DDSystem/dvSetup.h"

#include "Classes/DDSystem/ddGLHelper.h"
#include "Classes/DDSystem/ddPlayLinks.h"
#include "Classes/DDSystem/ddResourceCommon.h"
#include "Classes/DDSystem/dvCamera.h"
#include "Classes/DDSystem/ddScreen.h"
#include "engine/core/Math.h"
#include "engine/render/GLStateCache.h"

using engine::MatrixStacks;
using engine::MatrixStackType;

namespace {
void blendAlpha(bool on) {
    engine::GLStateCache::setBlending(on);
    if (on) engine::GLStateCache::blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}
}  // namespace

// Bottom is passed larger than top, which makes y grow down. Half sizes of 160 and 240 show x 0 to
// 320 and y 0 to 480.
void dvSetFieldProjection() {
    MatrixStacks::get().load(
        MatrixStackType::PROJECTION,
        engine::Mat4::orthographic(160 - gScrW_2, 160 + gScrW_2, 240 + gScrH_2, 240 - gScrH_2, -1, 1));
}

int DVDraw2DO::dvdDraw() {
    dvSetFieldProjection();
    MatrixStacks::get().loadIdentity(MatrixStackType::MODELVIEW);
    blendAlpha(false);
    glDepthMask(GL_TRUE);
    return 1;
}

int DVDraw3DO::dvdDraw() {
    blendAlpha(false);
    glDepthMask(GL_TRUE);
    return 1;
}

int DVDraw3DA::dvdDraw() {
    blendAlpha(true);
    // A see-through surface must leave no depth behind, or it would hide surfaces drawn later
    // behind it.
    glDepthMask(GL_FALSE);
    return 1;
}

int DVDraw2DA::dvdDraw() {
    MatrixStacks::get().loadIdentity(MatrixStackType::PROJECTION);
    dvSetFieldProjection();
    MatrixStacks::get().loadIdentity(MatrixStackType::MODELVIEW);
    blendAlpha(true);
    glDepthMask(GL_TRUE);
    return 1;
}

void dvCardSetup() {
    DDGLHelper::getInstance();
    new DVDraw2DO();
    new DVDraw3DO();
    new DVDraw3DA();
    new DVDraw2DA();
    // Shares its card with DVDraw3DO; their order does not matter, since one sets matrices and
    // viewport and the other blending and depth writes.
    DVCamera* camera = new DVCamera(0, DV_CARD_SETUP_3D_OPAQUE);
    camera->dvcSet(dcGrounds[0], dcGrounds[1], dcGrounds[2]);
}

void ddRenderInstall() {
    DDPlayLinks& links = ddPlayLinks();
    links.cardSetup = dvCardSetup;
    links.textureTableInitial = [] {
        DDResourceCommon* table = new DDResourceCommon();
        table->ddResourceInitial();
    };
    // The lambda captures nothing and finds the table through sThis; without a table it does
    // nothing.
    links.textureTableDispose = [] {
        DDResourceCommon* table = DDResourceCommon::sThis;
        if (!table) return;
        table->ddResourceDispose();
        delete table;
    };
}
