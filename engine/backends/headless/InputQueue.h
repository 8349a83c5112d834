#pragma once
// Input waiting for its frame: scripted events and, on the desktop, the window's own events, all
// delivered to the event dispatcher between frames and journalled with the frame they reached,
// so the journal replays the session on either host.
#include <cstdint>
#include <vector>

#include "engine/backends/headless/InputScript.h"
#include "engine/event/EventDispatcher.h"

namespace engine {
namespace headless {

class InputQueue {
  public:
    // Input still to be delivered is replaced by the script's events.
    void setScript(const InputScript& script) { mPending = script; }
    // Adds one event to the input still to be delivered.
    void add(const InputEvent& event) { mPending.add(event); }
    std::size_t pendingCount() const { return mPending.size(); }
    // The engine clock's reading (Clock::now) at 0 ms of the run, the base of events stamped to
    // the millisecond; 0 on the headless host, whose clock starts with the run.
    void setTimeAtZero(double seconds) { mTimeAtZero = seconds; }
    double timeAtZero() const { return mTimeAtZero; }

    // Delivers the events due at or before the frame, in order. Consecutive touch events of one
    // kind go out as one dispatcher call, as a device reports fingers that moved together.
    void deliverDue(int64_t frame);

    // Every event delivered so far, stamped with the frame it was delivered in.
    const InputScript& journal() const { return mJournal; }

  private:
    static void deliverTouches(InputEvent::Kind kind, const std::vector<TouchPoint>& points);
    // The event's time for the dispatcher: its millisecond (or the instant of a frame event) on
    // the engine clock, or "at delivery".
    double eventTime(const InputEvent& event) const;
    double mTimeAtZero = 0;

    InputScript mPending;
    std::vector<InputEvent> mDue;  // this frame's events, storage reused
    InputScript mJournal;
    // The fingers of one dispatcher call, reused from frame to frame.
    std::vector<TouchPoint> mPoints;
};

}  // namespace headless
}  // namespace engine
