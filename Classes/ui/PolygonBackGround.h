#pragma once
// The menu screens' animated background: a sheet of 176 triangles in seven dark blues, each with
// a faint cyan outline, whose points sway in depth, seen through a perspective camera. Drawn by
// its own program (position and one uniform colour) in a custom render command.
#include <cstdint>
#include <random>

#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"

namespace engine {
class GLProgram;
}

class PolygonBackGround : public engine::Node {
  public:
    static constexpr int kLines = 12;
    static constexpr int kPointsPerLine = 9;
    static constexpr int kRows = kLines - 1;
    static constexpr int kVerticesPerRow = 2 * kPointsPerLine;
    static constexpr int kVertices = kRows * kVerticesPerRow;  // 198
    static constexpr int kTrianglesPerRow = kVerticesPerRow - 2;
    static constexpr int kTriangles = kRows * kTrianglesPerRow;  // 176
    static constexpr int kFills = 7;

    // Seeded from /dev/urandom.
    static PolygonBackGround* create();
    // Seeded with a fixed value (pictures and tests).
    static PolygonBackGround* createWithSeed(uint32_t seed);
    bool initWithSeed(uint32_t seed);
    ~PolygonBackGround() override;

    void draw(engine::Renderer& renderer, const engine::Mat4& transform) override;
    // One frame of swaying: every phase + 0.6 degrees, z = 0.2 sin(phase).
    void step();

    const float* vertices() const { return mVertices; }
    const float* phases() const { return mPhases; }
    int colourIndex(int triangle) const { return mColourIndex[triangle]; }

  private:
    PolygonBackGround() = default;
    void onDraw();

    float mColours[kFills + 1][4] = {};
    float mVertices[kVertices * 3] = {};
    float mPhases[kVertices] = {};
    int mColourIndex[kTriangles] = {};
    engine::GLProgram* mProgram = nullptr;
    int mColourLocation = -1;
    engine::CustomCommand mCommand;
};
