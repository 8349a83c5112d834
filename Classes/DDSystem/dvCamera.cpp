/*
 * Turns an eye, a target and an up direction into a view matrix, and a field of view into frustum
 * bounds, then loads both into the engine's matrix stacks when drawn. The bounds are worked out
 * again on each draw, so a changed frame size takes effect without another dvcSet.
 */
#include "Classes/DDSystem/dvCamera.h"

#include <cmath>

#include "Classes/DDSystem/ddGLHelper.h"
#include "Classes/DDSystem/ddSystem.h"
#include "Classes/DDSystem/ddView.h"
#include "engine/core/Math.h"

const DCvec dcGrounds[3] = {DCvec(0, 0, -16), DCvec(0, 0, 0), DCvec(0, 1, 0)};

DVCamera* DVCamera::dvcmCAMERA[DVCAM_MAX] = {};

namespace {
// A zero vector has no direction; the fallback avoids dividing by zero, for instance when eye and
// target coincide.
DCvec normalisedOr(const DCvec& v, const DCvec& fallback) {
    const float l = v.length();
    return l > 0 ? v * (1.0f / l) : fallback;
}
}  // namespace

DVCamera::DVCamera(DVCAM_TYPE type, DV_CARD card) : DVDraw(card), mType(type) {
    // The range is tested before the slot is read, here and in the message argument, so a bad type
    // never indexes the array.
    DD_ABORT_IF(type < 0 || type >= DVCAM_MAX || dvcmCAMERA[type] != nullptr, "cam %d %p", type, (type >= 0 && type < DVCAM_MAX) ? (void*)dvcmCAMERA[type] : nullptr);
    dvcmCAMERA[type] = this;
    dvcSet(mEye, mTarget, mUp);
    dvcUpdate();
}

DVCamera::~DVCamera() {
    if (dvcmCAMERA[mType] == this) dvcmCAMERA[mType] = nullptr;
}

void DVCamera::dvcSet(const DCvec& eye, const DCvec& target, const DCvec& up) {
    mEye = eye;
    mTarget = target;
    mUp = up;
    // For dcGrounds the axes come out as x, y and z, and the last row as (0, 0, -16): the target
    // lies 16 units down -z, and world +x falls on the negative side of view x.
    const DCvec forward = normalisedOr(target - eye, DCvec(0, 0, 1));
    const DCvec side = normalisedOr(up.cross(forward), DCvec(1, 0, 0));
    const DCvec upOrtho = forward.cross(side);
    // The inverse of the rigid frame (side, up', forward, eye): its axes become the columns.
    const DCvec axes[3] = {side, upOrtho, forward};
    for (int j = 0; j < 3; ++j) {
        // A half turn about y (the mirror diag(-1, 1, -1, 1)) makes the camera look down -z.
        const float mirror = (j == 1) ? 1.0f : -1.0f;
        mView.at(0, j) = axes[j].x * mirror;
        mView.at(1, j) = axes[j].y * mirror;
        mView.at(2, j) = axes[j].z * mirror;
        mView.at(3, j) = -eye.dot(axes[j]) * mirror;
    }
    mView.at(0, 3) = mView.at(1, 3) = mView.at(2, 3) = 0;
    mView.at(3, 3) = 1;
}

void DVCamera::dvcSet(float zNear, float zFar, float fov) {
    mNear = zNear;
    mFar = zFar;
    mFov = fov;
    dvcUpdate();
}

// The field of view sets the width and the aspect stretches the height. At 30 degrees and near
// 0.1, e is about 0.0268 and mRight 0.0335, so the factor 1.25 widens the view to about 37 degrees
// across; a 640 x 960 frame gives mTop 0.0502. A frame without width counts as square.
void DVCamera::dvcUpdate() {
    const engine::Size frame = ddViewFrameSize();
    const float e = std::tan(engine::degreesToRadians(mFov) * 0.5f) * mNear;
    const float aspect = frame.width > 0 ? frame.height / frame.width : 1.0f;
    mLeft = -1.25f * e;
    mRight = 1.25f * e;
    mBottom = -1.25f * e * aspect;
    mTop = 1.25f * e * aspect;
}

int DVCamera::dvdDraw() {
    dvcUpdate();
    engine::Mat4 frustum;
    DDGLHelper::createFrustmf(mLeft, mRight, mBottom, mTop, mNear, mFar, &frustum);
    auto& stacks = engine::MatrixStacks::get();
    stacks.load(engine::MatrixStackType::PROJECTION, frustum);
    const engine::Size frame = ddViewFrameSize();
    glViewport(0, 0, GLsizei(frame.width), GLsizei(frame.height));
    engine::Mat4 view;
    for (int i = 0; i < 16; ++i) view.m[i] = mView.m[i];
    stacks.load(engine::MatrixStackType::MODELVIEW, view);
    return 1;
}
