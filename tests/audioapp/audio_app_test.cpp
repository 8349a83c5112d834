/*
 * Drives AudioEngine and Application through their getInstance() accessors and reads back, from
 * the recording backends behind them, which calls arrived, in what order and with what result.
 * Both shared recorders outlive a test, so the tests that compare a shared recorder's call list
 * reset it first. The installed engine and the version environment variable also cross tests, and
 * a test that changes one of them puts it back before it ends.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "engine/app/Application.h"
#include "engine/audio/AudioEngine.h"
#include "engine/backends/headless/RecordingApplication.h"
#include "engine/backends/headless/RecordingAudio.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"

using engine::Application;
using engine::AudioEngine;
using engine::RecordingApplication;
using engine::RecordingAudio;

namespace {

// A real sound file in a temporary folder, removed at the end of the test.
class TemporarySound {
  public:
    TemporarySound() {
        // mkdtemp overwrites the X's in its argument with a unique suffix, so the template has to
        // be a writable array and not a pointer to a literal.
        char dir[] = "/tmp/quilmora-audio-XXXXXX";
        mDir = mkdtemp(dir);
        mPath = mDir + "/SE_Decide.wav";
        engine::FileUtils::getInstance().writeStringToFile("RIFF", mPath);
    }
    ~TemporarySound() {
        engine::FileUtils::getInstance().removeFile(mPath);
        // rmdir takes only an empty directory, so the file has to go first.
        rmdir(mDir.c_str());
    }
    const std::string& path() const { return mPath; }

  private:
    std::string mDir;
    std::string mPath;
};

TEST(AudioEngine, HeadlessDefaultRecordsCallsAndKeepsState) {
    RecordingAudio& audio = RecordingAudio::shared();
    audio.reset();
    ASSERT_EQ(&AudioEngine::getInstance(), &audio);

    TemporarySound sound;
    const std::string missing = "game/se/no_such_sound.wav";
    engine::LogCapture log;
    AudioEngine& engine = AudioEngine::getInstance();
    engine.preloadEffect(sound.path());
    engine.preloadEffect(missing);
    unsigned int first = engine.playEffect(sound.path());
    unsigned int none = engine.playEffect(missing);
    unsigned int second = engine.playEffect(sound.path());
    engine.pauseBackgroundMusic();
    EXPECT_TRUE(audio.isBackgroundMusicPaused());
    engine.resumeBackgroundMusic();
    EXPECT_FALSE(audio.isBackgroundMusicPaused());
    // Paused a second time so that the check below can show stopBackgroundMusic clearing the
    // paused state as well.
    engine.pauseBackgroundMusic();
    engine.stopBackgroundMusic();
    engine.setEffectsVolume(0.5f);
    engine.setBackgroundMusicVolume(1.5f);
    EXPECT_EQ(audio.backgroundMusicVolume(), 1.0f);
    engine.setBackgroundMusicVolume(-0.25f);

    // A missing file gives id 0 and uses up no number, so the next sound that is found gets 2 and
    // not 3.
    EXPECT_EQ(first, 1u);
    EXPECT_EQ(none, 0u);
    EXPECT_EQ(second, 2u);
    EXPECT_TRUE(audio.isPreloaded(sound.path()));
    EXPECT_FALSE(audio.isPreloaded(missing));
    EXPECT_FALSE(audio.isBackgroundMusicPaused());
    EXPECT_EQ(audio.effectsVolume(), 0.5f);
    EXPECT_EQ(audio.backgroundMusicVolume(), 0.0f);
    EXPECT_TRUE(log.contains("AudioEngine: sound not found: " + missing));
    // Volumes are logged after clamping to 0..1: the 1.5 passed in appears as 1.00 and -0.25 as
    // 0.00. Calls that fail are logged too.
    const std::vector<std::string> expected = {
        "preloadEffect " + sound.path(),
        "preloadEffect " + missing + " (not found)",
        "playEffect " + sound.path() + " -> 1",
        "playEffect " + missing + " -> 0",
        "playEffect " + sound.path() + " -> 2",
        "pauseBackgroundMusic",
        "resumeBackgroundMusic",
        "pauseBackgroundMusic",
        "stopBackgroundMusic",
        "setEffectsVolume 0.50",
        "setBackgroundMusicVolume 1.00",
        "setBackgroundMusicVolume 0.00",
    };
    EXPECT_EQ(audio.calls(), expected);

    audio.reset();
    EXPECT_TRUE(audio.calls().empty());
    EXPECT_FALSE(audio.isPreloaded(sound.path()));
    EXPECT_EQ(audio.effectsVolume(), 1.0f);
}

TEST(AudioEngine, AnInstalledEngineReplacesTheDefaultUntilRemoved) {
    RecordingAudio installed;
    AudioEngine::install(&installed);
    EXPECT_EQ(&AudioEngine::getInstance(), &installed);
    AudioEngine::getInstance().pauseBackgroundMusic();
    // The installed engine is a local of this test and is used in place, so it has to be taken out
    // before the test returns.
    AudioEngine::install(nullptr);
    EXPECT_EQ(&AudioEngine::getInstance(), &RecordingAudio::shared());
    EXPECT_EQ(installed.calls(), std::vector<std::string>{"pauseBackgroundMusic"});
}

TEST(Application, HeadlessDefaultOpensAbsoluteAddressesAndRecordsEnd) {
    RecordingApplication& app = RecordingApplication::shared();
    app.reset();
    ASSERT_EQ(&Application::getInstance(), &app);

    struct Case {
        const char* url;
        bool opened;
    };
    // An address opens when it has a scheme that starts with a letter and holds no blank, and
    // something after the colon; slashes are not needed, as mailto shows.
    const Case cases[] = {
        {"https://example.com/help?a=1", true},
        {"market://details?id=quilmora", true},
        {"mailto:support@example.com", true},
        {"", false},
        {"example.com/no-scheme", false},
        {"https:", false},
        {":missing", false},
        {"1http://x", false},
        {"ht tp://x", false},
    };
    std::vector<std::string> expectedCalls, expectedOpened;
    for (const Case& c : cases) {
        EXPECT_EQ(Application::getInstance().openURL(c.url), c.opened) << c.url;
        // Refused addresses are expected in the call list with false, but not in the list of
        // opened ones.
        expectedCalls.push_back(std::string("openURL ") + c.url + (c.opened ? " -> true" : " -> false"));
        if (c.opened) expectedOpened.push_back(c.url);
    }
    EXPECT_FALSE(app.endRequested());
    Application::getInstance().end();
    expectedCalls.push_back("end");

    EXPECT_TRUE(app.endRequested());
    EXPECT_EQ(app.calls(), expectedCalls);
    EXPECT_EQ(app.openedURLs(), expectedOpened);
    app.reset();
    EXPECT_FALSE(app.endRequested());
}

TEST(Application, VersionIsASettingWithADefault) {
    unsetenv("QUILMORA_APP_VERSION");
    EXPECT_EQ(Application::getInstance().getVersion(), "1.0.0");
    // A variable that is set but empty counts like an unset one. The value is read anew on each
    // call, so a change shows at once.
    setenv("QUILMORA_APP_VERSION", "", 1);
    EXPECT_EQ(Application::getInstance().getVersion(), "1.0.0");
    setenv("QUILMORA_APP_VERSION", "2.3.10", 1);
    EXPECT_EQ(Application::getInstance().getVersion(), "2.3.10");
    unsetenv("QUILMORA_APP_VERSION");
}

}  // namespace
