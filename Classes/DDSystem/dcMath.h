#pragma once
// Vector and matrix arithmetic of the game core. DCmtx is a 4x4 float matrix in row-vector form
// (a point is a row vector multiplied from the left; the translation is the last row), stored
// row by row. That memory layout equals a column-major column-vector matrix, so a DCmtx can be
// handed to GL and to the engine's matrix stacks unchanged.
#include <cmath>

struct DCvec {
    float x = 0, y = 0, z = 0;
    constexpr DCvec() = default;
    constexpr DCvec(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    DCvec operator+(const DCvec& o) const { return {x + o.x, y + o.y, z + o.z}; }
    DCvec operator-(const DCvec& o) const { return {x - o.x, y - o.y, z - o.z}; }
    DCvec operator*(float s) const { return {x * s, y * s, z * s}; }
    float dot(const DCvec& o) const { return x * o.x + y * o.y + z * o.z; }
    DCvec cross(const DCvec& o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
    float length() const { return std::sqrt(x * x + y * y + z * z); }
};

struct DCmtx {
    // m[row * 4 + column]
    float m[16];

    DCmtx() { dcIdentity(); }
    void dcIdentity() {
        for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    }
    float& at(int row, int column) { return m[row * 4 + column]; }
    float at(int row, int column) const { return m[row * 4 + column]; }

    // this x o: a point is carried by this matrix first, then by o.
    DCmtx operator*(const DCmtx& o) const {
        DCmtx r;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) {
                float s = 0;
                for (int k = 0; k < 4; ++k) s += at(i, k) * o.at(k, j);
                r.at(i, j) = s;
            }
        return r;
    }
    // The point (v, 1) carried by the matrix (no division: the game's matrices are affine).
    DCvec dcTransform(const DCvec& v) const {
        return {v.x * m[0] + v.y * m[4] + v.z * m[8] + m[12], v.x * m[1] + v.y * m[5] + v.z * m[9] + m[13],
                v.x * m[2] + v.y * m[6] + v.z * m[10] + m[14]};
    }
};

// The 3D camera's reference frame of the play field: eye (0, 0, -16), target origin, up (0, 1, 0).
extern const DCvec dcGrounds[3];
