/*
 * Makes autoreleased listeners for touches and keys, and has the dispatcher detach a listener that
 * is destroyed while it still refers to a scene-graph node.
 */
#include "engine/event/EventListener.h"

#include "engine/event/EventDispatcher.h"

namespace engine {

EventListener::~EventListener() {
    if (mNode) EventDispatcher::getInstance()->detachFromNode(this);
}

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::create() {
    return createAutoreleased<EventListenerTouchAllAtOnce>();
}

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    return createAutoreleased<EventListenerTouchOneByOne>();
}

EventListenerKeyboard* EventListenerKeyboard::create() {
    return createAutoreleased<EventListenerKeyboard>();
}

}  // namespace engine
