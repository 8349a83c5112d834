/*
 * Each instrument turns its start time into a sample index, computes its wave one sample at a time
 * and adds it to the shared buffer, so overlapping sounds mix by plain addition. Those that use
 * noise also draw from one generator held by the track, so changing the order of such calls
 * changes the rendered samples. Fading and normalising work on the whole buffer and belong after
 * the last instrument, since sound added later would escape them. The finished samples then go to
 * the WAV writer, which turns them into 16-bit integers.
 */
#include "Synth.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace songgen {

namespace {
constexpr double kTwoPi = 6.283185307179586;

// A resonant state-variable filter, run one sample at a time.
struct StateVariable {
    // The filter's memory between calls: each sound needs its own instance, starting from zero.
    double low = 0, band = 0;
    double run(double in, double cutoffHz, double damping) {
        // The cutoff is held to a sixth of the sample rate, 7350 Hz, where f = 2 * sin(pi / 6) =
        // 1; larger steps would bring the feedback loop towards instability.
        const double f = 2 * std::sin(M_PI * std::min(cutoffHz, kSampleRate / 6.0) / kSampleRate);
        low += f * band;
        const double high = in - low - damping * band;
        band += f * high;
        return band;
    }
};

// Writes the lowest byte first whatever the machine's byte order: 300 in two bytes becomes 2c 01
// in hex.
void putLe(std::FILE* f, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) std::fputc(int((v >> (8 * i)) & 0xff), f);
}
}  // namespace

// Twelve notes double the frequency: 81 gives 880 Hz, 57 gives 220 Hz.
double midiHz(double note) {
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

// A zero seed becomes 1, because xorshift would stay at zero for good.
Track::Track(double seconds, uint32_t seed)
    : mSamples(size_t(std::max(0.0, seconds) * kSampleRate), 0.0f), mNoise(seed ? seed : 1) {}

float Track::noise() {
    // xorshift32: fast, seeded, the same everywhere.
    mNoise ^= mNoise << 13;
    mNoise ^= mNoise >> 17;
    mNoise ^= mNoise << 5;
    // Maps the 32-bit state to -1..1 by dividing by 2^31 and shifting down.
    return float(mNoise) / 2147483648.0f - 1.0f;
}

// Serves for lengths as well as positions; rounds to the nearest sample and takes negative times
// as 0.
size_t Track::sampleAt(double seconds) const {
    return size_t(std::llround(std::max(0.0, seconds) * kSampleRate));
}

// Samples past the end are dropped, so an instrument may ring beyond the track without checking.
void Track::add(size_t index, double value) {
    if (index < mSamples.size()) mSamples[index] += float(value);
}

void Track::kick(double at, double gain) {
    const size_t start = sampleAt(at), count = sampleAt(0.35);
    double phase = 0;
    for (size_t i = 0; i < count; ++i) {
        const double t = double(i) / kSampleRate;
        // The pitch drops from 168 Hz towards 48 Hz. The phase is summed step by step because
        // sin(2 * pi * f * t) would be wrong for a changing f.
        phase += kTwoPi * (48 + 120 * std::exp(-t * 32)) / kSampleRate;
        double v = std::sin(phase) * std::exp(-t * 8);
        // The beater's click marks the exact start.
        if (i < 132) v += 0.5 * noise() * (1.0 - double(i) / 132);
        add(start + i, gain * v);
    }
}

void Track::snare(double at, double gain) {
    const size_t start = sampleAt(at), count = sampleAt(0.22);
    StateVariable filter;
    for (size_t i = 0; i < count; ++i) {
        const double t = double(i) / kSampleRate;
        // The tone dies away faster (30) than the rattle (17), so the tail is mostly noise.
        const double tone = std::sin(kTwoPi * 185 * t) * std::exp(-t * 30);
        const double rattle = filter.run(noise(), 3200, 0.9) * std::exp(-t * 17);
        add(start + i, gain * (0.5 * tone + 1.1 * rattle));
    }
}

void Track::hat(double at, double gain, bool open) {
    const size_t start = sampleAt(at), count = sampleAt(open ? 0.3 : 0.06);
    float previous = 0;
    for (size_t i = 0; i < count; ++i) {
        const double t = double(i) / kSampleRate;
        const float n = noise();
        // The difference of two noise samples keeps only the high end.
        const double high = n - previous;
        previous = n;
        add(start + i, gain * 0.4 * high * std::exp(-t * (open ? 11 : 70)));
    }
}

void Track::pluck(double at, double length, double hz, double gain) {
    const size_t start = sampleAt(at), count = sampleAt(length + 0.25);
    // One period of the string in whole samples: 441 Hz gives a ring of 100. At least 2 are needed
    // to have a neighbour to average with.
    const size_t period = std::max<size_t>(2, size_t(kSampleRate / hz));
    std::vector<float> ring(period);
    // The burst of noise is the pluck itself; the averaging below turns it into a tone.
    for (float& s : ring) s = noise();
    const size_t releaseAt = sampleAt(length);
    for (size_t i = 0; i < count; ++i) {
        const size_t k = i % period;
        const float out = ring[k];
        // Averaging neighbours damps the string; after the note's length it is muted faster.
        const float damping = i < releaseAt ? 0.4985f : 0.46f;
        // The two halves sum to 0.997 per pass while the note is held and to 0.92 once it is
        // muted.
        ring[k] = damping * (ring[k] + ring[(k + 1) % period]);
        add(start + i, gain * out);
    }
}

void Track::bass(double at, double length, double hz, double gain) {
    const size_t start = sampleAt(at), count = sampleAt(length);
    double phase = 0, low = 0;
    for (size_t i = 0; i < count; ++i) {
        const double t = double(i) / kSampleRate;
        // Counted in cycles, not radians, so the fractional part is the position within the saw.
        phase += hz / kSampleRate;
        const double saw = 2 * (phase - std::floor(phase)) - 1;
        const double cutoff = 180 + 900 * std::exp(-t * 12);
        low += (saw - low) * (1 - std::exp(-kTwoPi * cutoff / kSampleRate));
        // A 4 ms rise and a 30 ms fall keep the note from clicking at its ends.
        const double envelope = std::min(1.0, t / 0.004) * std::min(1.0, (length - t) / 0.03);
        add(start + i, gain * low * envelope);
    }
}

void Track::pad(double at, double length, const std::vector<double>& hz, double gain) {
    const size_t start = sampleAt(at), count = sampleAt(length);
    for (double f : hz) {
        for (double detune : {-0.004, 0.0, 0.0045}) {
            // A random start for each voice keeps the detuned saws from beginning in step.
            double phase = std::fabs(noise()), low = 0;
            for (size_t i = 0; i < count; ++i) {
                const double t = double(i) / kSampleRate;
                phase += f * (1 + detune) / kSampleRate;
                const double saw = 2 * (phase - std::floor(phase)) - 1;
                low += (saw - low) * 0.06;
                const double envelope = std::min(1.0, t / 0.35) * std::min(1.0, (length - t) / 0.5);
                add(start + i, gain * 0.3 * low * std::max(0.0, envelope));
            }
        }
    }
}

void Track::bell(double at, double length, double hz, double gain) {
    const size_t start = sampleAt(at), count = sampleAt(length);
    for (size_t i = 0; i < count; ++i) {
        const double t = double(i) / kSampleRate;
        const double v = std::sin(kTwoPi * hz * t) * std::exp(-t * 6) +
                         0.35 * std::sin(kTwoPi * hz * 2.76 * t) * std::exp(-t * 11);
        add(start + i, gain * v * std::min(1.0, t / 0.002));
    }
}

void Track::sweep(double at, double length, double gain) {
    const size_t start = sampleAt(at), count = sampleAt(length);
    StateVariable filter;
    for (size_t i = 0; i < count; ++i) {
        const double share = double(i) / double(count);
        // The square holds the rise back: halfway through, the centre is at 1875 Hz of the final
        // 6000.
        const double v = filter.run(noise(), 500 + 5500 * share * share, 0.3);
        add(start + i, gain * 0.5 * v * std::sin(M_PI * share));
    }
}

void Track::fade(double in, double out) {
    const size_t inCount = sampleAt(in), outCount = sampleAt(out), n = mSamples.size();
    // The test against n covers a track shorter than the fade.
    for (size_t i = 0; i < inCount && i < n; ++i) mSamples[i] *= float(i) / float(inCount);
    for (size_t i = 0; i < outCount && i < n; ++i) mSamples[n - 1 - i] *= float(i) / float(outCount);
}

void Track::normalise(double peak) {
    float top = 0;
    for (float s : mSamples) top = std::max(top, std::fabs(s));
    // A silent track is left alone; the drive below would divide by zero.
    if (top <= 0) return;
    // Loud hits are rounded off so that the rest can sit higher.
    const double drive = 1.6 / top;
    // The loudest sample lands exactly on the peak while quieter ones gain: with a peak of 0.9,
    // one at half the top comes out near 0.65 instead of 0.45.
    const double scale = peak / std::tanh(1.6);
    for (float& s : mSamples) s = float(scale * std::tanh(s * drive));
}

bool writeWav(const std::string& path, const std::vector<float>& samples, int rate) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "wb"), std::fclose);
    if (!f) return false;
    const uint32_t dataBytes = uint32_t(samples.size() * 2);
    std::fwrite("RIFF", 1, 4, f.get());
    // The size counts what follows this field: 4 bytes of WAVE, 24 of the format chunk and 8 of
    // the data header, then the samples.
    putLe(f.get(), 36 + dataBytes, 4);
    std::fwrite("WAVEfmt ", 1, 8, f.get());
    putLe(f.get(), 16, 4);
    putLe(f.get(), 1, 2);  // PCM
    putLe(f.get(), 1, 2);  // mono
    putLe(f.get(), uint32_t(rate), 4);
    putLe(f.get(), uint32_t(rate * 2), 4);
    putLe(f.get(), 2, 2);
    putLe(f.get(), 16, 2);
    std::fwrite("data", 1, 4, f.get());
    putLe(f.get(), dataBytes, 4);
    for (float s : samples) {
        // Clamping comes before the conversion, since a value above 1 would wrap round to a
        // negative sample.
        const long v = std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f);
        putLe(f.get(), uint32_t(uint16_t(int16_t(v))), 2);
    }
    // Flushing first brings out errors of writes that were still buffered.
    return std::fflush(f.get()) == 0 && !std::ferror(f.get());
}

}  // namespace songgen
