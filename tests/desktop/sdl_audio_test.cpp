// The desktop's sound effects through SDL2_mixer on SDL's "disk" driver, which writes the mix to a
// file: what the game plays is what reaches the device.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "engine/backends/desktop/SdlAudio.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"

namespace fs = std::filesystem;
using engine::desktop::SdlAudio;

namespace {

// A mono 16-bit WAV of a 440 Hz tone.
void writeTone(const fs::path& path, double seconds) {
    const int rate = 44100, samples = int(rate * seconds);
    std::vector<int16_t> pcm(samples);
    // With a peak of 12000 the tone at full volume falls in the 8000 to 32767 range checked below,
    // and at 0.25 it would come out near 3000, inside 1500 to 5000.
    for (int i = 0; i < samples; ++i) pcm[i] = int16_t(12000 * std::sin(2 * M_PI * 440 * i / rate));
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&out](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&out](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    const uint32_t bytes = uint32_t(samples * 2);
    out << "RIFF";
    // The RIFF size leaves out the first 8 bytes: 4 for WAVE, 24 for the format chunk and 8 for
    // the data chunk's header make 36, and the samples follow.
    u32(36 + bytes);
    out << "WAVEfmt ";
    u32(16), u16(1), u16(1), u32(rate), u32(rate * 2), u16(2), u16(16);
    out << "data";
    u32(bytes);
    out.write(reinterpret_cast<const char*>(pcm.data()), bytes);
}

// The loudest sample the device received (the mixer's default format is signed 16-bit).
int loudest(const fs::path& mix) {
    std::ifstream in(mix, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    int peak = 0;
    // Stopping at i + 1 leaves out a lone last byte, and an empty mix gives a peak of 0.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        // Each byte goes through uint8_t first, since a negative char would spread its sign over
        // the other byte: 0xF0 then 0x01 gives 0x01F0, or 496.
        const int16_t v = int16_t(uint8_t(bytes[i]) | uint8_t(bytes[i + 1]) << 8);
        peak = std::max(peak, std::abs(int(v)));
    }
    return peak;
}

TEST(SdlAudio, EffectsReachTheDeviceAtTheirVolumeAndAMissingOneIsRefused) {
    // The process id keeps test processes that run at once out of each other's files.
    const fs::path dir = fs::temp_directory_path() / ("qm-sdl-audio-" + std::to_string(getpid()));
    fs::create_directories(dir);
    writeTone(dir / "tone.wav", 0.3);
    engine::FileUtils::getInstance().setSearchPaths({dir.string() + "/"});
    // Capturing from before the loop lets the check after it find what the missing.wav case
    // logged.
    engine::LogCapture log;

    struct Case {
        float volume;
        const char* effect;
        bool plays;
        int minPeak, maxPeak;
    };
    const Case cases[] = {
        {1.0f, "tone.wav", true, 8000, 32767},
        {0.25f, "tone.wav", true, 1500, 5000},
        {0.0f, "tone.wav", true, 0, 0},
        {1.0f, "missing.wav", false, 0, 0},
    };
    for (const Case& c : cases) {
        const fs::path mix = dir / "mix.raw";
        // SDL reads these variables when it opens the audio device, so they have to be set before
        // open().
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", mix.c_str(), 1);
        std::unique_ptr<SdlAudio> audio = SdlAudio::open();
        ASSERT_NE(audio, nullptr);
        EXPECT_EQ(audio->driver(), "disk");
        audio->setEffectsVolume(c.volume);
        audio->preloadEffect(c.effect);
        EXPECT_EQ(audio->playEffect(c.effect) != 0, c.plays) << c.effect;
        // The disk driver writes at the device's pace.
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        // The SdlAudio is destroyed before its output is read, and the next case opens a new one.
        audio.reset();
        const int peak = loudest(mix);
        EXPECT_GE(peak, c.minPeak) << c.effect << " at " << c.volume;
        EXPECT_LE(peak, c.maxPeak) << c.effect << " at " << c.volume;
    }
    EXPECT_TRUE(log.contains("cannot load effect missing.wav"));
    unsetenv("SDL_AUDIODRIVER");
    fs::remove_all(dir);
}

}  // namespace
