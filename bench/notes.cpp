// The densest minute of play: 20 notes a second for 60 s (taps, flicks, curves, traces and the
// tap variants mixed), autoplayed and drawn on the headless GL context. Reports per frame the time
// of the actor pass and of the drawing pass, the heap allocations of each pass in frames that
// create no note and launch no effect (counted by replacing the global operator new; goal: none),
// all allocations, and the GL draw calls.
//
// With --frames=N it only plays N frames (for callgrind: --toggle-collect='BMPlayHarness::runActors()'
// gives the deterministic instruction count of the actor pass).
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "Classes/GameBM/Score/Score.h"
#include "Classes/GameBM/Stage/bmPlayHarness.h"
#include "engine/backends/headless/HeadlessGL.h"
#include "engine/core/Log.h"
#include "engine/render/Renderer.h"

namespace {
std::atomic<long> gAllocations{0};
}  // namespace

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
#pragma GCC diagnostic pop

namespace {

// 1200 notes from 1 s on, one every 50 ms, the kinds in turn; a trace spans three rows.
std::string denseMinute() {
    static const int kKinds[] = {1, 2, 15, 4, 16, 17, 1, 18, 19, 20, 2, 1};
    static const int kLanes[] = {76, 230, 384, 537, 691};
    std::string text;
    for (int i = 0; i < 1200; ++i) {
        const int t = 1000 + i * 50, p = kLanes[(i * 3) % 5];
        const int kind = kKinds[i % 12];
        if (kind == 4) {
            text += "4 " + std::to_string(t) + " " + std::to_string(p) + " 0\n";
            text += "4 " + std::to_string(t + 20) + " " + std::to_string(p + 20) + " 0\n";
            text += "4 " + std::to_string(t + 40) + " " + std::to_string(p) + " 1\n";
        } else {
            text += std::to_string(kind) + " " + std::to_string(t) + " " + std::to_string(p) + " " +
                    std::to_string(kind == 2 ? i % 4 : 0) + "\n";
        }
    }
    return text + "0 61000 0 0\n";
}

struct DensePlay {
    DensePlay() {
        gl = engine::headless::HeadlessGL::create(540, 960);
        if (!gl) return;
        gl->makeCurrent();
        restart();
    }
    void restart() {
        harness.reset();
        BMPlayHarness::Options o;
        o.draw = true;
        harness = std::make_unique<BMPlayHarness>(chart, o);
        harness->setAutoplay(true);
        harness->stepUntil(1.0f);  // the first notes are on the field
    }
    // One frame; returns false after the minute (the play is then restarted).
    bool frame() {
        if (harness->playTime() > 61.0f) {
            restart();
            return false;
        }
        const Score* s = harness->score();
        const int created = s->mCreated, judged = s->mJudged, points = s->mPoints;
        harness->beginFrame();
        long a0 = gAllocations.load();
        auto t0 = std::chrono::steady_clock::now();
        harness->runActors();
        auto t1 = std::chrono::steady_clock::now();
        long a1 = gAllocations.load();
        harness->runDrawing();
        auto t2 = std::chrono::steady_clock::now();
        long a2 = gAllocations.load();
        harness->endFrame();
        engine::Renderer::getInstance().render();
        drawCalls = engine::Renderer::getInstance().lastFrameDrawCalls();
        actorSec = std::chrono::duration<double>(t1 - t0).count();
        drawSec = std::chrono::duration<double>(t2 - t1).count();
        actorAllocs = a1 - a0;
        drawAllocs = a2 - a1;
        // Notes and effects are made on creation, judgement and trace hold ticks.
        quiet = s->mCreated == created && s->mJudged == judged && s->mPoints == points;
        return true;
    }
    engine::LogCapture log;
    std::string chart = denseMinute();
    std::unique_ptr<engine::headless::HeadlessGL> gl;
    std::unique_ptr<BMPlayHarness> harness;
    double actorSec = 0, drawSec = 0;
    long actorAllocs = 0, drawAllocs = 0;
    int drawCalls = 0;
    bool quiet = false;
};

DensePlay& play() {
    static DensePlay* p = new DensePlay();
    return *p;
}

void BM_DenseMinute(benchmark::State& state, bool drawing) {
    DensePlay& p = play();
    if (!p.gl) {
        state.SkipWithError("no headless GL context");
        return;
    }
    double quietFrames = 0, quietAllocs = 0, allocs = 0, calls = 0, frames = 0, live = 0;
    for (auto _ : state) {
        while (!p.frame()) {
        }
        state.SetIterationTime(drawing ? p.drawSec : p.actorSec);
        const long a = drawing ? p.drawAllocs : p.actorAllocs;
        allocs += double(a);
        if (p.quiet) {
            ++quietFrames;
            quietAllocs += double(a);
        }
        calls += p.drawCalls;
        live += double(p.harness->score()->mCreated - p.harness->score()->mJudged);
        ++frames;
    }
    state.counters["allocs_per_frame"] = allocs / frames;
    state.counters["allocs_quiet_frame"] = quietFrames > 0 ? quietAllocs / quietFrames : 0;
    state.counters["quiet_frames"] = quietFrames;
    state.counters["draw_calls"] = calls / frames;
    state.counters["live_notes"] = live / frames;
}

BENCHMARK_CAPTURE(BM_DenseMinute, ActorPass, false)->UseManualTime()->Iterations(3600)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_DenseMinute, DrawPass, true)->UseManualTime()->Iterations(3600)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--frames=", 9) == 0) {
            const int n = std::atoi(argv[i] + 9);
            DensePlay& p = play();
            if (!p.gl) return 1;
            for (int f = 0; f < n; ++f) p.frame();
            std::printf("frames %d created %d judged %d perfect %d points %d\n", n, p.harness->score()->mCreated,
                        p.harness->score()->mJudged, p.harness->score()->mCount[EVAL_PERFECT],
                        p.harness->score()->mPoints);
            return 0;
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
