#pragma once
// The headless audio engine: plays nothing, keeps every call in order so tests can read what the
// game asked for, and tracks the state a real engine would (preloaded effects, paused music,
// volumes). Effects are looked up through FileUtils like real sound files.
#include <set>
#include <string>
#include <vector>

#include "engine/audio/AudioEngine.h"

namespace engine {

class RecordingAudio : public AudioEngine {
  public:
    // The instance AudioEngine::getInstance() returns when no engine is installed.
    static RecordingAudio& shared();

    void preloadEffect(const std::string& path) override;
    unsigned int playEffect(const std::string& path) override;
    void stopBackgroundMusic() override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    void setBackgroundMusicVolume(float volume) override;
    void setEffectsVolume(float volume) override;

    // One line per call, such as "playEffect game/se/SE_Decide.wav -> 1".
    const std::vector<std::string>& calls() const { return mCalls; }
    bool isPreloaded(const std::string& path) const { return mPreloaded.count(path) > 0; }
    bool isBackgroundMusicPaused() const { return mMusicPaused; }
    float backgroundMusicVolume() const { return mMusicVolume; }
    float effectsVolume() const { return mEffectsVolume; }
    // Forgets the calls and returns to the starting state.
    void reset();

  private:
    void record(std::string line) { mCalls.push_back(std::move(line)); }

    std::vector<std::string> mCalls;
    std::set<std::string> mPreloaded;
    unsigned int mLastId = 0;
    bool mMusicPaused = false;
    float mMusicVolume = 1.0f;
    float mEffectsVolume = 1.0f;
};

}  // namespace engine
