#pragma once
// Scripted input: timestamped touch and key events in one queue, in a line-based text form that
// the headless host replays and records, so that a session can be replayed exactly.
//
//   # comment (also after an event)
//   <time> down|move|up|cancel <finger> <x> <y>    x, y in frame pixels, y down
//   <time> press|release <key>                     key name (BACK, A, 7, LEFT, ...) or code<n>
//
// <time> is "<n>ms" (milliseconds from the start of the run) or "f<n>" (frame number), or
// "f<n>@<m>ms": due at frame n, having happened at millisecond m of the run (a window's event,
// delivered by frame but stamped by its device). Events that share a frame are delivered
// together, in script order, before that frame runs.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/event/Event.h"

namespace engine {
namespace headless {

struct InputEvent {
    enum class Kind { TOUCH_DOWN, TOUCH_MOVE, TOUCH_UP, TOUCH_CANCEL, KEY_PRESS, KEY_RELEASE };
    enum class TimeUnit { FRAME, MILLISECOND };

    TimeUnit unit = TimeUnit::FRAME;
    int64_t time = 0;
    // For an event due at a frame: the millisecond of the run it happened at, or -1 when not
    // known (it happened at its delivery).
    int64_t instantMs = -1;
    Kind kind = Kind::TOUCH_DOWN;
    int finger = 0;                                                 // touch events
    Vec2 point;                                                     // touch events
    EventKeyboard::KeyCode key = EventKeyboard::KeyCode::KEY_NONE;  // key events

    static InputEvent touch(Kind kind, int64_t frame, int finger, Vec2 point);
    static InputEvent keyEvent(bool pressed, int64_t frame, EventKeyboard::KeyCode key);

    bool isTouch() const { return kind <= Kind::TOUCH_CANCEL; }
    // The first frame at 60 frames per second whose time is at or after this event's time.
    int64_t dueFrame() const;
    bool operator==(const InputEvent& o) const;
    bool operator!=(const InputEvent& o) const { return !(*this == o); }
};

class InputScript {
  public:
    // Parses a script. Bad lines are skipped and described in errors ("line 3: ..."); the caller
    // decides whether a script with errors may run.
    static InputScript parse(const std::string& text, std::vector<std::string>& errors);
    // Reads a script file; false with errors (a missing file is one error) when anything is wrong.
    static bool loadFile(const std::string& path, InputScript& out, std::vector<std::string>& errors);

    // The script in the text form parse() reads: parse(toText()) gives the same events.
    std::string toText() const;
    bool saveFile(const std::string& fullPath) const;

    // Adds an event after every event due at or before its frame (keeps the queue in order).
    void add(const InputEvent& event);
    // Moves the events due at or before the frame, in order, into `due` (emptied first; its
    // storage is reused, so a per-frame caller allocates nothing).
    void takeDue(int64_t frame, std::vector<InputEvent>& due);
    const std::vector<InputEvent>& events() const { return mEvents; }
    bool empty() const { return mEvents.empty(); }
    std::size_t size() const { return mEvents.size(); }
    bool operator==(const InputScript& o) const { return mEvents == o.mEvents; }

    static std::string formatLine(const InputEvent& event);

  private:
    std::vector<InputEvent> mEvents;
};

}  // namespace headless
}  // namespace engine
