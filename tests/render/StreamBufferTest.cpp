// The vertex ring the quad batch streams through: every draw must read the piece just written,
// also after the ring came round and a quarter is written again while earlier draws of it may
// still be queued (the persistent mapping's fences, made at a frame's end or, where one frame
// goes round the whole ring, mid-frame), in both ways of uploading.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "GLTestContext.h"
#include "engine/core/Math.h"
#include "engine/render/GLProgram.h"
#include "engine/render/StreamBuffer.h"

using namespace engine;

namespace {

constexpr int kFrame = 8;

struct Vertex {
    float x, y, r, g, b, a;
};

// A strip over the whole frame in one colour.
void fillQuad(Vertex* quad, uint8_t r, uint8_t g, uint8_t b) {
    const float corners[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
    for (int i = 0; i < 4; ++i) quad[i] = {corners[i][0], corners[i][1], r / 255.0f, g / 255.0f, b / 255.0f, 1};
}

class StreamBufferRound : public ::testing::TestWithParam<StreamBuffer::Upload> {};

TEST_P(StreamBufferRound, EveryDrawReadsThePieceJustWrittenRoundTheRingThreeTimes) {
    rendertest::context(kFrame, kFrame);
    GLProgram* program = GLProgram::builtinColor();
    ASSERT_NE(program, nullptr);
    program->use();
    program->setUniformMVP(Mat4());
    glDisable(GL_BLEND);
    glEnableVertexAttribArray(GLProgram::ATTRIB_POSITION);
    glEnableVertexAttribArray(GLProgram::ATTRIB_COLOR);
    // Room for 12 quads, a quarter of 3: pieces of 1 and 2 quads cross quarters and the ring's end.
    StreamBuffer ring(12 * 4 * sizeof(Vertex), GetParam());
    std::printf("upload: %s\n", ring.persistent() ? "persistent mapping" : "glBufferSubData");
    Vertex pieces[2 * 4];
    for (int i = 0; i < 36; ++i) {
        const int quads = 1 + i % 2;
        const uint8_t r = uint8_t(7 * i), g = uint8_t(255 - 7 * i), b = uint8_t(i % 2 ? 200 : 60);
        // Only the last quad of a piece is drawn; the one before it holds another colour.
        fillQuad(pieces, 255, 0, 255);
        fillQuad(pieces + 4 * (quads - 1), r, g, b);
        const std::size_t offset = ring.write(pieces, quads * 4 * sizeof(Vertex));
        const std::size_t last = offset + (quads - 1) * 4 * sizeof(Vertex);
        glVertexAttribPointer(GLProgram::ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<const void*>(last));
        glVertexAttribPointer(GLProgram::ATTRIB_COLOR, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<const void*>(last + 2 * sizeof(float)));
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        // Frames of five draws at first, then one frame of the rest (round the ring twice).
        if (i < 20 && i % 5 == 4) ring.endFrame();
        uint8_t pixel[4] = {};
        glReadPixels(kFrame / 2, kFrame / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        EXPECT_EQ(pixel[0], r) << "draw " << i;
        EXPECT_EQ(pixel[1], g) << "draw " << i;
        EXPECT_EQ(pixel[2], b) << "draw " << i;
    }
    glDisableVertexAttribArray(GLProgram::ATTRIB_COLOR);
}

INSTANTIATE_TEST_SUITE_P(Uploads, StreamBufferRound,
                         ::testing::Values(StreamBuffer::Upload::BEST, StreamBuffer::Upload::SUB_DATA));

}  // namespace
