/*
 * Answers sound requests without playing anything: files are looked up for real, results and
 * volumes are kept as state, and record() adds one line per request to the call list, including
 * requests for sounds that were not found.
 */
#include "engine/backends/headless/RecordingAudio.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

float clampVolume(float volume) {
    return std::clamp(volume, 0.0f, 1.0f);
}

std::string volumeText(float volume) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%.2f", volume);
    return buf;
}

bool soundExists(const std::string& path) {
    if (FileUtils::getInstance().isFileExist(path)) return true;
    log("AudioEngine: sound not found: %s", path.c_str());
    return false;
}

}  // namespace

AudioEngine& AudioEngine::defaultAudioEngine() {
    return RecordingAudio::shared();
}

RecordingAudio& RecordingAudio::shared() {
    static RecordingAudio audio;
    return audio;
}

void RecordingAudio::preloadEffect(const std::string& path) {
    bool found = soundExists(path);
    if (found) mPreloaded.insert(path);
    record("preloadEffect " + path + (found ? "" : " (not found)"));
}

unsigned int RecordingAudio::playEffect(const std::string& path) {
    // Ids start at 1 and a missing sound gives 0 without using one up: found, missing, found
    // returns 1, 0, 2.
    unsigned int id = soundExists(path) ? ++mLastId : 0;
    record("playEffect " + path + " -> " + std::to_string(id));
    return id;
}

void RecordingAudio::stopBackgroundMusic() {
    mMusicPaused = false;
    record("stopBackgroundMusic");
}

void RecordingAudio::pauseBackgroundMusic() {
    mMusicPaused = true;
    record("pauseBackgroundMusic");
}

void RecordingAudio::resumeBackgroundMusic() {
    mMusicPaused = false;
    record("resumeBackgroundMusic");
}

void RecordingAudio::setBackgroundMusicVolume(float volume) {
    // Clamped before it is recorded, so a request for 1.5 is kept as 1 and listed as "1.00".
    mMusicVolume = clampVolume(volume);
    record("setBackgroundMusicVolume " + volumeText(mMusicVolume));
}

void RecordingAudio::setEffectsVolume(float volume) {
    mEffectsVolume = clampVolume(volume);
    record("setEffectsVolume " + volumeText(mEffectsVolume));
}

// Effect ids start again at 1 and both volumes return to full.
void RecordingAudio::reset() {
    *this = RecordingAudio();
}

}  // namespace engine
