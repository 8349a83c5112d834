// Drawing through the engine's programs, textures, state cache and command queue on real GL.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "GLTestContext.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/render/GLProgram.h"
#include "engine/render/GLStateCache.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"

using namespace engine;

namespace {

// Draws small scenes into a 32 x 32 headless framebuffer, reads the pixels back and compares them
// with colours worked out on the CPU. The GL tests share one context, and the state cache and
// renderer are shared too, so a test sets or invalidates the state it relies on. Other tests
// exercise the command queue without drawing, compare the state cache with what GL itself reports,
// and check how programs and cached textures are created, looked up and released.
constexpr int kFrame = 32;

// 4x4 texels, each a different colour: red rising to the right, green rising downwards.
std::vector<uint8_t> checkerPixels() {
    // Row by row from the top. Texel (1, 2) is 100, 160, 170, and the last one, (3, 3), is 220,
    // 220, 140, so no channel overflows a byte.
    std::vector<uint8_t> rgba;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            rgba.insert(rgba.end(),
                        {uint8_t(40 + 60 * x), uint8_t(40 + 60 * y), uint8_t(200 - 10 * (x + y)), 255});
        }
    }
    return rgba;
}

// Draws the texture into a rectangle given in framebuffer pixels from the top-left corner.
void drawTexturedQuad(Texture2D* texture, float left, float top, float width, float height) {
    GLProgram* program = GLProgram::builtinTextured();
    // A fatal assertion returns from this helper only, which is why it returns void; the calling
    // test carries on.
    ASSERT_NE(program, nullptr);
    program->use();
    // y grows downwards, as in the frame read back.
    program->setUniformMVP(Mat4::orthographic(0, float(kFrame), float(kFrame), 0, -1, 1));
    GLStateCache::bindTexture2D(texture->getName());
    const float right = left + width, bottom = top + height;
    // Strip order is top left, bottom left, top right, bottom right, which gives two triangles
    // sharing the diagonal.
    const float positions[] = {left, top, left, bottom, right, top, right, bottom};
    // The second coordinate is 0 at the top edge, so the first uploaded row of texels appears at
    // the top of the quad.
    const float texCoords[] = {0, 0, 0, 1, 1, 0, 1, 1};
    glEnableVertexAttribArray(GLProgram::ATTRIB_POSITION);
    glEnableVertexAttribArray(GLProgram::ATTRIB_TEX_COORD);
    // With the colour array off, every vertex takes the constant white set next, which leaves the
    // texture's colours unchanged. Left on, the array would make GL read whatever pointer an
    // earlier draw had set.
    glDisableVertexAttribArray(GLProgram::ATTRIB_COLOR);
    glVertexAttrib4f(GLProgram::ATTRIB_COLOR, 1, 1, 1, 1);
    // These are client-side arrays: GL keeps only the pointer and reads the floats during
    // glDrawArrays, so both arrays must stay in scope until then.
    glVertexAttribPointer(GLProgram::ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, 0, positions);
    glVertexAttribPointer(GLProgram::ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, 0, texCoords);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    // The draw goes straight to GL, so it is reported by hand for the per-frame count.
    Renderer::getInstance().countDrawCall();
}

// The picture the checker texture drawn at (8, 8) with 4 pixels per texel must give.
Image expectedChecker() {
    Image image;
    image.width = image.height = kFrame;
    // Zero bytes with alpha set to 255 below match the opaque black that renderChecker() clears
    // to.
    image.pixels.assign(kFrame * kFrame * 4, 0);
    const std::vector<uint8_t> texels = checkerPixels();
    for (int y = 0; y < kFrame; ++y) {
        for (int x = 0; x < kFrame; ++x) {
            uint8_t* p = &image.pixels[(y * kFrame + x) * 4];
            p[3] = 255;
            // The quad covers pixels 8 to 23 on both axes, 4 texels of 4 pixels each.
            if (x < 8 || x >= 24 || y < 8 || y >= 24) continue;
            // Integer division maps 4 x 4 pixels to one texel. Pixel (13, 22) gives column 1 and
            // row 3, so texel 13, starting at byte 52.
            const uint8_t* t = &texels[(((y - 8) / 4) * 4 + (x - 8) / 4) * 4];
            std::copy(t, t + 4, p);
        }
    }
    return image;
}

Image renderChecker() {
    auto& gl = rendertest::context(kFrame, kFrame);
    // Other tests change GL directly, so the cache may believe outdated state and skip calls that
    // are needed here.
    GLStateCache::invalidate();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Blending and depth testing off means the texels replace the clear colour exactly.
    GLStateCache::setBlending(false);
    GLStateCache::setDepthTest(false);
    const std::vector<uint8_t> texels = checkerPixels();
    RefPtr<Texture2D> texture(Texture2D::createWithPixels(texels.data(), 4, 4));
    // Nearest filtering keeps each texel a flat block. Linear filtering would mix neighbours,
    // whose red or green differs by 60, far beyond the tolerance used below.
    texture->setAliasTexParameters();
    drawTexturedQuad(texture.get(), 8, 8, 16, 16);
    return gl.readPixels();
}

}  // namespace

TEST(HeadlessGL, ReportsRendererAndReadsClearColourTopRowFirst) {
    auto& gl = rendertest::context(kFrame, kFrame);
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    ASSERT_NE(renderer, nullptr);
    std::printf("GL_RENDERER: %s\n", renderer);
    // Top half red, bottom half blue: the scissor works in GL's bottom-up coordinates.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // glClear respects the scissor rectangle, so the second clear repaints only the upper half and
    // leaves the blue below.
    glEnable(GL_SCISSOR_TEST);
    // Rows 16 to 31 counted from the bottom are rows 0 to 15 of the image, which readPixels()
    // returns top row first.
    glScissor(0, kFrame / 2, kFrame, kFrame / 2);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // The context is shared, and a scissor left on would clip the clears and draws of later tests.
    glDisable(GL_SCISSOR_TEST);
    Image image = gl.readPixels();
    ASSERT_EQ(image.width, kFrame);
    ASSERT_EQ(image.height, kFrame);
    // pixelRGBA() packs red into the highest byte and alpha into the lowest, so opaque red is
    // 0xFF0000FF.
    EXPECT_EQ(image.pixelRGBA(3, 0), 0xFF0000FFu);
    EXPECT_EQ(image.pixelRGBA(3, kFrame - 1), 0x0000FFFFu);
}

TEST(HeadlessGL, ResizeChangesTheFramebuffer) {
    // Unequal sides reveal a swapped width and height, and (47, 19) below is the last pixel of the
    // new size. The next test to ask context() for another size resizes it back.
    auto& gl = rendertest::context(48, 20);
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    Image image = gl.readPixels();
    EXPECT_EQ(image.width, 48);
    EXPECT_EQ(image.height, 20);
    EXPECT_EQ(image.pixelRGBA(47, 19), 0x00FF00FFu);
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
}

TEST(HeadlessGL, SecondContextSharesTexturesAndLeavesTheFirstWorking) {
    auto& first = rendertest::context(kFrame, kFrame);
    const uint8_t green[] = {0, 255, 0, 255};
    // Created while the first context is current, so drawing it in the second one works only if
    // the two share textures.
    RefPtr<Texture2D> texture(Texture2D::createWithPixels(green, 1, 1));
    {
        auto second = headless::HeadlessGL::create(kFrame, kFrame);
        ASSERT_NE(second, nullptr);
        second->makeCurrent();
        // Texture bindings belong to a context, so a name remembered from the first would be wrong
        // here; switching must leave the cache without a known binding.
        EXPECT_EQ(GLStateCache::currentTexture2D(), GLStateCache::kUnknownName);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        drawTexturedQuad(texture.get(), 0, 0, kFrame, kFrame);
        EXPECT_EQ(second->readPixels().pixelRGBA(5, 5), 0x00FF00FFu);
    }
    // The first context still draws, with the texture and the built-in program it had.
    first.makeCurrent();
    // The second context is destroyed at the end of the block above, and that must not take the
    // shared texture with it.
    EXPECT_TRUE(glIsTexture(texture->getName()));
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // Covers only the left half, so (5, 5) shows the texture while (27, 5) must keep the black of
    // this clear.
    drawTexturedQuad(texture.get(), 0, 0, kFrame / 2, kFrame);
    const Image image = first.readPixels();
    EXPECT_EQ(image.pixelRGBA(5, 5), 0x00FF00FFu);
    EXPECT_EQ(image.pixelRGBA(kFrame - 5, 5), 0x000000FFu);
}

TEST(TexturedQuad, NearestFilteredTexelsLandOnTheirPixels) {
    Renderer::getInstance().render();  // resets the frame's draw-call count
    const Image image = renderChecker();
    // Allows two steps per channel for rounding in the driver.
    EXPECT_TRUE(rendertest::imagesNear(image, expectedChecker(), 2, "textured_quad"));
    // Spot checks that name the corners: texel (0,0) at the top left, (3,3) at the bottom right.
    EXPECT_EQ(image.pixelRGBA(9, 9), 0x2828C8FFu);
    // (22 - 8) / 4 is 3 on both axes, and texel (3, 3) is 220, 220, 140, or DC DC 8C. Pixel (7, 9)
    // below lies just left of the quad and stays black.
    EXPECT_EQ(image.pixelRGBA(22, 22), 0xDCDC8CFFu);
    EXPECT_EQ(image.pixelRGBA(7, 9), 0x000000FFu);
    // Ends the frame, which turns the count gathered since the previous render() into
    // lastFrameDrawCalls().
    Renderer::getInstance().render();
    EXPECT_EQ(Renderer::getInstance().lastFrameDrawCalls(), 1);
}

TEST(TexturedQuad, TwoIdenticalRendersGiveIdenticalPixels) {
    const Image first = renderChecker();
    const Image second = renderChecker();
    // Tolerance 0, because the same calls in the same context should not even differ by rounding.
    EXPECT_TRUE(rendertest::imagesNear(second, first, 0, "repeat_render"));
}

TEST(TexturedQuad, VertexColourTintsTheTexture) {
    auto& gl = rendertest::context(kFrame, kFrame);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    const uint8_t white[] = {255, 255, 255, 255};
    RefPtr<Texture2D> texture(Texture2D::createWithPixels(white, 1, 1));
    GLProgram* program = GLProgram::builtinTextured();
    program->use();
    program->setUniformMVP(Mat4::orthographic(0, float(kFrame), float(kFrame), 0, -1, 1));
    GLStateCache::bindTexture2D(texture->getName());
    const float positions[] = {0, 0, 0, 32, 32, 0, 32, 32};
    const float texCoords[] = {0, 0, 0, 1, 1, 0, 1, 1};
    // One RGBA colour per vertex, all the same orange, so interpolation cannot change it and any
    // pixel can be sampled.
    const uint8_t colors[] = {255, 128, 0, 255, 255, 128, 0, 255, 255, 128, 0, 255, 255, 128, 0, 255};
    glEnableVertexAttribArray(GLProgram::ATTRIB_POSITION);
    glEnableVertexAttribArray(GLProgram::ATTRIB_TEX_COORD);
    glEnableVertexAttribArray(GLProgram::ATTRIB_COLOR);
    glVertexAttribPointer(GLProgram::ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, 0, positions);
    glVertexAttribPointer(GLProgram::ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, 0, texCoords);
    // GL_TRUE normalises the bytes to the range 0 to 1, so 128 arrives as about 0.502 and,
    // multiplied by white, reads back as about 128.
    glVertexAttribPointer(GLProgram::ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, 0, colors);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    // The pointer refers to a local array, so it must not stay enabled for draws after this test
    // returns.
    glDisableVertexAttribArray(GLProgram::ATTRIB_COLOR);
    const uint32_t pixel = gl.readPixels().pixelRGBA(16, 16);
    EXPECT_EQ(pixel >> 24, 255u);
    // One step of slack for rounding between bytes and shader floats.
    EXPECT_NEAR(int((pixel >> 16) & 0xFF), 128, 1);
    EXPECT_EQ((pixel >> 8) & 0xFF, 0u);
}

TEST(RenderQueue, RunsInGlobalOrderThenArrivalOrder) {
    struct Case {
        std::vector<float> orders;
        std::vector<int> expected;  // indices of the commands in the order they must run
    };
    // In the last case index 4 runs first with -5, then 1 and 3 with order 0, then 0 and 2 with
    // order 1; equal orders keep the sequence in which they were added.
    const std::vector<Case> cases = {
        {{0, 0, 0}, {0, 1, 2}},
        {{3, -1, 2}, {1, 2, 0}},
        {{1, 0, 1, 0, -5}, {4, 1, 3, 0, 2}},
    };
    auto& renderer = Renderer::getInstance();
    for (const Case& c : cases) {
        // Sized once and never grown: the queue is given pointers to the elements, and a
        // reallocation would leave them dangling.
        std::vector<CustomCommand> commands(c.orders.size());
        std::vector<int> ran;
        for (size_t i = 0; i < commands.size(); ++i) {
            commands[i].init(c.orders[i]);
            // The index is captured by value, since the loop variable has moved on by the time
            // render() runs the command.
            commands[i].func = [&ran, i] { ran.push_back(int(i)); };
            renderer.addCommand(&commands[i]);
        }
        EXPECT_EQ(renderer.queuedCount(), commands.size());
        renderer.render();
        EXPECT_EQ(ran, c.expected);
        EXPECT_EQ(renderer.queuedCount(), 0u);
    }
}

TEST(RenderQueue, CommandQueuedWhileRenderingRunsNextFrame) {
    auto& renderer = Renderer::getInstance();
    std::vector<std::string> ran;
    CustomCommand late;
    // Its order is lower than that of the command which adds it, so it would sort ahead of it if
    // both belonged to one frame.
    late.init(-10);
    late.func = [&] { ran.push_back("late"); };
    CustomCommand first;
    first.init(0);
    first.func = [&] {
        ran.push_back("first");
        renderer.addCommand(&late);
    };
    renderer.addCommand(&first);
    renderer.render();
    EXPECT_EQ(ran, std::vector<std::string>({"first"}));
    // The command survives the render() that was running when it was added, instead of being
    // dropped when that frame's queue is cleared.
    ASSERT_EQ(renderer.queuedCount(), 1u);
    renderer.render();
    EXPECT_EQ(ran, std::vector<std::string>({"first", "late"}));
}

TEST(RenderQueue, CountsDrawCallsPerFrame) {
    auto& renderer = Renderer::getInstance();
    CustomCommand draws;
    draws.init(0);
    draws.func = [&] { renderer.countDrawCall(3); };
    renderer.addCommand(&draws);
    renderer.render();
    EXPECT_EQ(renderer.lastFrameDrawCalls(), 3);
    // A frame without commands reports 0, which shows that the count starts afresh and does not
    // add up over frames.
    renderer.render();
    EXPECT_EQ(renderer.lastFrameDrawCalls(), 0);
}

TEST(GLStateCache, SkipsRedundantBindsAndInvalidateForgets) {
    rendertest::context(kFrame, kFrame);
    GLuint textures[2];
    glGenTextures(2, textures);
    GLProgram* program = GLProgram::builtinColor();
    ASSERT_NE(program, nullptr);
    // These two helpers ask GL itself, so the checks compare the cache's effect with the real
    // state.
    auto boundTexture = [] {
        GLint name = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &name);
        return GLuint(name);
    };
    auto boundProgram = [] {
        GLint name = 0;
        glGetIntegerv(GL_CURRENT_PROGRAM, &name);
        return GLuint(name);
    };

    // Starts from unknown state, so the three requests below must reach GL.
    GLStateCache::invalidate();
    GLStateCache::bindTexture2D(textures[0]);
    GLStateCache::useProgram(program->getProgram());
    GLStateCache::setBlending(true);
    EXPECT_EQ(boundTexture(), textures[0]);
    EXPECT_EQ(boundProgram(), program->getProgram());
    EXPECT_TRUE(glIsEnabled(GL_BLEND));

    // Foreign GL changes behind the cache's back: a redundant request is skipped ...
    glBindTexture(GL_TEXTURE_2D, textures[1]);
    glUseProgram(0);
    glDisable(GL_BLEND);
    // The cache still holds these values from before, so it makes no GL call and the foreign state
    // stays in place; the next three checks detect the skip by finding it.
    GLStateCache::bindTexture2D(textures[0]);
    GLStateCache::useProgram(program->getProgram());
    GLStateCache::setBlending(true);
    EXPECT_EQ(boundTexture(), textures[1]);
    EXPECT_EQ(boundProgram(), 0u);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));

    // ... until invalidate() makes the cache forget what it believed.
    GLStateCache::invalidate();
    EXPECT_EQ(GLStateCache::currentTexture2D(), GLStateCache::kUnknownName);
    GLStateCache::bindTexture2D(textures[0]);
    GLStateCache::useProgram(program->getProgram());
    GLStateCache::setBlending(true);
    EXPECT_EQ(boundTexture(), textures[0]);
    EXPECT_EQ(boundProgram(), program->getProgram());
    EXPECT_TRUE(glIsEnabled(GL_BLEND));

    // Binding the unknown name forgets only the texture binding.
    GLStateCache::bindTexture2D(GLStateCache::kUnknownName);
    // With the binding forgotten, the next request must reach GL even though the same texture was
    // the last one requested through the cache.
    glBindTexture(GL_TEXTURE_2D, 0);
    GLStateCache::bindTexture2D(textures[0]);
    EXPECT_EQ(boundTexture(), textures[0]);

    // Deleting the bound texture forgets it, so a new texture with a reused name gets bound.
    GLStateCache::deleteTexture(textures[0]);
    // GL may hand out a deleted name again. If the cache still remembered it, binding the new
    // texture would be skipped as redundant.
    EXPECT_EQ(GLStateCache::currentTexture2D(), GLStateCache::kUnknownName);
    // Leaves blending off for the tests that follow in the same context.
    GLStateCache::setBlending(false);
    glDeleteTextures(1, &textures[1]);
}

TEST(GLProgram, BrokenShaderGivesNullptrAndLogsTheCompilerText) {
    rendertest::context(kFrame, kFrame);
    struct Case {
        const char* name;
        std::string vertex, fragment;
        std::string logged;
    };
    const std::string goodVertex = "attribute vec4 a_position; void main() { gl_Position = a_position; }";
    const std::string goodFragment = "precision mediump float; void main() { gl_FragColor = vec4(1.0); }";
    // The vertex case expects the undeclared identifier, which comes from the driver's own
    // message. The link case uses two shaders that compile separately, but the fragment shader
    // reads a varying the vertex shader never declares, so only linking fails.
    const std::vector<Case> cases = {
        {"vertex", "void main() { gl_Position = undefinedThing; }", goodFragment, "undefinedThing"},
        {"fragment", goodVertex, "void main() { gl_FragColor = vec4(1.0) }",
         "fragment shader failed to compile"},
        {"link", goodVertex,
         "precision mediump float; varying vec4 v_missing; void main() { gl_FragColor = v_missing; }",
         "failed to link"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for each case keeps an earlier message from satisfying a later check.
        LogCapture capture;
        EXPECT_EQ(GLProgram::createWithSources(c.vertex, c.fragment), nullptr);
        EXPECT_TRUE(capture.contains(c.logged)) << capture.text();
    }
    LogCapture capture;
    EXPECT_EQ(GLProgram::createWithFilenames("shader/none.vsh", "shader/none.fsh"), nullptr);
    // The log must name the file that could not be read.
    EXPECT_TRUE(capture.contains("shader/none.vsh")) << capture.text();
}

TEST(GLProgram, BindsAttributesAndCachesUniforms) {
    rendertest::context(kFrame, kFrame);
    // Attribute locations take effect only when a program is linked, so they are passed in at
    // creation. Asking for 2 and leaving 1 free makes it unlikely that the linker's own choice
    // matches by chance.
    GLProgram* program = GLProgram::createWithFilenames(
        "shader/texure.vsh", "shader/texure.fsh",
        {{GLProgram::ATTRIBUTE_NAME_POSITION, 0}, {GLProgram::ATTRIBUTE_NAME_TEX_COORD, 2}});
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(program->getAttribLocation(GLProgram::ATTRIBUTE_NAME_POSITION), 0);
    EXPECT_EQ(program->getAttribLocation(GLProgram::ATTRIBUTE_NAME_TEX_COORD), 2);
    const GLint wvp = program->getUniformLocation("WVP");
    EXPECT_GE(wvp, 0);
    EXPECT_GE(program->getUniformLocation("diffuse"), 0);
    // A repeated lookup must give the same location as the first.
    EXPECT_EQ(program->getUniformLocation("WVP"), wvp);
    // -1 is GL's answer for a name that is not an active uniform.
    EXPECT_EQ(program->getUniformLocation("noSuchUniform"), -1);
    // Gives up the test's own reference; the program is not used after this.
    program->release();
}

TEST(TextureCache, OneTexturePerNameNullptrWhenMissingAndRemoveAllEmpties) {
    rendertest::context(kFrame, kFrame);
    const std::string dir = testing::TempDir() + "texture_cache/";
    std::filesystem::create_directories(dir);
    Image picture;
    picture.width = 2;
    picture.height = 1;
    // Two pixels of four bytes: opaque red, then green with alpha 128.
    picture.pixels = {255, 0, 0, 255, 0, 255, 0, 128};
    ASSERT_TRUE(picture.savePNG(dir + "a.png"));
    ASSERT_TRUE(picture.savePNG(dir + "b.png"));
    {
        std::vector<unsigned char> garbage = {'n', 'o', 't', ' ', 'p', 'n', 'g'};
        FILE* f = std::fopen((dir + "garbage.png").c_str(), "wb");
        std::fwrite(garbage.data(), 1, garbage.size(), f);
        std::fclose(f);
    }

    auto& cache = TextureCache::getInstance();
    // The cache is a singleton, so textures left by other code would upset the size() checks.
    cache.removeAllTextures();
    Texture2D* a = cache.addImage(dir + "a.png");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->getPixelsWide(), 2);
    EXPECT_EQ(a->getPixelsHigh(), 1);
    // A second request returns the same object, not another upload of the file.
    EXPECT_EQ(cache.addImage(dir + "a.png"), a);
    EXPECT_EQ(cache.getTextureForKey(dir + "a.png"), a);
    Texture2D* b = cache.addImage(dir + "b.png");
    EXPECT_NE(b, a);
    EXPECT_EQ(cache.size(), 2u);
    {
        LogCapture capture;
        EXPECT_EQ(cache.addImage(dir + "missing.png"), nullptr);
        EXPECT_EQ(cache.addImage(dir + "garbage.png"), nullptr);
        EXPECT_EQ(cache.addImage(""), nullptr);
    }
    // Failed loads leave no entry behind, so the count is still that of a.png and b.png.
    EXPECT_EQ(cache.size(), 2u);

    // After the frame's autorelease pool is drained the cache holds the only reference; a
    // holder's reference keeps the texture alive after the cache lets it go.
    AutoreleasePool::current().drain();
    EXPECT_EQ(a->getReferenceCount(), 1u);
    // Raises the count to 2; removing the key then drops the cache's reference and leaves this
    // one. Without it the texture would be destroyed and the raw pointer a would dangle.
    RefPtr<Texture2D> held(a);
    cache.removeTextureForKey(dir + "a.png");
    EXPECT_EQ(cache.getTextureForKey(dir + "a.png"), nullptr);
    EXPECT_EQ(held->getReferenceCount(), 1u);
    // The GL texture lives as long as the object, not as long as its cache entry.
    EXPECT_TRUE(glIsTexture(held->getName()));
    cache.removeAllTextures();
    EXPECT_EQ(cache.size(), 0u);
    EXPECT_EQ(cache.getTextureForKey(dir + "b.png"), nullptr);
    // An emptied cache still works: the same name is loaded from disk again.
    EXPECT_NE(cache.addImage(dir + "b.png"), nullptr);
    cache.removeAllTextures();
}
