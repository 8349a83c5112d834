// What Mesa's software renderer allocates inside the GL calls the play screen makes: the C
// allocations (malloc and its siblings) of the main thread per call pattern, on a 540 x 960
// headless context, 1 000 calls a run after 200 to warm up, in frames of 40 calls (the rasteriser
// finishes each).
// These set the floor of the driver allocations per frame in bench_notes: one per draw call, one
// more after a change of texture, and two more for a batch written with glBufferSubData (none for
// one copied into the persistently mapped ring).
#include <benchmark/benchmark.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "bench/support/AllocationCounter.h"
#include "engine/backends/headless/HeadlessGL.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/render/GLProgram.h"
#include "engine/render/StreamBuffer.h"

namespace {

constexpr int kQuadsMax = 64;

struct Vertex {
    float x, y, u, v, r, g, b, a;
};

// The context, a textured program, two textures, quads in client memory, an index buffer of two
// triangles a quad and a stream buffer of each kind.
struct Bench {
    Bench() {
        engine::setLogSink([](const std::string&) {});
        gl = engine::headless::HeadlessGL::create(540, 960);
        if (!gl) return;
        gl->makeCurrent();
        program = engine::GLProgram::builtinTextured();
        program->use();
        program->setUniformMVP(engine::Mat4());
        glGenTextures(2, textures);
        const unsigned char white[4] = {255, 255, 255, 255};
        for (GLuint t : textures) {
            glBindTexture(GL_TEXTURE_2D, t);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        }
        for (int q = 0; q < kQuadsMax; ++q)
            for (int k = 0; k < 4; ++k)
                vertices.push_back({-0.9f + 0.02f * q + 0.01f * (k / 2), 0.01f * (k % 2), 0, 0, 1, 1, 1, 1});
        std::vector<GLushort> indices;
        for (int q = 0; q < kQuadsMax; ++q) {
            const GLushort v = GLushort(4 * q);
            for (GLushort i : {v, GLushort(v + 1), GLushort(v + 2), GLushort(v + 2), GLushort(v + 1), GLushort(v + 3)})
                indices.push_back(i);
        }
        glGenBuffers(1, &indexBuffer);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(GLushort)), indices.data(),
                     GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        const std::size_t ring = 4 * 1024 * 4 * sizeof(Vertex);
        mapped = std::make_unique<engine::StreamBuffer>(ring);
        subData = std::make_unique<engine::StreamBuffer>(ring, engine::StreamBuffer::Upload::SUB_DATA);
        for (int a : {engine::GLProgram::ATTRIB_POSITION, engine::GLProgram::ATTRIB_TEX_COORD,
                      engine::GLProgram::ATTRIB_COLOR})
            glEnableVertexAttribArray(GLuint(a));
    }
    void pointAt(const void* base) {
        const char* b = static_cast<const char*>(base);
        glVertexAttribPointer(engine::GLProgram::ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), b);
        glVertexAttribPointer(engine::GLProgram::ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), b + 8);
        glVertexAttribPointer(engine::GLProgram::ATTRIB_COLOR, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), b + 16);
    }
    // quads from client memory, as one strip (one quad) or indexed triangles.
    void drawClient(int quads) {
        pointAt(vertices.data());
        if (quads == 1) {
            glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
            return;
        }
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
        glDrawElements(GL_TRIANGLES, 6 * quads, GL_UNSIGNED_SHORT, nullptr);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    // quads written into the stream buffer (or none written: drawn from where they were last).
    void drawBuffered(engine::StreamBuffer* ring, int quads, bool write) {
        static std::size_t last = 0;
        if (write) last = ring->write(vertices.data(), std::size_t(quads) * 4 * sizeof(Vertex));
        else glBindBuffer(GL_ARRAY_BUFFER, ring->name());
        pointAt(reinterpret_cast<const void*>(last));
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
        glDrawElements(GL_TRIANGLES, 6 * quads, GL_UNSIGNED_SHORT, nullptr);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
    // A frame of 40 calls ends: the rings fence what they left, the rasteriser finishes.
    void endFrame() {
        mapped->endFrame();
        subData->endFrame();
        glFinish();
    }
    std::unique_ptr<engine::headless::HeadlessGL> gl;
    engine::GLProgram* program = nullptr;
    GLuint textures[2] = {};
    std::vector<Vertex> vertices;
    GLuint indexBuffer = 0;
    std::unique_ptr<engine::StreamBuffer> mapped, subData;
};

Bench& bench() {
    static Bench* b = new Bench();
    return *b;
}

// Runs call(i) 200 times, then counts the C allocations of 1 000 more.
void run(benchmark::State& state, const std::function<void(Bench&, int)>& call) {
    Bench& b = bench();
    if (!b.gl) {
        state.SkipWithError("no headless GL context");
        return;
    }
    double perCall = 0;
    for (auto _ : state) {
        for (int i = 0; i < 200; ++i) call(b, i);
        b.endFrame();
        const long c0 = long(alloccount::counts().c);
        for (int i = 0; i < 1000; ++i) {
            call(b, i);
            if (i % 40 == 39) b.endFrame();
        }
        perCall = double(long(alloccount::counts().c) - c0) / 1000;
        b.endFrame();
    }
    state.counters["driver_allocs_per_call"] = perCall;
}

void texture(Bench& b, int i) {
    glBindTexture(GL_TEXTURE_2D, b.textures[i % 2]);
}

}  // namespace

BENCHMARK_CAPTURE(run, BindTextureAlone, [](Bench& b, int i) { texture(b, i); })->Iterations(1);
BENCHMARK_CAPTURE(run, UploadMatrixAlone, [](Bench& b, int) {
    b.program->setUniformMVP(engine::Mat4());
})->Iterations(1);
BENCHMARK_CAPTURE(run, ClientMemoryQuad, [](Bench& b, int) { b.drawClient(1); })->Iterations(1);
BENCHMARK_CAPTURE(run, ClientMemoryQuadAfterMatrix, [](Bench& b, int) {
    b.program->setUniformMVP(engine::Mat4());
    b.drawClient(1);
})->Iterations(1);
BENCHMARK_CAPTURE(run, ClientMemoryQuadAfterTexture, [](Bench& b, int i) {
    texture(b, i);
    b.drawClient(1);
})->Iterations(1);
BENCHMARK_CAPTURE(run, ClientMemory30Quads, [](Bench& b, int) { b.drawClient(30); })->Iterations(1);
BENCHMARK_CAPTURE(run, BufferQuadsNotWritten, [](Bench& b, int) { b.drawBuffered(b.mapped.get(), 30, false); })
    ->Iterations(1);
BENCHMARK_CAPTURE(run, SubDataWriteAlone, [](Bench& b, int) {
    b.subData->write(b.vertices.data(), 4 * sizeof(Vertex));
    glBindBuffer(GL_ARRAY_BUFFER, 0);
})->Iterations(1);
BENCHMARK_CAPTURE(run, SubData30Quads, [](Bench& b, int) { b.drawBuffered(b.subData.get(), 30, true); })
    ->Iterations(1);
BENCHMARK_CAPTURE(run, SubData30QuadsAfterTexture, [](Bench& b, int i) {
    texture(b, i);
    b.drawBuffered(b.subData.get(), 30, true);
})->Iterations(1);
BENCHMARK_CAPTURE(run, Mapped30Quads, [](Bench& b, int) { b.drawBuffered(b.mapped.get(), 30, true); })
    ->Iterations(1);
BENCHMARK_CAPTURE(run, Mapped30QuadsAfterTexture, [](Bench& b, int i) {
    texture(b, i);
    b.drawBuffered(b.mapped.get(), 30, true);
})->Iterations(1);
BENCHMARK_CAPTURE(run, Finish, [](Bench&, int) { glFinish(); })->Iterations(1);

BENCHMARK_MAIN();
