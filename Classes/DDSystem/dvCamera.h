#pragma once
// The 3D camera drawable: sets a perspective frustum, the whole-frame viewport and the view
// matrix for the 3D cards. One camera per type.
#include "Classes/DDSystem/dcMath.h"
#include "Classes/DDSystem/dvVision.h"

using DVCAM_TYPE = int;
constexpr DVCAM_TYPE DVCAM_MAX = 4;

class DVCamera : public DVDraw {
  public:
    DVCamera(DVCAM_TYPE type, DV_CARD card);
    ~DVCamera() override;

    // View from eye towards target with the given up direction.
    void dvcSet(const DCvec& eye, const DCvec& target, const DCvec& up);
    void dvcSet(float zNear, float zFar, float fov);
    // Recomputes the frustum bounds from the field of view and the device frame's aspect.
    void dvcUpdate();
    int dvdDraw() override;

    const DCmtx& viewMatrix() const { return mView; }
    float frustumLeft() const { return mLeft; }
    float frustumRight() const { return mRight; }
    float frustumBottom() const { return mBottom; }
    float frustumTop() const { return mTop; }

    static DVCamera* dvcmCAMERA[DVCAM_MAX];

  private:
    DVCAM_TYPE mType;
    DCvec mEye{0, 0, -1}, mTarget{0, 0, 0}, mUp{0, 1, 0};
    DCmtx mView;
    float mNear = 0.1f, mFar = 1000.0f, mFov = 30.0f;
    float mLeft = 0, mRight = 0, mBottom = 0, mTop = 0;
};
