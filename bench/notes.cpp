// The densest minute of play: 20 notes a second for 60 s (taps, flicks, curves, traces and the
// tap variants mixed), autoplayed and drawn with the generated pictures on a 540 x 960 headless GL
// context. Reports per frame the time of the actor pass, of the drawing pass (the game's GL calls
// issued) and until the frame is drawn (glFinish: Mesa's software rasteriser), the heap
// allocations of each pass (counted by replacing the global operator new), the GL driver's
// allocations in the frame (malloc and its siblings, which Mesa calls) and the GL draw calls.
//
// --one-by-one draws every picture with its own draw call and transform upload from client memory,
// as the game did before it batched the pictures of a card into a vertex buffer.
//
// --allocations plays the minute once recording the call stack of every allocation and sorts them:
// inside library calls (Mesa, LLVM) or game code, and game code into note and effect creation or
// elsewhere (goal: none), listing the places of the latter.
//
// With --frames=N it only plays N frames (for callgrind: --toggle-collect='BMPlayHarness::runActors()'
// gives the deterministic instruction count of the actor pass).
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <execinfo.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "Classes/DDSystem/ddGLHelper.h"
#include "Classes/GameBM/Score/Score.h"
#include "support/DenseChart.h"
#include "support/PlayHarness.h"
#include "engine/backends/headless/HeadlessGL.h"
#include "engine/core/Log.h"
#include "engine/render/GL.h"
#include "engine/render/Renderer.h"
#include "bench/support/AllocationCounter.h"

namespace {
// The call stack of one allocation made while recording, kept in a buffer made beforehand so that
// recording allocates nothing.
struct AllocRecord {
    int pass;
    int depth;
    void* stack[24];
};
constexpr int kRecordMax = 1 << 16;
AllocRecord* gRecords = nullptr;
std::atomic<int> gRecordCount{0};
// The pass being recorded: 0 actors, 1 drawing, -1 none.
std::atomic<int> gRecordPass{-1};
thread_local bool tRecording = false;

void record(bool cxx) {
    if (!cxx) return;  // C allocations (the unwinder's among them) are not recorded
    const int pass = gRecordPass.load(std::memory_order_relaxed);
    if (!gRecords || pass < 0 || tRecording) return;
    tRecording = true;
    const int k = gRecordCount.fetch_add(1, std::memory_order_relaxed);
    if (k < kRecordMax) {
        gRecords[k].pass = pass;
        gRecords[k].depth = backtrace(gRecords[k].stack, 24);
    }
    tRecording = false;
}
}  // namespace


namespace {

// Draws every picture on its own, as before the pictures were batched (--one-by-one).
bool gOneByOne = false;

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
        o.screenWidth = gl->width();
        o.screenHeight = gl->height();
        o.screenWidth = gl->width();
        o.screenHeight = gl->height();
        harness = std::make_unique<BMPlayHarness>(chart, o);
        harness->setAutoplay(true);
        DDGLHelper::getInstance()->setBatching(!gOneByOne);
        harness->stepUntil(1.0f);  // the first notes are on the field
        engine::Renderer::getInstance().render();  // the draw calls of those frames are not counted
    }
    // One frame; returns false after the minute (the play is then restarted).
    bool frame() {
        if (harness->playTime() > 61.0f) {
            restart();
            return false;
        }
        harness->beginFrame();
        const long c0 = long(alloccount::counts().c);
        long a0 = bench::allocations();
        auto t0 = std::chrono::steady_clock::now();
        gRecordPass = 0;
        harness->runActors();
        gRecordPass = -1;
        auto t1 = std::chrono::steady_clock::now();
        long a1 = bench::allocations();
        gRecordPass = 1;
        harness->runDrawing();
        gRecordPass = -1;
        auto t2 = std::chrono::steady_clock::now();
        long a2 = bench::allocations();
        const long c2 = long(alloccount::counts().c);
        // The rasteriser's threads finish the frame before the next actor pass runs.
        glFinish();
        auto t3 = std::chrono::steady_clock::now();
        const long c1 = long(alloccount::counts().c);
        harness->endFrame();
        engine::Renderer::getInstance().render();
        drawCalls = engine::Renderer::getInstance().lastFrameDrawCalls();
        actorSec = std::chrono::duration<double>(t1 - t0).count();
        drawSec = std::chrono::duration<double>(t2 - t1).count();
        drawnSec = std::chrono::duration<double>(t3 - t1).count();
        actorAllocs = a1 - a0;
        drawAllocs = a2 - a1;
        driverAllocs = c1 - c0;
        driverDrawAllocs = c2 - c0;
        return true;
    }
    engine::LogCapture log;
    std::string chart = gDenseMinuteChart();
    std::unique_ptr<engine::headless::HeadlessGL> gl;
    std::unique_ptr<BMPlayHarness> harness;
    double actorSec = 0, drawSec = 0, drawnSec = 0;
    long actorAllocs = 0, drawAllocs = 0;
    // C allocations (the GL driver's, Mesa's) of the whole frame, actor pass to glFinish.
    long driverAllocs = 0;
    // Those of them made while the drawing pass issued its GL calls (the actor pass makes none).
    long driverDrawAllocs = 0;
    int drawCalls = 0;
};

DensePlay& play() {
    static DensePlay* p = new DensePlay();
    return *p;
}

enum class Pass { kActors, kDrawing, kDrawn };

void BM_DenseMinute(benchmark::State& state, Pass pass) {
    DensePlay& p = play();
    if (!p.gl) {
        state.SkipWithError("no headless GL context");
        return;
    }
    double allocs = 0, driver = 0, driverDraw = 0, calls = 0, frames = 0, live = 0;
    int mostCalls = 0;
    double driverFrames = 0;  // frames in which the driver allocated at all
    for (auto _ : state) {
        while (!p.frame()) {
        }
        state.SetIterationTime(pass == Pass::kActors    ? p.actorSec
                               : pass == Pass::kDrawing ? p.drawSec
                                                        : p.drawnSec);
        allocs += double(pass == Pass::kActors ? p.actorAllocs : p.drawAllocs);
        calls += p.drawCalls;
        mostCalls = std::max(mostCalls, p.drawCalls);
        driver += double(p.driverAllocs);
        driverDraw += double(p.driverDrawAllocs);
        driverFrames += p.driverAllocs > 0 ? 1 : 0;
        live += double(p.harness->score()->mCreated - p.harness->score()->mJudged);
        ++frames;
    }
    state.counters["allocs_per_frame"] = allocs / frames;
    state.counters["draw_calls"] = calls / frames;
    state.counters["draw_calls_max"] = mostCalls;
    state.counters["driver_allocs_per_frame"] = driver / frames;
    state.counters["driver_allocs_drawing"] = driverDraw / frames;
    state.counters["driver_alloc_frames"] = driverFrames / frames;
    state.counters["live_notes"] = live / frames;
}

BENCHMARK_CAPTURE(BM_DenseMinute, ActorPass, Pass::kActors)
    ->UseManualTime()
    ->Iterations(3600)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_DenseMinute, DrawPass, Pass::kDrawing)
    ->UseManualTime()
    ->Iterations(3600)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_DenseMinute, FrameDrawn, Pass::kDrawn)
    ->UseManualTime()
    ->Iterations(3600)
    ->Unit(benchmark::kMicrosecond);

// Where an allocation came from: the functions of its stack, innermost first, and whether the
// first frame outside the C and C++ runtimes belongs to the program (else to a library: GL).
struct Origin {
    std::vector<std::string> functions;
    bool inProgram = false;
};

// Game functions whose allocations are note or effect creation.
const char* const kCreation[] = {
    "GameBm::bmCreateNote",          // a note with its drawable
    "BMNoteBase::ntRegionCreate",    // a note's touch region, once per note
    "BMNoteTapRadiate::makeDecoys",  // a radiate note's decoys, once per note
    "EOXLauncher::gLaunch",          // hit, miss and trace-hold effects
    "EFFOXBubble::daAction",         // a hit burst's next bubble generation, its only allocation
};

class Symbols {
  public:
    Symbols() {
        Dl_info self;
        dladdr(reinterpret_cast<void*>(&record), &self);
        mProgram = self.dli_fname;
    }
    // Names the program's addresses through addr2line, libraries by their file.
    void resolve(const std::set<void*>& pcs) {
        std::string command = "addr2line -f -C -e " + mProgram;
        std::vector<void*> asked;
        for (void* pc : pcs) {
            Dl_info info;
            if (!dladdr(pc, &info) || !info.dli_fname) {
                mNames[pc] = {"?", false};
            } else if (mProgram == info.dli_fname) {
                char offset[32];
                std::snprintf(
                    offset, sizeof(offset), " %#lx",
                    static_cast<unsigned long>(static_cast<char*>(pc) - static_cast<char*>(info.dli_fbase)));
                command += offset;
                asked.push_back(pc);
            } else {
                const char* slash = std::strrchr(info.dli_fname, '/');
                mNames[pc] = {slash ? slash + 1 : info.dli_fname, false};
            }
        }
        FILE* out = popen(command.c_str(), "r");
        char line[4096];
        for (void* pc : asked) {
            std::string function = out && std::fgets(line, sizeof(line), out) ? line : "?";
            if (out) std::fgets(line, sizeof(line), out);  // file:line
            function.erase(function.find_last_not_of('\n') + 1);
            mNames[pc] = {function, true};
        }
        if (out) pclose(out);
    }
    Origin origin(const AllocRecord& r) const {
        Origin o;
        bool owner = false;
        for (int i = 1; i < r.depth; ++i) {
            const auto& [name, inProgram] = mNames.at(pc(r.stack[i]));
            const bool runtime = name.rfind("libstdc++", 0) == 0 || name.rfind("libc.", 0) == 0 ||
                                 name.rfind("libgcc", 0) == 0 || name.rfind("operator new", 0) == 0 ||
                                 name.rfind("std::", 0) == 0 || name.rfind("__gnu_cxx::", 0) == 0;
            if (!owner && !runtime) {
                owner = true;
                o.inProgram = inProgram;
            }
            if (inProgram) o.functions.push_back(name);
        }
        return o;
    }
    // A return address points after its call: one byte back lies in the calling line.
    static void* pc(void* ret) { return static_cast<char*>(ret) - 1; }

  private:
    std::string mProgram;
    std::map<void*, std::pair<std::string, bool>> mNames;
};

// The innermost creation function of the stack, or none.
const char* creationOf(const Origin& o) {
    for (const std::string& f : o.functions)
        for (const char* c : kCreation)
            if (f.rfind(c, 0) == 0) return c;
    return nullptr;
}

int reportAllocations() {
    static AllocRecord records[kRecordMax];
    backtrace(records[0].stack, 1);  // loads the unwinder before recording
    DensePlay& p = play();
    if (!p.gl) return 1;
    gRecords = records;
    int frames = 0;
    while (p.frame()) ++frames;
    gRecords = nullptr;
    const int count = std::min(gRecordCount.load(), kRecordMax);
    std::set<void*> pcs;
    for (int k = 0; k < count; ++k)
        for (int i = 1; i < records[k].depth; ++i) pcs.insert(Symbols::pc(records[k].stack[i]));
    Symbols symbols;
    symbols.resolve(pcs);
    static const char* const kPass[2] = {"actor pass", "drawing pass"};
    for (int pass = 0; pass < 2; ++pass) {
        long all = 0, library = 0, creation = 0;
        std::map<std::string, long> elsewhere, created;
        for (int k = 0; k < count; ++k) {
            if (records[k].pass != pass) continue;
            ++all;
            const Origin o = symbols.origin(records[k]);
            if (!o.inProgram) {
                ++library;
                continue;
            }
            std::string chain;
            for (size_t i = 0; i < o.functions.size() && i < 4; ++i) chain += "\n      " + o.functions[i];
            if (const char* c = creationOf(o)) {
                ++creation;
                ++created[c];
            } else {
                ++elsewhere[chain];
            }
        }
        const long game = all - library, other = game - creation;
        std::printf(
            "%s, %d frames: %.3f allocations a frame; inside library calls %.3f; game code %.3f, of which "
            "note and effect creation %.3f and elsewhere %.3f\n",
            kPass[pass], frames, double(all) / frames, double(library) / frames, double(game) / frames,
            double(creation) / frames, double(other) / frames);
        for (const auto& [site, n] : created) std::printf("  creation %-32s %ld\n", site.c_str(), n);
        for (const auto& [chain, n] : elsewhere) std::printf("  elsewhere %ld x%s\n", n, chain.c_str());
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    alloccount::gOnAllocation = record;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--one-by-one") == 0) gOneByOne = true;
        if (std::strcmp(argv[i], "--allocations") == 0) return reportAllocations();
        if (std::strncmp(argv[i], "--frames=", 9) == 0) {
            const int n = std::atoi(argv[i] + 9);
            DensePlay& p = play();
            if (!p.gl) return 1;
            for (int f = 0; f < n; ++f) p.frame();
            // Every frame the harness ran, the count-in to the first notes included.
            std::printf("frames %d (in all %lld) created %d judged %d perfect %d points %d\n", n,
                        static_cast<long long>(p.harness->frames()), p.harness->score()->mCreated,
                        p.harness->score()->mJudged, p.harness->score()->mCount[EVAL_PERFECT],
                        p.harness->score()->mPoints);
            return 0;
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
