#pragma once
// The desktop's audio engine on SDL2_mixer: sound effects are WAV (or Ogg) chunks looked up
// through FileUtils and kept once loaded; the background music is a mixer music stream. When no
// sound device opens, the mixer runs on SDL's dummy driver, so the game plays on in silence.
#include <map>
#include <memory>
#include <string>

#include "engine/audio/AudioEngine.h"

struct Mix_Chunk;

namespace engine {
namespace desktop {

class SdlAudio : public AudioEngine {
  public:
    // The mixer on the first audio driver that opens (the dummy one last); nullptr when SDL's
    // audio cannot start at all.
    static std::unique_ptr<SdlAudio> open();
    ~SdlAudio() override;

    void preloadEffect(const std::string& path) override;
    unsigned int playEffect(const std::string& path) override;
    void stopBackgroundMusic() override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    void setBackgroundMusicVolume(float volume) override;
    void setEffectsVolume(float volume) override;

    // The SDL audio driver in use ("pulseaudio", "alsa", "dummy", ...).
    const std::string& driver() const { return mDriver; }
    // Effects loaded so far, and the volume the effects play at (0..1).
    std::size_t loadedEffects() const { return mChunks.size(); }
    float effectsVolume() const { return mEffectsVolume; }

  private:
    SdlAudio() = default;
    Mix_Chunk* chunk(const std::string& path);

    std::string mDriver;
    std::map<std::string, Mix_Chunk*> mChunks;
    unsigned int mLastId = 0;
    float mEffectsVolume = 1.0f;
};

}  // namespace desktop
}  // namespace engine
