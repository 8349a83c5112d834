// One drawn frame of a busy play field on the headless backend (Mesa's software renderer):
// 300 note pictures, 20 hit bursts and 3 digit-font print queues over the base line and header.
// Reports the time per frame, the GL draw calls per frame and the heap allocations per frame of
// the drawing code (counted by replacing the global operator new), which must be zero.
// --one-by-one draws every picture with its own draw call, as before the pictures of a card were
// batched.
#include <benchmark/benchmark.h>

#include <string>

#include "Classes/DDSystem/ddGLHelper.h"
#include "bench/support/AllocationCounter.h"
#include "engine/backends/headless/HeadlessGL.h"
#include "engine/core/Log.h"
#include "engine/render/Renderer.h"
#include "support/FieldScene.h"

namespace {

bool gOneByOne = false;

void BM_FieldDrawFrame(benchmark::State& state) {
    const int w = int(state.range(0)), h = int(state.range(1));
    engine::setLogSink([](const std::string&) {});
    auto gl = engine::headless::HeadlessGL::create(w, h);
    if (!gl) {
        state.SkipWithError("no headless GL context");
        return;
    }
    gl->makeCurrent();
    glViewport(0, 0, w, h);
    {
        field::FieldScene scene(w, h, 0);
        new field::FieldHeader(0.6f);
        DDGLHelper::getInstance()->setBatching(!gOneByOne);
        const DDRC_TEX pictures[] = {23, 27, 28, 24, 26};
        for (int i = 0; i < 300; ++i) scene.addNote(pictures[i % 5], i % 5, 20.0f + 1.5f * i);
        for (int i = 0; i < 20; ++i) {
            const DCvec at = BMBaseLine::sThis->blFieldTransform().dcTransform(DCvec(-120.0f + 12 * i, 0, 0));
            scene.hit(at);
        }
        // A few logic frames so the bubble chains have spawned; from then on only drawing runs.
        for (int f = 0; f < 4; ++f) scene.frame();

        long allocations = 0;
        int drawCalls = 0;
        for (auto _ : state) {
            field::clearFrame();
            const long before = bench::allocations();
            scene.queuePrints(987654, 95, 321);
            scene.drawOnly();
            allocations += bench::allocations() - before;
            engine::Renderer::getInstance().render();
            drawCalls = engine::Renderer::getInstance().lastFrameDrawCalls();
            glFinish();
        }
        state.counters["draw_calls"] = drawCalls;
        state.counters["allocs_per_frame"] =
            benchmark::Counter(double(allocations), benchmark::Counter::kAvgIterations);
    }
}
BENCHMARK(BM_FieldDrawFrame)
    ->Args({540, 960})
    ->Args({1080, 1920})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--one-by-one") gOneByOne = true;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
