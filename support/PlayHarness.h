#pragma once
// A play of one chart without the play screen: the game system with a small stage that builds
// the note scheduler, a silent music clock on virtual time, and touches scripted at chosen play
// times and field positions (or an autoplayer that hits every note on time). Tests, benchmarks
// and the headless play tool drive it frame by frame and read the score and the live notes.
#include <memory>
#include <string>
#include <vector>

#include "Classes/DDSystem/RuraZizoredorTypes.h"
#include "Classes/DDSystem/dcMath.h"
#include "Classes/DDSystem/ddAudio.h"
#include "support/PlayerBot.h"

namespace engine {
class ManualClock;
class ScopedClock;
}  // namespace engine

class BMNoteBase;
class GameBm;
class Score;

// A music clock for a play without a video: it counts in like the video clock, then runs on the
// stage clock; pausing holds it, seeking moves it.
class BMVirtualMusic : public DDMusicPlayer {
  public:
    BMVirtualMusic() = default;
    void muStatePlay() override;
    void muPlay() override;
    using DDMusicPlayer::muPlay;
    void muStop() override;
    void muSeek(float s) override;
    void muPause() override;
    bool muIsPlaying() override { return mState == kPlaying; }
    bool muIsFinished() override { return false; }
    float muCurrent() override { return mTime; }
    bool muIsPlayingByAPI() override { return mState == kPlaying; }
};

class BMPlayHarness {
  public:
    struct Options {
        DS_STAGE stage = 5;
        // Draw every frame (needs a current GL context of the screen size, e.g. a headless host)
        // with the note pictures, the effects and the fonts.
        bool draw = false;
        // When drawing: add the device's picture folders to the search paths and install the card
        // set-up and the texture table, as the start-up does (restored when the play ends). A host
        // that did so itself turns it off.
        bool installRender = true;
        // The screen in pixels the field is laid out for (and, when drawing, the pictures chosen
        // for: below 1080 wide the low-resolution set); 0 keeps the current frame size.
        int screenWidth = 0, screenHeight = 0;
        // The player's settings for this play; the records get their earlier values back when
        // the harness goes.
        int hiSpeed = 0;
        bool fixedBar = false;
        int calibrateMs = 0;
        // Skin 1 "simple" effects, otherwise "bubble".
        int skin = 0;
        // Run the chart through the playability check first (charts from outside).
        bool validate = true;
        // Advance this clock instead of an own one (a host that already installed it).
        engine::ManualClock* clock = nullptr;
    };

    // Decodes the chart text into the chart table and builds the play; the music counts in from
    // -1 s.
    BMPlayHarness(const std::string& chartText, const Options& options);
    ~BMPlayHarness();
    BMPlayHarness(const BMPlayHarness&) = delete;
    BMPlayHarness& operator=(const BMPlayHarness&) = delete;

    // One frame: virtual time of the next frame number (1/60 s each), the touches due, the game
    // system's frame (its cards only when drawing).
    void step();
    // Steps until the play time has reached t (at most maxFrames frames); returns the frames run.
    int stepUntil(float playTime, int maxFrames = 1 << 20);
    // The separable parts of step(), for measuring: time and input, the game system's actor pass,
    // its card pass, frame end.
    void beginFrame();
    void runActors();
    void runDrawing();
    void endFrame();

    // Touches of finger 0-4 at a play time (delivered before the first frame whose play time
    // reaches it) and a field position.
    void touchDown(int finger, float playTime, const DCvec& field);
    void touchMove(int finger, float playTime, const DCvec& field);
    void touchUp(int finger, float playTime, const DCvec& field);
    // Down at t, up two frames later, at one place.
    void tap(int finger, float playTime, const DCvec& field);
    // The player bot (five fingers, on time) plays every note.
    void setAutoplay(bool on) { mAutoplay = on; }

    // Pauses the play as the pause button does (stage and music), or resumes it.
    void setPaused(bool paused);

    float playTime() const;
    Score* score() const;
    GameBm* game() const;
    std::vector<BMNoteBase*> liveNotes() const;
    // The end status handed to the play screen (1 cleared), or 0 while the play runs.
    int endStatus() const { return mEndStatus; }
    bool gameOver() const { return mGameOver; }
    int64_t frames() const { return mFrames; }
    // Where a note of position p meets the base line in the field, for aiming touches.
    static DCvec lineField(int position);

  private:
    struct Touch {
        float at;
        int kind;  // 0 down, 1 move, 2 up
        int finger;
        DCvec field;
    };
    void deliverDue();
    void deliver(const Touch& touch);
    void autoplay();
    // A touch meant for a play time, stamped with the engine clock instant of that play time.
    static void deliverTouch(int kind, int finger, const DCvec& field, float playTime);

    Options mOptions;
    std::unique_ptr<engine::ManualClock> mOwnClock;
    std::unique_ptr<engine::ScopedClock> mScope;
    // What the play changed and gives back at its end.
    std::vector<std::string> mSavedSearchPaths;
    float mSavedFrameW = 0, mSavedFrameH = 0;
    engine::ManualClock* mClock = nullptr;
    // The clock's time at frame 0.
    double mStartTime = 0;
    std::vector<Touch> mTouches;
    bool mAutoplay = false;
    PlayerBot mBot{PlayerBot::kMaxFingers};
    std::vector<BotTouch> mBotTouches;
    int mEndStatus = 0;
    bool mGameOver = false;
    int64_t mFrames = 0;

    static BMPlayHarness* sThis;
};
