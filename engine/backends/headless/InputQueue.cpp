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

void InputQueue::deliverDue(int64_t frame) {
    std::vector<InputEvent>& due = mDue;
    mPending.takeDue(frame, due);
    for (std::size_t i = 0; i < due.size();) {
        const InputEvent& event = due[i];
        if (event.isTouch()) {
            std::vector<TouchPoint>& points = mPoints;
            points.clear();
            std::size_t j = i;
            for (; j < due.size() && due[j].kind == event.kind; ++j)
                points.push_back({due[j].finger, due[j].point});
            for (std::size_t k = i; k < j; ++k) {
                mJournal.add(InputEvent::touch(due[k].kind, frame, due[k].finger, due[k].point));
            }
            deliverTouches(event.kind, points);
            i = j;
        } else {
            bool pressed = event.kind == InputEvent::Kind::KEY_PRESS;
            mJournal.add(InputEvent::keyEvent(pressed, frame, event.key));
            EventDispatcher::getInstance()->dispatchKey(event.key, pressed);
            ++i;
        }
    }
}

}  // namespace headless
}  // namespace engine
