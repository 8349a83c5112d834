#include "engine/backends/desktop/SdlAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstdlib>

#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"

namespace engine {
namespace desktop {

namespace {

constexpr int kChannels = 16;

bool openMixer() {
    // SDL would otherwise catch SIGINT and SIGTERM as a quit event for an event loop the game
    // does not run, and the program would no longer end when asked to.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) == 0) return true;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
}

int mixVolume(float volume) {
    return int(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f);
}

}  // namespace

std::unique_ptr<SdlAudio> SdlAudio::open() {
    if (!openMixer()) {
        log("SdlAudio: no sound device (%s); playing silently", SDL_GetError());
        // The dummy driver mixes into nothing at the device's pace, so timing stays as with sound.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        if (!openMixer()) {
            log("SdlAudio: SDL audio cannot start: %s", SDL_GetError());
            return nullptr;
        }
    }
    std::unique_ptr<SdlAudio> audio(new SdlAudio());
    const char* driver = SDL_GetCurrentAudioDriver();
    audio->mDriver = driver ? driver : "";
    Mix_AllocateChannels(kChannels);
    log("SdlAudio: mixer open on the %s driver", audio->mDriver.c_str());
    return audio;
}

SdlAudio::~SdlAudio() {
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    for (auto& entry : mChunks)
        if (entry.second) Mix_FreeChunk(entry.second);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* SdlAudio::chunk(const std::string& path) {
    auto found = mChunks.find(path);
    if (found != mChunks.end()) return found->second;
    const std::string full = FileUtils::getInstance().fullPathForFilename(path);
    Mix_Chunk* loaded = full.empty() ? nullptr : Mix_LoadWAV(full.c_str());
    // A missing or unreadable sound is remembered as such, so it is reported once.
    if (!loaded) log("SdlAudio: cannot load effect %s: %s", path.c_str(), full.empty() ? "not found" : Mix_GetError());
    mChunks[path] = loaded;
    return loaded;
}

void SdlAudio::preloadEffect(const std::string& path) {
    chunk(path);
}

unsigned int SdlAudio::playEffect(const std::string& path) {
    Mix_Chunk* sound = chunk(path);
    if (!sound) return 0;
    Mix_VolumeChunk(sound, mixVolume(mEffectsVolume));
    if (Mix_PlayChannel(-1, sound, 0) < 0) return 0;  // every channel busy
    return ++mLastId;
}

void SdlAudio::stopBackgroundMusic() {
    Mix_HaltMusic();
}

void SdlAudio::pauseBackgroundMusic() {
    Mix_PauseMusic();
}

void SdlAudio::resumeBackgroundMusic() {
    Mix_ResumeMusic();
}

void SdlAudio::setBackgroundMusicVolume(float volume) {
    Mix_VolumeMusic(mixVolume(volume));
}

void SdlAudio::setEffectsVolume(float volume) {
    mEffectsVolume = std::clamp(volume, 0.0f, 1.0f);
}

}  // namespace desktop
}  // namespace engine
