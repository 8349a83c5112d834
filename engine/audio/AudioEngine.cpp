/*
 * Holds the installed engine as a bare pointer: install nullptr before destroying it.
 */
#include "engine/audio/AudioEngine.h"

namespace engine {

namespace {
AudioEngine* sInstalled = nullptr;
}

void AudioEngine::install(AudioEngine* engine) {
    sInstalled = engine;
}

AudioEngine* AudioEngine::installed() {
    return sInstalled;
}

}  // namespace engine
