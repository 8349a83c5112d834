/*
 * Moves the input due by a frame from the pending script to the event dispatcher, journalling each
 * event just before it is dispatched. The due events are taken out of the pending script first, so
 * input added by a handler during delivery waits for the next call.
 */
#include "engine/backends/headless/InputQueue.h"

namespace engine {
namespace headless {

void InputQueue::deliverTouches(InputEvent::Kind kind, const std::vector<TouchPoint>& points) {
    EventDispatcher* dispatcher = EventDispatcher::getInstance();
    switch (kind) {
        case InputEvent::Kind::TOUCH_DOWN:
            dispatcher->handleTouchesBegin(points);
            break;
        case InputEvent::Kind::TOUCH_MOVE:
            dispatcher->handleTouchesMove(points);
            break;
        case InputEvent::Kind::TOUCH_UP:
            dispatcher->handleTouchesEnd(points);
            break;
        default:
            dispatcher->handleTouchesCancel(points);
            break;
    }
}

// With the run's zero at 12.0 s, an event at 250 ms gives 12.25, and a frame event that carries an
// instant is converted the same way. A negative result means no instant is known.
double InputQueue::eventTime(const InputEvent& event) const {
    if (event.unit == InputEvent::TimeUnit::MILLISECOND) return mTimeAtZero + double(event.time) / 1000.0;
    if (event.instantMs >= 0) return mTimeAtZero + double(event.instantMs) / 1000.0;
    return -1;  // the frame's own time
}

void InputQueue::deliverDue(int64_t frame) {
    std::vector<InputEvent>& due = mDue;
    mPending.takeDue(frame, due);
    for (std::size_t i = 0; i < due.size();) {
        const InputEvent& event = due[i];
        if (event.isTouch()) {
            std::vector<TouchPoint>& points = mPoints;
            points.clear();
            std::size_t j = i;
            // Gathers the run of neighbours of one kind: down, down, move becomes one begin call
            // with two points, then a move call.
            for (; j < due.size() && due[j].kind == event.kind; ++j)
                points.push_back({due[j].finger, due[j].point, eventTime(due[j])});
            for (std::size_t k = i; k < j; ++k) {
                // An event stamped to the millisecond keeps its stamp, so a replay presses at the
                // same instant; the others are journalled with the frame they reached (and the
                // instant they happened at, when known).
                InputEvent journalled = due[k];
                if (journalled.unit != InputEvent::TimeUnit::MILLISECOND) {
                    journalled.unit = InputEvent::TimeUnit::FRAME;
                    journalled.time = frame;
                }
                mJournal.add(journalled);
            }
            deliverTouches(event.kind, points);
            i = j;
        } else {
            bool pressed = event.kind == InputEvent::Kind::KEY_PRESS;
            // Keys are journalled by frame even when scripted in milliseconds: a press at 100 ms
            // that arrives in frame 6 is recorded as f6.
            mJournal.add(InputEvent::keyEvent(pressed, frame, event.key));
            EventDispatcher::getInstance()->dispatchKey(event.key, pressed);
            ++i;
        }
    }
}

}  // namespace headless
}  // namespace engine
