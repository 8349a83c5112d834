/*
 * Implements the matrix builders, matrix arithmetic and matrix stacks behind the inline types of
 * the header. Matrices are column-major and act on column vectors, so the translation sits in
 * elements 12 to 14 and the right-hand factor of a product applies first. The builders start from
 * the identity and fill in only the elements that differ, except perspective(), which clears it.
 * MatrixStacks keeps at least one matrix on each stack, so the top can be read at once.
 */
#include "engine/core/Math.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <vector>

namespace engine {

// Constexpr constructors with constant arguments let these be set before any dynamic
// initialisation, so static objects in other files can use them.
const Vec2 Vec2::ZERO{0, 0};
const Vec2 Vec2::ANCHOR_MIDDLE{0.5f, 0.5f};
const Size Size::ZERO{0, 0};
const Color3B Color3B::WHITE{255, 255, 255}, Color3B::BLACK{0, 0, 0}, Color3B::RED{255, 0, 0},
    Color3B::GREEN{0, 255, 0}, Color3B::BLUE{0, 0, 255};
const Color4B Color4B::WHITE{255, 255, 255, 255}, Color4B::BLACK{0, 0, 0, 255}, Color4B::TRANSPARENT{0, 0, 0, 0};
const Color4F Color4F::WHITE{1, 1, 1, 1}, Color4F::BLACK{0, 0, 0, 1};

// Clamps first, since converting an out-of-range float to a byte is undefined, then adds a half to
// round to nearest: 0.5 gives 127.5 + 0.5 = 128, and 1.2 gives 255.
static uint8_t toByte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }
Color4B::Color4B(const Color4F& c) : r(toByte(c.r)), g(toByte(c.g)), b(toByte(c.b)), a(toByte(c.a)) {}

void Mat4::setIdentity() {
    std::memset(m, 0, sizeof(m));
    m[0] = m[5] = m[10] = m[15] = 1.0f;
}

bool Mat4::isIdentity() const { return *this == Mat4(); }

// Compares bits, not values: 0.0 and -0.0 count as different, so a matrix that is numerically the
// identity can still fail isIdentity().
bool Mat4::operator==(const Mat4& o) const { return std::memcmp(m, o.m, sizeof(m)) == 0; }

Mat4 Mat4::translation(float x, float y, float z) {
    Mat4 r;
    r.m[12] = x;
    r.m[13] = y;
    r.m[14] = z;
    return r;
}

Mat4 Mat4::scaling(float x, float y, float z) {
    Mat4 r;
    r.m[0] = x;
    r.m[5] = y;
    r.m[10] = z;
    return r;
}

// A positive angle turns +y towards +z.
Mat4 Mat4::rotationX(float a) {
    Mat4 r;
    float c = std::cos(a), s = std::sin(a);
    r.m[5] = c; r.m[6] = s; r.m[9] = -s; r.m[10] = c;
    return r;
}

// A positive angle turns +z towards +x, which is why the signs of the sines are swapped compared
// with the other two axes.
Mat4 Mat4::rotationY(float a) {
    Mat4 r;
    float c = std::cos(a), s = std::sin(a);
    r.m[0] = c; r.m[2] = -s; r.m[8] = s; r.m[10] = c;
    return r;
}

// A positive angle turns +x towards +y: a quarter turn takes (1, 0) to (0, 1).
Mat4 Mat4::rotationZ(float a) {
    Mat4 r;
    float c = std::cos(a), s = std::sin(a);
    r.m[0] = c; r.m[1] = s; r.m[4] = -s; r.m[5] = c;
    return r;
}

// Maps the box to -1..1 on each axis. With l = 0 and rt = 800, x = 0 gives -1 and x = 800 gives 1.
// The view looks down -z, so z = -n maps to -1 and z = -f to 1. Opposite planes must differ, or
// the divisions fail.
Mat4 Mat4::orthographic(float l, float rt, float b, float t, float n, float f) {
    Mat4 r;
    r.m[0] = 2.0f / (rt - l);
    r.m[5] = 2.0f / (t - b);
    r.m[10] = -2.0f / (f - n);
    r.m[12] = -(rt + l) / (rt - l);
    r.m[13] = -(t + b) / (t - b);
    r.m[14] = -(f + n) / (f - n);
    return r;
}

Mat4 Mat4::perspective(float fovY, float aspect, float n, float f) {
    Mat4 r;
    std::memset(r.m, 0, sizeof(r.m));
    // The scale is the cotangent of half the vertical angle: 90 degrees gives 1, so at distance 1
    // the view reaches from y = -1 to 1.
    float t = 1.0f / std::tan(degreesToRadians(fovY) * 0.5f);
    r.m[0] = t / aspect;
    r.m[5] = t;
    r.m[10] = (f + n) / (n - f);
    // Makes w equal to -z, so the later divide by w shrinks things with distance; z = -n ends at
    // -1 and z = -f at 1.
    r.m[11] = -1.0f;
    r.m[14] = 2.0f * f * n / (n - f);
    return r;
}

Mat4 Mat4::lookAt(const Vec3& eye, const Vec3& target, const Vec3& up) {
    // The z axis points from the target back to the eye, because the view looks down -z. The eye
    // must differ from the target and up must not be parallel to the view, or an axis normalises
    // to zero and the matrix is singular.
    Vec3 zAxis = (eye - target).normalized();
    Vec3 xAxis = up.cross(zAxis).normalized();
    Vec3 yAxis = zAxis.cross(xAxis);
    Mat4 r;
    // The axes go into the rows, which is the inverse of the camera's rotation; the dot products
    // below then bring the eye to the origin.
    r.m[0] = xAxis.x; r.m[4] = xAxis.y; r.m[8] = xAxis.z;
    r.m[1] = yAxis.x; r.m[5] = yAxis.y; r.m[9] = yAxis.z;
    r.m[2] = zAxis.x; r.m[6] = zAxis.y; r.m[10] = zAxis.z;
    r.m[12] = -xAxis.dot(eye);
    r.m[13] = -yAxis.dot(eye);
    r.m[14] = -zAxis.dot(eye);
    return r;
}

// a * b applies b first: translation * scaling scales a point and then moves it. The sum goes into
// a separate matrix, so operator*= can assign over its own operand.
Mat4 Mat4::operator*(const Mat4& o) const {
    Mat4 r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += m[k * 4 + row] * o.m[c * 4 + k];
            r.m[c * 4 + row] = s;
        }
    return r;
}

Vec3 Mat4::transformPoint(const Vec3& p) const {
    float x = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
    float y = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
    float z = m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14];
    float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
    // A point with w = 0 has no finite image and is returned undivided.
    if (w != 0.0f && w != 1.0f) return {x / w, y / w, z / w};
    return {x, y, z};
}

// Treats the point as lying at z = 0 and drops the resulting z.
Vec2 Mat4::transformPoint(const Vec2& p) const {
    Vec3 r = transformPoint(Vec3(p.x, p.y, 0));
    return {r.x, r.y};
}

Mat4 Mat4::transposed() const {
    Mat4 r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) r.m[row * 4 + c] = m[c * 4 + row];
    return r;
}

Mat4 Mat4::inverse() const {
    // Cofactor expansion; a singular matrix gives the identity.
    const float* a = m;
    float inv[16];
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
             a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
             a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
             a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
              a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
             a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
             a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
             a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
              a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
             a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
              a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
              a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
             a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
              a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    // The cofactors above are already stored transposed, so the matrix's first column times the
    // first row of inv gives the determinant. Only an exact zero counts as singular; a tiny
    // determinant still divides and gives very large values.
    float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    Mat4 r;
    if (det == 0.0f) return r;
    for (int i = 0; i < 16; ++i) r.m[i] = inv[i] / det;
    return r;
}

// One stack for each MatrixStackType, indexed by the enum's value, so the array size must grow
// with the enum.
struct MatrixStacks::Impl {
    std::vector<Mat4> stacks[3];
};

MatrixStacks::MatrixStacks() : mImpl(new Impl) { reset(); }

MatrixStacks& MatrixStacks::get() {
    static MatrixStacks stacks;
    return stacks;
}

static int indexOf(MatrixStackType t) { return static_cast<int>(t); }

void MatrixStacks::reset() {
    for (auto& s : mImpl->stacks) {
        s.clear();
        s.emplace_back();
    }
}

void MatrixStacks::push(MatrixStackType t) {
    auto& s = mImpl->stacks[indexOf(t)];
    // Duplicates the top, so later changes build on the current matrix and pop() brings the old
    // one back.
    s.push_back(s.back());
}

void MatrixStacks::pop(MatrixStackType t) {
    auto& s = mImpl->stacks[indexOf(t)];
    assert(s.size() > 1 && "matrix stack underflow");
    // With assertions compiled out, an extra pop leaves the last matrix in place, which keeps
    // back() valid for the other methods.
    if (s.size() > 1) s.pop_back();
}

void MatrixStacks::loadIdentity(MatrixStackType t) { mImpl->stacks[indexOf(t)].back().setIdentity(); }
void MatrixStacks::load(MatrixStackType t, const Mat4& mat) { mImpl->stacks[indexOf(t)].back() = mat; }
void MatrixStacks::multiply(MatrixStackType t, const Mat4& mat) {
    // Multiplies on the right, so the new transform applies to points before those already on the
    // stack.
    auto& top = mImpl->stacks[indexOf(t)].back();
    top = top * mat;
}
const Mat4& MatrixStacks::top(MatrixStackType t) const { return mImpl->stacks[indexOf(t)].back(); }
std::size_t MatrixStacks::depth(MatrixStackType t) const { return mImpl->stacks[indexOf(t)].size(); }

}  // namespace engine
