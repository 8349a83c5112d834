/*
 * Draws a swaying sheet of triangles behind a screen. initWithSeed scatters a jittered grid of
 * points, copies them into one zigzag strip per row and loads the shader; after that only the
 * depths and phases change. On each frame draw queues a command, and when the renderer runs it,
 * onDraw advances the sway through step and then draws the triangles one by one, fill first and
 * outline second. The same seed gives the same sheet, since the random numbers are taken in a
 * fixed order.
 */
#include "Classes/ui/PolygonBackGround.h"

#include <cmath>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/render/GL.h"
#include "engine/render/GLProgram.h"
#include "engine/render/GLStateCache.h"
#include "engine/scene/Director.h"

using namespace engine;

namespace {

const uint8_t kFillRGB[PolygonBackGround::kFills][3] = {{24, 43, 72}, {27, 41, 65}, {28, 48, 77}, {29, 46, 72},
                                                        {22, 39, 65}, {29, 46, 75}, {20, 33, 57}};
// Red, green, blue and alpha; at alpha 0.05 the line only tints what lies under it.
const float kOutline[4] = {0.0f, 0.733f, 1.0f, 0.05f};
// Degrees per drawn frame, so a full sway of 360 degrees takes 600 frames.
constexpr float kPhaseStep = 0.6f;
constexpr float kSway = 0.2f;
// The perspective's near plane sits just in front of the camera: a plane at 0 would put every
// point on the far clipping boundary.
constexpr float kNear = 0.1f;
constexpr float kFar = 200.0f;

uint32_t seedFromDevice() {
    uint32_t seed = 0;
    std::ifstream random("/dev/urandom", std::ios::binary);
    // If the device cannot be read, a constant seed is used, so the sheet is still built but looks
    // the same each time.
    if (!random.read(reinterpret_cast<char*>(&seed), sizeof(seed))) seed = 5489u;
    return seed;
}

}  // namespace

PolygonBackGround* PolygonBackGround::create() {
    return createWithSeed(seedFromDevice());
}

PolygonBackGround* PolygonBackGround::createWithSeed(uint32_t seed) {
    auto* node = new PolygonBackGround();
    return engine::autoreleasedOrNull(node, node->initWithSeed(seed));
}

PolygonBackGround::~PolygonBackGround() {
    // Null when init failed before or while loading the shader.
    if (mProgram) mProgram->release();
}

bool PolygonBackGround::initWithSeed(uint32_t seed) {
    if (!Node::init()) return false;
    for (int c = 0; c < kFills; ++c) {
        for (int i = 0; i < 3; ++i) mColours[c][i] = kFillRGB[c][i] / 255.0f;
        mColours[c][3] = 1.0f;
    }
    for (int i = 0; i < 4; ++i) mColours[kFills][i] = kOutline[i];

    std::mt19937 random(seed);
    // Dividing a 32-bit value by 2 to the 32nd gives a fraction from 0 up to but not including 1,
    // which jitter maps to between -0.2 and 0.2.
    auto fraction = [&random] { return double(random()) * (1.0 / 4294967296.0); };
    auto jitter = [&fraction] { return float(-0.2 + 0.4 * fraction()); };
    float px[kLines][kPointsPerLine], py[kLines][kPointsPerLine], phase[kLines][kPointsPerLine];
    for (int k = 0; k < kLines; ++k) {
        for (int i = 0; i < kPointsPerLine; ++i) {
            // Points lie 2/3 apart and even lines are shifted left by half that, so neighbouring
            // lines interlock into triangles. x, y and phase each take a number from the one
            // generator, so reordering these lines changes the picture for a given seed.
            px[k][i] = -3.0f + i * (2.0f / 3.0f) - (k % 2 == 0 ? 1.0f / 3.0f : 0.0f) + jitter();
            py[k][i] = -3.0f + k * (6.0f / 11.0f) + jitter();
            phase[k][i] = float(random() % 360);
        }
    }
    for (int row = 0; row < kRows; ++row) {
        for (int j = 0; j < kVerticesPerRow; ++j) {
            // Even rows start on their lower line, odd rows on their upper one.
            const bool lower = (j % 2 == 0) == (row % 2 == 0);
            const int line = lower ? row : row + 1;
            const int point = j / 2;
            const int v = row * kVerticesPerRow + j;
            mVertices[v * 3] = px[line][point];
            mVertices[v * 3 + 1] = py[line][point];
            mVertices[v * 3 + 2] = 0;
            // Inner lines are stored twice, once for the row on either side. Both copies carry the
            // same position and phase and advance equally, so the rows never tear apart.
            mPhases[v] = phase[line][point];
        }
    }
    for (int t = 0; t < kTriangles; ++t) mColourIndex[t] = t % kFills;

    mProgram = GLProgram::createWithFilenames("shader/polygon.vsh", "shader/polygon.fsh",
                                              {{GLProgram::ATTRIBUTE_NAME_POSITION, GLProgram::ATTRIB_POSITION}});
    if (!mProgram) return false;
    mColourLocation = mProgram->getUniformLocation("u_color");
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

void PolygonBackGround::step() {
    for (int v = 0; v < kVertices; ++v) {
        mPhases[v] += kPhaseStep;
        // Phases are in degrees and converted here: at 90 the sine is about 1 and the point sits
        // at its full depth of 0.2.
        mVertices[v * 3 + 2] = kSway * std::sin(mPhases[v] * 3.14f / 180.0f);
    }
}

void PolygonBackGround::draw(Renderer& renderer, const Mat4& transform) {
    // The command is a member because the renderer receives its address and calls the function
    // later, after draw has returned.
    mCommand.init(getGlobalZOrder(), transform);
    mCommand.func = [this] { onDraw(); };
    renderer.addCommand(&mCommand);
}

void PolygonBackGround::onDraw() {
    // The sway advances once per executed draw, not by elapsed time, and stands still while the
    // node is not drawn.
    step();
    const Size visible = Director::getInstance()->getVisibleSize();
    const Mat4 projection = Mat4::perspective(90.0f, visible.width / visible.height, kNear, kFar);
    // The camera is 1.5 from the sheet, so with a sway of 0.2 the points stay between 1.3 and 1.7
    // away, well inside the near and far planes. At 90 degrees it sees 1.5 up and down, while the
    // sheet spans about 3, so its upper and lower edges stay out of sight.
    const Mat4 view = Mat4::lookAt(Vec3(0, 0, -1.5f), Vec3(0, 0, 0), Vec3(0, 1, 0));
    mProgram->use();
    mProgram->setUniformMVP(projection * view);
    GLStateCache::setBlending(true);
    GLStateCache::blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Without the depth test, drawing order alone decides what covers what.
    GLStateCache::setDepthTest(false);
    glLineWidth(1.0f);
    // With no buffer bound, the pointer given below is read as an address in memory, not as an
    // offset into a buffer.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glEnableVertexAttribArray(GLProgram::ATTRIB_POSITION);
    glVertexAttribPointer(GLProgram::ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, 0, mVertices);
    for (int row = 0; row < kRows; ++row) {
        for (int j = 0; j < kTrianglesPerRow; ++j) {
            const int t = row * kTrianglesPerRow + j;
            // Each triangle takes three consecutive vertices of its row's strip. The last, j = 15,
            // uses vertices 15 to 17 of 18, so none reaches into the next row. Row 1 starts at
            // vertex 18 with triangle 16, whose fill is 16 % 7 = 2.
            const GLint first = row * kVerticesPerRow + j;
            glUniform4fv(mColourLocation, 1, mColours[mColourIndex[t]]);
            glDrawArrays(GL_TRIANGLES, first, 3);
            glUniform4fv(mColourLocation, 1, mColours[kFills]);
            glDrawArrays(GL_LINE_LOOP, first, 3);
        }
    }
    glDisableVertexAttribArray(GLProgram::ATTRIB_POSITION);
}
