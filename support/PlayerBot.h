#pragma once
// The player bot: looks at the live notes before each frame and plays them as a player would,
// with fingers 0 to fingers-1: presses a note when it reaches the line (late by a chosen offset),
// swipes a flick the way it points, follows a trace to its end, and lifts the finger after.
// It emits touches in field coordinates; fieldInputEvent turns one into the engine's input event
// for a host, the play harness hands them to the game's touch layer itself.
#include <cstdint>
#include <vector>

#include "Classes/DDSystem/dcMath.h"
#include "engine/backends/headless/InputScript.h"

struct BotTouch {
    engine::headless::InputEvent::Kind kind;
    int finger;
    DCvec field;
    // The play time the touch is meant for: a press and a flick's swipe carry the note's time
    // (plus the offset), so a host can stamp them to the millisecond; other moves and lifts
    // carry the coming frame's.
    float playTime;
};

class PlayerBot {
  public:
    static constexpr int kMaxFingers = 5;
    // lateSec > 0 presses after the notes' times (0.05 s lands great, 0.15 s good), < 0 before.
    explicit PlayerBot(int fingers = 4, float lateSec = 0);

    // Appends the touches for the frame whose play time will be `nextPlayTime` to `out`.
    void plan(float nextPlayTime, std::vector<BotTouch>& out);
    // Late on the music clock instead of the play time: the way a device's delay makes a player
    // late, whatever timing offset the play adds.
    void setLateOnMusicClock(bool on) { mOnMusicClock = on; }
    // Lets go of every note (the fingers are lifted by whoever delivers the touches).
    void forget();

  private:
    int mFingers;
    float mLate;
    bool mOnMusicClock = false;
    // The note row each finger holds, or -1; whether a flick was swiped yet.
    int mHeld[kMaxFingers] = {-1, -1, -1, -1, -1};
    bool mSwiped[kMaxFingers] = {};
};

// The play time the coming frame will have (the music clock advances one frame while it runs).
float gNextPlayTime();

// A field touch as the engine's input event for a host of frameW x frameH pixels, due at `frame`
// (the coming frame) and stamped with the millisecond of its play time within that frame. nowPlayTime is gNextPlayTime() for that frame.
engine::headless::InputEvent fieldInputEvent(const BotTouch& touch, int64_t frame, float nextPlayTime, int frameW,
                                             int frameH);
