// Chart text codec on a full chart (262 144 rows, the most the game plays), beside a plain
// std::istringstream decoder of the same format. Reports MB/s, rows/s and heap allocations per
// pass, and at the end how many times faster the game's decoder is than the reference.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "Classes/GameBM/bmVazade.h"
#include "bench/support/AllocationCounter.h"

namespace {

// A full chart as the editor writes it: mostly taps and trace points, some flicks, curves and
// commands, rising times, positions on and between the lanes.
const std::vector<NoteData>& fullChart() {
    // Built once from a fixed seed, so each benchmark and each run works on the same rows.
    static const std::vector<NoteData> rows = [] {
        std::vector<NoteData> r;
        r.reserve(kVazadeMaxRows);
        unsigned seed = 2024;
        int t = 3847;
        for (int i = 0; i < kVazadeMaxRows - 1; ++i) {
            // A linear congruential step; unsigned overflow wraps by definition, which the
            // generator relies on. The fields below take different bits of the same value.
            seed = seed * 1103515245u + 12345u;
            // Gives 0 to 15, so out of 16 rows about 7 are taps, 5 trace points, 2 flicks, 1 a
            // curve and 1 a command.
            const int kind = static_cast<int>(seed >> 24) % 16;
            // Each step is 20 to 219, so times strictly rise; even 262 143 steps of 219 stay near
            // 57 million, well inside an int.
            t += 20 + static_cast<int>(seed >> 8) % 200;
            // The + 1 makes NOTE_W itself a possible position.
            const int p = static_cast<int>(seed >> 4) % (NOTE_W + 1);
            if (kind < 7)
                r.push_back({NOTE_TYPE_TAP, t, p, 0});
            else if (kind < 12)
                r.push_back({NOTE_TYPE_TRACE, t, p, kind == 11 ? 1 : 0});
            else if (kind < 14)
                r.push_back({NOTE_TYPE_FLICK, t, p, kind - 12});
            else if (kind < 15)
                r.push_back({NOTE_TYPE_CURVE, t, p, 0});
            else
                r.push_back({NOTE_TYPE_COMMAND, t, 0, 3});
        }
        // The loop stops one row short to leave room for this one, which makes the total exactly
        // kVazadeMaxRows.
        r.push_back({NOTE_TYPE_TERMINATE, 0, 0, 1});
        return r;
    }();
    return rows;
}

// Encodes the chart on the first call and keeps the text. The decode benchmarks call this before
// they read the allocation counter, so that work is in neither their time nor their count.
const std::string& fullChartText() {
    static const std::string text = [] {
        gVazadeSetDebugOutput(nullptr);
        return gVazadeEncode(fullChart().data());
    }();
    return text;
}

// The obvious decoder: one std::getline per line, one std::istringstream per line.
int referenceDecode(const std::string& text, NoteData* table) {
    // Returns the number of rows stored, the terminating row included. Nothing checks the size of
    // table, so the caller must provide room for every row up to the terminator.
    std::istringstream in(text);
    std::string line;
    int count = 0;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        NoteData row{};
        long long param = 0;
        // A line without four readable numbers, such as an empty one, is skipped and takes no
        // place in the table.
        if (!(fields >> row.mType >> row.mT >> row.mP >> param)) continue;
        row.mParam = param;
        table[count++] = row;
        if (row.mType == NOTE_TYPE_TERMINATE) break;
    }
    return count;
}

// Turns totals over all passes into rates and an average: 500 allocations in 10 iterations are
// reported as 50 per pass. The row rate assumes that each pass handles kVazadeMaxRows rows.
void report(benchmark::State& state, size_t bytes, long allocations) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kVazadeMaxRows);
    state.counters["allocs/pass"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
}

void BM_Decode(benchmark::State& state) {
    const std::string& text = fullChartText();
    const long before = bench::allocations();
    for (auto _ : state) benchmark::DoNotOptimize(gVazadeDecode(text));
    const long allocations = bench::allocations() - before;
    // Checks what the last pass left in the game's own table, after the count is closed, so that a
    // decoder that stops early is reported as an error and not as a fast one.
    if (gVazadeLength(gVazadeData()) != kVazadeMaxRows)
        state.SkipWithError("decoded chart has the wrong length");
    report(state, text.size(), allocations);
}
BENCHMARK(BM_Decode)->Unit(benchmark::kMillisecond);

void BM_ReferenceDecode(benchmark::State& state) {
    const std::string& text = fullChartText();
    // Allocated before the counter is read, so the count holds only what the decoding itself
    // allocates.
    std::vector<NoteData> table(kVazadeTableRows);
    const long before = bench::allocations();
    for (auto _ : state) benchmark::DoNotOptimize(referenceDecode(text, table.data()));
    const long allocations = bench::allocations() - before;
    // One more pass outside the timed loop, made only to check the row count.
    if (referenceDecode(text, table.data()) != kVazadeMaxRows)
        state.SkipWithError("reference decoder disagrees");
    report(state, text.size(), allocations);
}
BENCHMARK(BM_ReferenceDecode)->Unit(benchmark::kMillisecond);

void BM_Encode(benchmark::State& state) {
    gVazadeSetDebugOutput(nullptr);
    const std::vector<NoteData>& rows = fullChart();
    size_t bytes = 0;
    const long before = bench::allocations();
    for (auto _ : state) {
        std::string text = gVazadeEncode(rows.data());
        // The rows do not change between passes, so the size from the last pass stands for each of
        // them.
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    report(state, bytes, bench::allocations() - before);
}
BENCHMARK(BM_Encode)->Unit(benchmark::kMillisecond);

void BM_ReferenceEncode(benchmark::State& state) {
    const std::vector<NoteData>& rows = fullChart();
    size_t bytes = 0;
    const long before = bench::allocations();
    for (auto _ : state) {
        std::ostringstream out;
        for (const NoteData& r : rows) {
            // The cast writes the parameter as an unsigned number: -1 would come out as
            // 18446744073709551615.
            out << r.mType << ' ' << r.mT << ' ' << r.mP << ' ' << static_cast<unsigned long long>(r.mParam)
                << '\n';
        }
        std::string text = out.str();
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    report(state, bytes, bench::allocations() - before);
}
BENCHMARK(BM_ReferenceEncode)->Unit(benchmark::kMillisecond);

// Prints the usual table, then the game's codec against the reference for each direction.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    // Stores seconds per iteration under the benchmark's name: 4 s over 200 iterations gives 0.02.
    // Aggregate rows such as means, and runs without iterations, are left out; a repeated run of
    // the same name replaces the earlier value.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
                mSeconds[run.benchmark_name()] =
                    run.real_accumulated_time / static_cast<double>(run.iterations);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // The ratios wait until here because each needs two benchmarks to have finished.
    void Finalize() override {
        ConsoleReporter::Finalize();
        ratio("decode", "BM_Decode", "BM_ReferenceDecode");
        ratio("encode", "BM_Encode", "BM_ReferenceEncode");
    }

  private:
    void ratio(const char* what, const std::string& ours, const std::string& reference) {
        // A command-line filter can leave out either side; without this test operator[] would
        // insert a zero and the division would be meaningless.
        if (!mSeconds.count(ours) || !mSeconds.count(reference)) return;
        std::printf("%s: %.2f ms per full chart, %.1fx the std::istringstream reference (%.2f ms)\n", what,
                    mSeconds[ours] * 1e3, mSeconds[reference] / mSeconds[ours], mSeconds[reference] * 1e3);
    }
    std::map<std::string, double> mSeconds;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Initialize removes the flags it knows from argv, so whatever is left is a mistyped option
    // and ends the program before a long run starts.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
