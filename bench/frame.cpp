// One game frame without GL: all ten actor categories and all 72 cards, with 2 000 actors and
// 2 000 drawables spread over them. Reports the time per frame and the heap allocations per
// frame (counted by replacing the global operator new), which must be zero.
#include <benchmark/benchmark.h>

#include "bench/support/AllocationCounter.h"
#include "Classes/DDSystem/dsAction.h"
#include "Classes/DDSystem/dvVision.h"
#include "engine/core/Log.h"

namespace {

// Work comparable to a light play object: a little arithmetic on its own state.
struct BenchActor : DSAction {
    explicit BenchActor(DA_ACTOR category) : DSAction(category) {}
    int daAction() override {
        mPhase = mPhase * 0.99f + 0.01f;
        benchmark::DoNotOptimize(mPhase);
        return 1;
    }
    float mPhase = 0;
};

struct BenchDraw : DVDraw {
    explicit BenchDraw(DV_CARD card) : DVDraw(card) {}
    int dvdDraw() override {
        ++mFrames;
        benchmark::DoNotOptimize(mFrames);
        return 1;
    }
    int mFrames = 0;
};

void BM_Frame(benchmark::State& state) {
    const int count = int(state.range(0));
    DSVision vision;
    vision.dvVisionInitial();
    DSAction::daActionInitial();
    for (int i = 0; i < count; ++i) {
        new BenchActor(i % DA_ACTOR_MAX);
        new BenchDraw(i % DV_CARD_MAX);
    }
    // Building the objects allocates; the counter shows the replacement is in effect.
    const long setup = bench::allocations();
    const long before = setup;
    for (auto _ : state) {
        for (DA_ACTOR category = 0; category < DA_ACTOR_MAX; ++category) DSAction::daActionProcess(category);
        vision.dvVisionProcess();
    }
    const long allocations = bench::allocations() - before;
    state.counters["allocs_per_frame"] = double(allocations) / double(state.iterations());
    state.counters["objects"] = double(count);
    state.counters["setup_allocs"] = double(setup);
    engine::setLogSink([](const std::string&) {});
    DSAction::daActionDispose();
    vision.dvVisionDispose();
    engine::setLogSink(nullptr);
}
BENCHMARK(BM_Frame)->Arg(2000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
