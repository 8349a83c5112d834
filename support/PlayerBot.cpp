#include "support/PlayerBot.h"

#include <algorithm>
#include <cmath>

#include "Classes/DDSystem/ddAudio.h"
#include "Classes/DDSystem/dsAction.h"
#include "Classes/Game/ddGame.h"
#include "Classes/GameBM/Note/bmNoteBase.h"
#include "Classes/GameBM/Note/bmNoteFlick.h"
#include "Classes/GameBM/Note/bmNoteTrace.h"

using engine::headless::InputEvent;

namespace {
constexpr float kFrame = 1.0f / 60.0f;
// How far a swipe moves the finger along the flick's direction, in field units.
constexpr float kSwipe = 100;

// Regions count their exact centre as outside: the bot aims just beside it.
DCvec beside(const DCvec& p) {
    return DCvec(p.x + 1, p.y + 1, p.z);
}
// Where a lifted finger is reported: off the field.
const DCvec kAway(-1000, -1000, 0);
// Where a finger on a flick swipes to: along the flick's direction.
DCvec swipedTo(const BMNoteBase& note) {
    DCvec to = beside(note.mField);
    to.x += note.mDirX * kSwipe;
    to.y += note.mDirY * kSwipe;
    return to;
}
}  // namespace

PlayerBot::PlayerBot(int fingers, float lateSec) : mFingers(std::clamp(fingers, 1, kMaxFingers)), mLate(lateSec) {}

void PlayerBot::forget() {
    std::fill(std::begin(mHeld), std::end(mHeld), -1);
    std::fill(std::begin(mSwiped), std::end(mSwiped), false);
}

void PlayerBot::plan(float next, std::vector<BotTouch>& out) {
    // Fingers already on a note: swipe flicks, follow traces, lift when done.
    for (int f = 0; f < mFingers; ++f) {
        if (mHeld[f] < 0) continue;
        BMNoteBase* note = BMNoteBase::ntFind(mHeld[f]);
        auto* trace = dynamic_cast<BMNoteTrace*>(note);
        if (trace && trace->mSegment < trace->mCount - 1 && trace->mState == BMNoteBase::kStateMove) {
            out.push_back({InputEvent::Kind::TOUCH_MOVE, f, beside(trace->mField), next});
            continue;
        }
        if (note && dynamic_cast<BMNoteFlick*>(note) && !mSwiped[f]) {
            mSwiped[f] = true;
            out.push_back({InputEvent::Kind::TOUCH_MOVE, f, swipedTo(*note), next});
            continue;
        }
        out.push_back({InputEvent::Kind::TOUCH_UP, f, kAway, next});
        mHeld[f] = -1;
        mSwiped[f] = false;
    }
    int* const held = mHeld + mFingers;
    for (DSAction* a = DSAction::daFirst(DA_NOTE); a; a = a->daNext()) {
        auto* note = dynamic_cast<BMNoteBase*>(a);
        if (!note || note->mState != BMNoteBase::kStateMove || !note->mRegion || note->mScored || note->mPressed)
            continue;
        if (std::find(mHeld, held, note->mIndex) != held) continue;
        auto* trace = dynamic_cast<BMNoteTrace*>(note);
        if (trace && !trace->mWaiting) continue;
        const float offset = mOnMusicClock && DDMusicPlayer::sMU ? DDMusicPlayer::sMU->mCalibration : 0.0f;
        const float at = (trace ? trace->mStart : float(note->mNote.mT) / 1000) + mLate + offset;
        // Pressed in the first frame at or after its time (half a millisecond spares the
        // rounding of the predicted frame time), stamped with the time itself.
        if (next - at < -0.0005f) continue;
        int* free = std::find(mHeld, held, -1);
        if (free == held) return;
        *free = note->mIndex;
        const int finger = int(free - mHeld);
        out.push_back({InputEvent::Kind::TOUCH_DOWN, finger, beside(note->mField), at});
        // A flick is swiped at the instant it is touched: it is judged at the swipe's time.
        if (dynamic_cast<BMNoteFlick*>(note)) {
            mSwiped[finger] = true;
            out.push_back({InputEvent::Kind::TOUCH_MOVE, finger, swipedTo(*note), at});
        }
    }
}

float gNextPlayTime() {
    const DDMusicPlayer* mu = DDMusicPlayer::sMU;
    if (!mu) return 0;
    const bool running = mu->mState == DDMusicPlayer::kPlaying || mu->mState == DDMusicPlayer::kPreparing;
    return BMNoteBase::ntPlayTime() + (running ? kFrame : 0.0f);
}

InputEvent fieldInputEvent(const BotTouch& touch, int64_t frame, float nextPlayTime, int frameW, int frameH) {
    // The inverse of the game's touch layer: frame pixels to design units, then the field offset.
    const engine::Vec2 pixel((touch.field.x - gTouchWofs) * float(frameW) / gScrW,
                             (touch.field.y - gTouchHofs) * float(frameH) / gScrH);
    InputEvent event = InputEvent::touch(touch.kind, frame, touch.finger, pixel);
    // Milliseconds of the run within the frame: after the previous frame's time, at most this one's.
    const double frameMs = double(frame) * 1000.0 / 60.0;
    const int64_t latest = int64_t(std::floor(frameMs));
    const int64_t earliest = int64_t(std::floor(double(frame - 1) * 1000.0 / 60.0)) + 1;
    const int64_t ms = std::llround(frameMs + (double(touch.playTime) - double(nextPlayTime)) * 1000.0);
    event.unit = InputEvent::TimeUnit::MILLISECOND;
    event.time = std::clamp(ms, std::min(earliest, latest), latest);
    return event;
}
