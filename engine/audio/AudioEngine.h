#pragma once
// Sound effects and background music. A backend installs its implementation; without one, the
// default of the backend linked into the program is used (the headless one records every call).
#include <string>

namespace engine {

class AudioEngine {
  public:
    virtual ~AudioEngine() = default;

    // Loads a sound effect ahead of its first play (a content name or a full path).
    virtual void preloadEffect(const std::string& path) = 0;
    // Starts a sound effect; returns its play id, 0 when it could not be played.
    virtual unsigned int playEffect(const std::string& path) = 0;

    virtual void stopBackgroundMusic() = 0;
    virtual void pauseBackgroundMusic() = 0;
    virtual void resumeBackgroundMusic() = 0;

    // Volumes from 0 (silent) to 1 (full); values outside are clamped.
    virtual void setBackgroundMusicVolume(float volume) = 0;
    virtual void setEffectsVolume(float volume) = 0;

    // The installed engine, else the linked backend's default.
    static AudioEngine& getInstance() {
        AudioEngine* engine = installed();
        return engine ? *engine : defaultAudioEngine();
    }
    // Installs an engine (not owned); nullptr goes back to the default.
    static void install(AudioEngine* engine);

  private:
    static AudioEngine* installed();
    // Supplied by the backend linked into the program.
    static AudioEngine& defaultAudioEngine();
};

}  // namespace engine
