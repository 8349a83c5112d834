// The generated songs and charts of the build: the songs are as long as their manifest says,
// every chart's notes fall on the song's sounds, every chart passes the chart check and a perfect
// autoplay of it is all perfect.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "MediaTestKit.h"

namespace {

struct Wav {
    int rate = 0;
    std::vector<float> samples;
};

// The 16-bit mono PCM WAV the song generator writes.
Wav readWav(const std::string& path) {
    const std::string bytes = mediatest::readFile(path);
    Wav wav;
    if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) return wav;
    auto u32 = [&](size_t at) {
        return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
               uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
    };
    wav.rate = int(u32(24));
    for (size_t at = 44; at + 1 < bytes.size(); at += 2)
        wav.samples.push_back(float(int16_t(uint16_t(uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8))) / 32768.0f);
    return wav;
}

// Times (ms) where a note starts: every row but the terminating row, commands and the points of a
// trace after its first.
std::vector<int> noteStarts(const std::string& chart) {
    std::vector<int> starts;
    std::istringstream in(chart);
    int type, t, p;
    long long param;
    bool inTrace = false;
    while (in >> type >> t >> p >> param && type != 0) {
        if (type == 4) {
            if (!inTrace) starts.push_back(t);
            inTrace = param == 0;
        } else if (type != 30) {
            starts.push_back(t);
        }
    }
    return starts;
}

// How much louder the 15 ms after `ms` are than the 15 ms before: an onset gives a large ratio.
double onsetRatio(const Wav& wav, double ms) {
    const long at = std::lround(ms * wav.rate / 1000), span = wav.rate * 15 / 1000;
    auto energy = [&](long from, long to) {
        double e = 1e-9;
        for (long i = std::max(0L, from); i < std::min(long(wav.samples.size()), to); ++i)
            e += double(wav.samples[size_t(i)]) * wav.samples[size_t(i)];
        return e;
    };
    return energy(at, at + span) / energy(at - span, at);
}

double medianLogRatio(const Wav& wav, const std::vector<int>& starts, double shiftMs) {
    std::vector<double> logs;
    for (int t : starts) logs.push_back(std::log(onsetRatio(wav, t + shiftMs)));
    std::nth_element(logs.begin(), logs.begin() + logs.size() / 2, logs.end());
    return logs[logs.size() / 2];
}

struct ChartCase {
    std::string song;
    std::string wav;
    std::string chart;
    long durationMs;
};

std::vector<ChartCase> sampleCharts() {
    std::vector<ChartCase> cases;
    const Json manifest = mediatest::samplesManifest();
    for (const Json& song : manifest["songs"].array_items())
        for (const Json& chart : song["charts"].array_items())
            cases.push_back({song["id"].string_value(), song["wav"].string_value(), chart["file"].string_value(),
                             long(song["duration_ms"].number_value())});
    return cases;
}

std::string samplePath(const std::string& relative) {
    return std::string(QUILMORA_SAMPLES_DIR) + "/" + relative;
}

class SampleChart : public ::testing::TestWithParam<ChartCase> {};

TEST_P(SampleChart, NotesFallOnTheSongsOnsets) {
    const ChartCase& c = GetParam();
    const Wav wav = readWav(samplePath(c.wav));
    ASSERT_GT(wav.rate, 0) << c.wav;
    EXPECT_NEAR(1000.0 * double(wav.samples.size()) / wav.rate, double(c.durationMs), 1.0);
    const std::vector<int> starts = noteStarts(mediatest::readFile(samplePath(c.chart)));
    ASSERT_GE(starts.size(), 10u);
    EXPECT_LT(starts.back(), c.durationMs - 1000) << "the last note needs music after it";
    // The best alignment of the notes with the sound is where they are, within 3 ms; there a
    // typical note has at least twice the energy after it than before it.
    double bestShift = 0, best = -1e9;
    for (double shift = -40; shift <= 40; shift += 1) {
        const double score = medianLogRatio(wav, starts, shift);
        if (score > best) best = score, bestShift = shift;
    }
    EXPECT_LE(std::fabs(bestShift), 3.0) << c.chart;
    EXPECT_GE(std::exp(medianLogRatio(wav, starts, 0)), 2.0) << c.chart;
    int weak = 0;
    for (int t : starts) weak += onsetRatio(wav, t) < 1.3;
    EXPECT_LE(weak, int(starts.size() / 10)) << c.chart << ": notes without a sound of their own";
}

TEST_P(SampleChart, PassesTheCheckAndAPerfectAutoplay) {
    const std::string chart = samplePath(GetParam().chart);
    const mediatest::Run lint = mediatest::run(std::string(QUILMORA_CHART_BINARY) + " lint '" + chart + "'");
    EXPECT_EQ(lint.status, 0) << lint.out;
    EXPECT_EQ(lint.out, "");
    const mediatest::Run sim = mediatest::run(std::string(QUILMORA_SIM_BINARY) + " --no-render --chart '" + chart +
                                              "' --autoplay perfect --video-duration " +
                                              std::to_string(GetParam().durationMs / 1000 + 1) + " 2>/dev/null");
    ASSERT_EQ(sim.status, 0) << sim.out;
    std::string error;
    const Json result = Json::parse(sim.out, error);
    const Json& scores = result["scores"];
    EXPECT_EQ(result["end_status"].int_value(), 1) << sim.out;
    EXPECT_GT(scores["total"].int_value(), 0);
    EXPECT_EQ(scores["perfect"].int_value(), scores["total"].int_value()) << sim.out;
    EXPECT_EQ(scores["miss"].int_value(), 0);
}

INSTANTIATE_TEST_SUITE_P(Build, SampleChart, ::testing::ValuesIn(sampleCharts()),
                         [](const ::testing::TestParamInfo<ChartCase>& info) {
                             std::string name = info.param.chart.substr(7);  // after "charts/"
                             name = name.substr(0, name.size() - 4);
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

// The onset check itself: a chart moved off its song by a little more than a frame is caught.
TEST(SampleSongs, AShiftedChartIsCaught) {
    const std::vector<ChartCase> cases = sampleCharts();
    ASSERT_FALSE(cases.empty());
    const Wav wav = readWav(samplePath(cases.back().wav));
    std::vector<int> starts = noteStarts(mediatest::readFile(samplePath(cases.back().chart)));
    for (int& t : starts) t += 25;
    EXPECT_LT(std::exp(medianLogRatio(wav, starts, 0)), 2.0);
}

TEST(SampleSongs, EffectsAreMade) {
    for (const char* name : {"SE_Select.wav", "SE_Decide.wav"}) {
        const Wav wav = readWav(std::string(QUILMORA_SAMPLES_DIR) + "/../Resources/game/se/" + name);
        ASSERT_GT(wav.rate, 0) << name;
        const double seconds = double(wav.samples.size()) / wav.rate;
        EXPECT_GT(seconds, 0.05) << name;
        EXPECT_LT(seconds, 1.0) << name;
    }
}

}  // namespace
