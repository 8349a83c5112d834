/*
 * Provides the value types for geometry and colour, plus the matrix stacks used while drawing. The
 * small types are plain floats or bytes with inline operators that return new values, and Rect is
 * built from a Vec2 and a Size. Mat4 transforms the vectors and is what MatrixStacks stores.
 * Colours convert between bytes of 0 to 255 and floats of 0 to 1. Comparisons are exact, with no
 * tolerance for rounding.
 */
#pragma once
// Vectors, sizes, rectangles, 4x4 matrices and colours used across the engine.
#include <cmath>
#include <cstdint>

namespace engine {

constexpr float kPi = 3.14159265358979323846f;
inline float degreesToRadians(float d) { return d * kPi / 180.0f; }
inline float radiansToDegrees(float r) { return r * 180.0f / kPi; }

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    Vec2 operator+(const Vec2& o) const { return {x + o.x, y + o.y}; }
    Vec2 operator-(const Vec2& o) const { return {x - o.x, y - o.y}; }
    Vec2 operator-() const { return {-x, -y}; }
    Vec2 operator*(float s) const { return {x * s, y * s}; }
    Vec2 operator/(float s) const { return {x / s, y / s}; }
    Vec2& operator+=(const Vec2& o) { x += o.x; y += o.y; return *this; }
    Vec2& operator-=(const Vec2& o) { x -= o.x; y -= o.y; return *this; }
    Vec2& operator*=(float s) { x *= s; y *= s; return *this; }
    bool operator==(const Vec2& o) const { return x == o.x && y == o.y; }
    bool operator!=(const Vec2& o) const { return !(*this == o); }
    float length() const { return std::sqrt(x * x + y * y); }
    // Skips the square root, which is enough for comparing lengths.
    float lengthSquared() const { return x * x + y * y; }
    float distance(const Vec2& o) const { return (*this - o).length(); }
    float dot(const Vec2& o) const { return x * o.x + y * o.y; }
    // The z part of the 3D cross product: positive when o lies counter-clockwise from this vector
    // with y up, and zero when they are parallel. (1, 0) cross (0, 1) gives 1.
    float cross(const Vec2& o) const { return x * o.y - y * o.x; }
    // A zero vector stays zero instead of dividing by zero, so the result does not always have
    // length 1.
    Vec2 normalized() const { float l = length(); return l > 0 ? *this / l : Vec2(); }
    static const Vec2 ZERO;
    static const Vec2 ANCHOR_MIDDLE;
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    bool operator==(const Vec3& o) const { return x == o.x && y == o.y && z == o.z; }
    float length() const { return std::sqrt(x * x + y * y + z * z); }
    float dot(const Vec3& o) const { return x * o.x + y * o.y + z * o.z; }
    // Order matters: swapping the operands flips the sign. +x cross +y gives +z.
    Vec3 cross(const Vec3& o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
    Vec3 normalized() const { float l = length(); return l > 0 ? *this * (1.0f / l) : Vec3(); }
};

struct Size {
    float width = 0, height = 0;
    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    bool operator==(const Size& o) const { return width == o.width && height == o.height; }
    bool operator!=(const Size& o) const { return !(*this == o); }
    Size operator*(float s) const { return {width * s, height * s}; }
    static const Size ZERO;
};

// An origin at the smallest x and y plus a size. The tests below expect a width and height that
// are not negative; with a negative one, containsPoint() matches nothing.
struct Rect {
    Vec2 origin;
    Size size;
    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    constexpr Rect(Vec2 o, Size s) : origin(o), size(s) {}
    float getMinX() const { return origin.x; }
    float getMaxX() const { return origin.x + size.width; }
    float getMidX() const { return origin.x + size.width * 0.5f; }
    float getMinY() const { return origin.y; }
    float getMaxY() const { return origin.y + size.height; }
    float getMidY() const { return origin.y + size.height * 0.5f; }
    // All four edges count as inside, so a point on the border shared by two neighbouring
    // rectangles is in both.
    bool containsPoint(const Vec2& p) const {
        return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
    }
    // Two rectangles miss each other only if one ends before the other begins on some axis.
    // Touching counts as meeting: x ranges 0..10 and 10..20 intersect when their y ranges do, but
    // 0..10 and 11..20 do not.
    bool intersectsRect(const Rect& r) const {
        return !(getMaxX() < r.getMinX() || r.getMaxX() < getMinX() || getMaxY() < r.getMinY() ||
                 r.getMaxY() < getMinY());
    }
    bool operator==(const Rect& o) const { return origin == o.origin && size == o.size; }
};

// Column-major 4x4 matrix, as OpenGL expects it: m[col * 4 + row].
struct Mat4 {
    float m[16];
    // A new matrix is the identity, not zero, so builders that set a few elements depend on this.
    Mat4() { setIdentity(); }
    void setIdentity();
    bool isIdentity() const;
    static Mat4 identity() { return Mat4(); }
    static Mat4 translation(float x, float y, float z);
    static Mat4 scaling(float x, float y, float z);
    static Mat4 rotationX(float radians);
    static Mat4 rotationY(float radians);
    static Mat4 rotationZ(float radians);
    static Mat4 orthographic(float left, float right, float bottom, float top, float zNear, float zFar);
    static Mat4 perspective(float fovYDegrees, float aspect, float zNear, float zFar);
    static Mat4 lookAt(const Vec3& eye, const Vec3& target, const Vec3& up);
    Mat4 operator*(const Mat4& o) const;
    // Multiplies on the right, so o applies to points before the transform already held.
    Mat4& operator*=(const Mat4& o) { return *this = *this * o; }
    bool operator==(const Mat4& o) const;
    // Transforms a point (w = 1) and divides by w.
    Vec3 transformPoint(const Vec3& p) const;
    Vec2 transformPoint(const Vec2& p) const;
    Mat4 inverse() const;
    Mat4 transposed() const;
};

// Declared early because Color4B's constructor takes a reference to it; that constructor's body
// needs the full type and so lives in the source file.
struct Color4F;

struct Color3B {
    uint8_t r = 0, g = 0, b = 0;
    constexpr Color3B() = default;
    constexpr Color3B(uint8_t r_, uint8_t g_, uint8_t b_) : r(r_), g(g_), b(b_) {}
    bool operator==(const Color3B& o) const { return r == o.r && g == o.g && b == o.b; }
    static const Color3B WHITE, BLACK, RED, GREEN, BLUE;
};

// The default is black with zero alpha, so a colour left unset is fully transparent. Conversion
// from floats is explicit because it clamps and rounds.
struct Color4B {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    constexpr Color4B() = default;
    constexpr Color4B(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}
    Color4B(const Color3B& c, uint8_t a_) : r(c.r), g(c.g), b(c.b), a(a_) {}
    explicit Color4B(const Color4F& c);
    bool operator==(const Color4B& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    static const Color4B WHITE, BLACK, TRANSPARENT;
};

struct Color4F {
    float r = 0, g = 0, b = 0, a = 0;
    constexpr Color4F() = default;
    constexpr Color4F(float r_, float g_, float b_, float a_) : r(r_), g(g_), b(b_), a(a_) {}
    // Dividing by 255 maps 255 to exactly 1. A byte survives the trip to float and back, since the
    // way back rounds to nearest: 128 becomes about 0.502 and then 128 again.
    explicit Color4F(const Color4B& c) : r(c.r / 255.0f), g(c.g / 255.0f), b(c.b / 255.0f), a(c.a / 255.0f) {}
    explicit Color4F(const Color3B& c, float a_ = 1.0f) : r(c.r / 255.0f), g(c.g / 255.0f), b(c.b / 255.0f), a(a_) {}
    bool operator==(const Color4F& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    static const Color4F WHITE, BLACK;
};

// The model-view, projection and texture matrix stacks a custom draw reads and changes.
enum class MatrixStackType { MODELVIEW, PROJECTION, TEXTURE };

// A single shared set of stacks, reached through get(). Each push() needs a matching pop(), and
// code that changes the top without pushing first changes it for whoever draws next.
class MatrixStacks {
public:
    static MatrixStacks& get();
    void push(MatrixStackType type);
    void pop(MatrixStackType type);
    void loadIdentity(MatrixStackType type);
    void load(MatrixStackType type, const Mat4& mat);
    void multiply(MatrixStackType type, const Mat4& mat);
    // Refers into the stack's own storage: a later load or multiply changes what it shows, and a
    // push may move the storage. Copy the matrix to keep it.
    const Mat4& top(MatrixStackType type) const;
    // Starts at 1 and counts the base matrix, so comparing it before and after a draw reveals an
    // unmatched push.
    std::size_t depth(MatrixStackType type) const;
    // Back to one identity matrix on every stack.
    void reset();

private:
    MatrixStacks();
    // Defined in the source file, which keeps the vector that holds the matrices out of this
    // header.
    struct Impl;
    Impl* mImpl;
};

}  // namespace engine
