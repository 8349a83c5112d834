// The time of one write of the save store while it holds an edited chart of 10 000 rows: the
// dump, the cipher, the file written and flushed to the disk, and the cloud copy.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "Classes/data/EditData.h"
#include "Classes/data/GameKeys.h"
#include "Classes/data/GameSetting.h"
#include "Classes/data/SimpleSave.h"
#include "Classes/data/UserData.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"

namespace {
std::string chartOfRows(int rows) {
    std::string text;
    for (int row = 0; row < rows; ++row) {
        text += std::to_string(1 + row % 3) + " " + std::to_string(1000 + row * 125) + " " +
                std::to_string(row * 97 % 769) + " 0\n";
    }
    return text + "0 0 0 1\n";
}

void BM_SaveWithEditedChart(benchmark::State& state) {
    char pattern[] = "/tmp/qm_bench_save_XXXXXX";
    if (!mkdtemp(pattern)) {
        state.SkipWithError("no temporary directory");
        return;
    }
    engine::setLogSink([](const std::string&) {});
    engine::FileUtils::getInstance().setWritablePath(pattern);
    UserData::setUid("bench");
    GameSetting::setSpeed(5);
    EditData::setVazade(chartOfRows(static_cast<int>(state.range(0))));
    SimpleSave* store = SimpleSave::getInstance();
    for (auto _ : state) store->save();
    state.counters["file_bytes"] =
        static_cast<double>(std::filesystem::file_size(SimpleSave::savePath()));
    std::filesystem::remove_all(pattern);
}
// The part of a write that does not touch the disk: the dump of the store and its cipher.
void BM_DumpAndEncipher(benchmark::State& state) {
    Json::object store{{"0", Json(Json::object{{"KEY_UID", Json("bench")}})},
                       {"4", Json(Json::object{{"KEY_VAZADE", Json(chartOfRows(static_cast<int>(state.range(0))))}})}};
    const std::string key = GameKeys::saveKey();
    for (auto _ : state) benchmark::DoNotOptimize(SimpleSave::xorEncode(Json(store).dump(), key));
}
}  // namespace

BENCHMARK(BM_SaveWithEditedChart)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DumpAndEncipher)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
