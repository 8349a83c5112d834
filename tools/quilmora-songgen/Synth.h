#pragma once
// A small synthesizer: instruments that add their sound into a mono track at exact sample
// positions, so a drum hit or a plucked note starts on the sample its time names. Noise comes from
// a seeded stream: the same song renders to the same samples on every machine.
#include <cstdint>
#include <string>
#include <vector>

namespace songgen {

constexpr int kSampleRate = 44100;

// A frequency in hertz from a MIDI note number (69 is A 440 Hz).
double midiHz(double note);

class Track {
  public:
    Track(double seconds, uint32_t seed);

    double seconds() const { return double(mSamples.size()) / kSampleRate; }
    const std::vector<float>& samples() const { return mSamples; }

    // Drums: a pitched kick, a snare (tone and noise), a closed or open hi-hat.
    void kick(double at, double gain);
    void snare(double at, double gain);
    void hat(double at, double gain, bool open);
    // A plucked string (Karplus-Strong) of the given length in seconds.
    void pluck(double at, double length, double hz, double gain);
    // A saw bass through a low-pass filter.
    void bass(double at, double length, double hz, double gain);
    // A soft chord of detuned saws with a slow attack and release.
    void pad(double at, double length, const std::vector<double>& hz, double gain);
    // A bell: a sine with an inharmonic partial.
    void bell(double at, double length, double hz, double gain);
    // A rising noise sweep (a band-pass filter gliding up).
    void sweep(double at, double length, double gain);

    // Fades the first and last seconds in and out.
    void fade(double in, double out);
    // Scales to a peak of `peak` (0..1) through a gentle limiter.
    void normalise(double peak);

  private:
    float noise();
    size_t sampleAt(double seconds) const;
    void add(size_t index, double value);

    std::vector<float> mSamples;
    uint32_t mNoise;
};

// 16-bit PCM mono WAV; false when the file cannot be written.
bool writeWav(const std::string& path, const std::vector<float>& samples, int rate = kSampleRate);

}  // namespace songgen
