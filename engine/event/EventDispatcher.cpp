/*
 * Turns finger and key input into handler calls on the registered listeners. A touch entry point
 * finds or creates the Touch for each finger id, gathers the touches in buffers lent by a Scope,
 * and passes them to dispatchTouches(). That takes a snapshot through orderedListeners() and
 * checks each entry with isLive() just before calling it. One-by-one listeners come first and may
 * swallow a touch; the touches left over go to the all-at-once listeners. Keys use the same
 * snapshot and check, without claims. A finger must go down before it can move or end, since
 * points with an unknown id are dropped there.
 */
#include "engine/event/EventDispatcher.h"

#include <algorithm>

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace engine {

namespace {

bool contains(const std::vector<EventListener*>& list, const EventListener* listener) {
    return std::find(list.begin(), list.end(), listener) != list.end();
}

// Keeps the order of the remaining items, which mFixed relies on to stay sorted. An item that is
// not in the list changes nothing.
template <class T>
void erase(std::vector<T*>& list, const T* item) {
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

Vec2 toDesign(const Vec2& screen) {
    return Director::getInstance()->convertToGL(screen);
}

}  // namespace

EventDispatcher* EventDispatcher::getInstance() {
    static EventDispatcher instance;
    return &instance;
}

// Takes no reference here: mSceneGraph holds a plain pointer, so the listener has to leave that
// list before its node lets go of it.
void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    if (!listener || !node) return;
    if (listener->mRegistered) {
        log("EventDispatcher: listener %p is already registered", static_cast<void*>(listener));
        return;
    }
    listener->mRegistered = true;
    listener->mNode = node;
    listener->mFixedPriority = 0;
    listener->mOrder = mNextOrder++;
    mSceneGraph.push_back(listener);
    node->addEventListener(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int priority) {
    if (!listener) return;
    if (priority == 0) {
        log("EventDispatcher: fixed priority 0 is reserved for scene-graph listeners");
        return;
    }
    if (listener->mRegistered) {
        log("EventDispatcher: listener %p is already registered", static_cast<void*>(listener));
        return;
    }
    // This reference is given back by the release() in removeEventListener().
    listener->retain();
    listener->mRegistered = true;
    listener->mNode = nullptr;
    listener->mFixedPriority = priority;
    listener->mOrder = mNextOrder++;
    // upper_bound finds the place after all equal priorities, so registration order is kept among
    // them: a new 5 added to -1, 5, 8 lands between 5 and 8.
    auto at = std::upper_bound(
        mFixed.begin(), mFixed.end(), listener,
        [](const EventListener* a, const EventListener* b) { return a->mFixedPriority < b->mFixedPriority; });
    mFixed.insert(at, listener);
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    if (!listener || !listener->mRegistered) return;
    // Cleared first, so a second removal of the same listener returns at once and isLive() rejects
    // fixed-priority entries in running dispatches.
    listener->mRegistered = false;
    if (listener->mType == EventListener::Type::TOUCH_ONE_BY_ONE) {
        // Claims are plain Touch pointers. Left in place, they could outlive their touches and be
        // matched again after the listener is registered anew.
        static_cast<EventListenerTouchOneByOne*>(listener)->mClaimed.clear();
    }
    if (Node* node = listener->mNode) {
        erase(mSceneGraph, listener);
        // With mNode already null, a detachFromNode() call made by the node while it drops the
        // listener returns at once.
        listener->mNode = nullptr;
        node->removeEventListener(listener);  // may delete the listener
    } else {
        erase(mFixed, listener);
        // The list entry is erased before this, because the release may delete the listener.
        listener->release();
    }
}

// The node's side of a removal: it clears the dispatcher's records but leaves the node's list and
// reference to the caller. Fixed-priority listeners have no node and are ignored.
void EventDispatcher::detachFromNode(EventListener* listener) {
    if (!listener || !listener->mNode) return;
    listener->mRegistered = false;
    listener->mNode = nullptr;
    if (listener->mType == EventListener::Type::TOUCH_ONE_BY_ONE) {
        static_cast<EventListenerTouchOneByOne*>(listener)->mClaimed.clear();
    }
    erase(mSceneGraph, listener);
}

template <class Fn>
void EventDispatcher::forEachTargetListener(Node* node, bool recursive, Fn fn) {
    if (!node) return;
    // The node, its listeners and its children are retained and copied before fn runs, because fn
    // may remove listeners and so change the lists being walked. The node's own listeners are
    // handled before those of its descendants.
    RefPtr<Node> keep(node);
    std::vector<RefPtr<EventListener>> listeners(node->getEventListeners().begin(),
                                                 node->getEventListeners().end());
    for (const auto& listener : listeners) fn(listener.get());
    if (recursive) {
        std::vector<RefPtr<Node>> children(node->getChildren().begin(), node->getChildren().end());
        for (const auto& child : children) forEachTargetListener(child.get(), true, fn);
    }
}

void EventDispatcher::removeEventListenersForTarget(Node* node, bool recursive) {
    forEachTargetListener(node, recursive, [this](EventListener* listener) {
        if (listener->mRegistered) {
            // A listener that has a node but is not registered here is just taken off that node.
            // One with neither, such as a listener removed earlier in this walk, is skipped.
            removeEventListener(listener);
        } else if (Node* owner = listener->mNode) {
            owner->removeEventListener(listener);
        }
    });
}

void EventDispatcher::removeAllEventListeners() {
    // A retained copy is walked because each removal edits mSceneGraph or mFixed and may drop the
    // last other reference.
    std::vector<RefPtr<EventListener>> all(mSceneGraph.begin(), mSceneGraph.end());
    all.insert(all.end(), mFixed.begin(), mFixed.end());
    for (const auto& listener : all) removeEventListener(listener.get());
}

void EventDispatcher::pauseEventListenersForTarget(Node* node, bool recursive) {
    forEachTargetListener(node, recursive, [](EventListener* listener) { listener->setPaused(true); });
}

void EventDispatcher::resumeEventListenersForTarget(Node* node, bool recursive) {
    forEachTargetListener(node, recursive, [](EventListener* listener) { listener->setPaused(false); });
}

// Front to back is the reverse of drawing order: children in front of the node (z >= 0) from the
// last drawn, then the node itself, then the children behind it.
void EventDispatcher::collectSceneGraph(Node* node, EventListener::Type type, std::vector<Entry>& out) {
    // Leaves out the whole subtree, so a visible child of a hidden node receives nothing.
    if (!node->isRunning() || !node->isVisible()) return;
    const std::vector<Node*>& children = node->getChildren();
    // Walks from the back and needs the children sorted by rising z order. With z values -1, 0, 2,
    // the order is 2, 0, the node itself, then -1.
    std::size_t i = children.size();
    while (i > 0 && children[i - 1]->getLocalZOrder() >= 0) collectSceneGraph(children[--i], type, out);
    for (EventListener* listener : node->getEventListeners()) {
        if (listener->mType == type) out.push_back({listener, node});
    }
    while (i > 0) collectSceneGraph(children[--i], type, out);
}

// One iterator runs through mFixed and pauses at the first priority that is not negative: with -5,
// -1 and 3, the scene's listeners come between -1 and 3. Fixed entries carry a null node, which
// isLive() uses to tell them apart.
void EventDispatcher::orderedListeners(EventListener::Type type, std::vector<Entry>& out) const {
    out.clear();
    auto fixedFrom = mFixed.begin();
    for (; fixedFrom != mFixed.end() && (*fixedFrom)->mFixedPriority < 0; ++fixedFrom) {
        if ((*fixedFrom)->mType == type) out.push_back({*fixedFrom, nullptr});
    }
    if (Node* scene = Director::getInstance()->getRunningScene()) collectSceneGraph(scene, type, out);
    for (; fixedFrom != mFixed.end(); ++fixedFrom) {
        if ((*fixedFrom)->mType == type) out.push_back({*fixedFrom, nullptr});
    }
}

// A set is created only when dispatching goes deeper than before. A first dispatch takes set 0,
// one started from its handler takes set 1, and later dispatches reuse both.
EventDispatcher::Buffers& EventDispatcher::enterDispatch() {
    if (mDepth == mBuffers.size()) mBuffers.push_back(std::make_unique<Buffers>());
    return *mBuffers[mDepth++];
}

EventDispatcher::Scope::Scope(EventDispatcher& dispatcher)
    : mDispatcher(dispatcher), mBuffers(dispatcher.enterDispatch()) {}

EventDispatcher::Scope::~Scope() {
    mBuffers.touches.clear();
    mBuffers.unswallowed.clear();
    mBuffers.listeners.clear();
    mBuffers.allAtOnce.clear();
    mBuffers.keep.clear();
    // The depth drops last, so a dispatch started by a destructor that runs during the clearing
    // takes a different set of buffers.
    --mDispatcher.mDepth;
}

// A snapshot entry is still live when nothing removed, disabled or paused it since the snapshot
// was taken and its node is still in the running scene.
bool EventDispatcher::isLive(const Entry& entry) {
    const EventListener* listener = entry.listener.get();
    if (!listener->isEnabled() || listener->isPaused()) return false;
    // Fixed entries rely on the registered flag. Scene-graph entries are looked up in the node's
    // own list, so a listener that has since moved to another node is not called for the old one.
    if (!entry.node) return listener->isRegistered();
    return entry.node->isRunning() && contains(entry.node->getEventListeners(), listener);
}

// The touches are those the buffers hold; the caller keeps them alive (Buffers::add).
void EventDispatcher::dispatchTouches(EventTouch::EventCode code, Buffers& buffers) {
    const std::vector<Touch*>& touches = buffers.touches;
    if (touches.empty()) return;
    using Code = EventTouch::EventCode;
    // One event serves all the touches and refers to the buffer's list, so that list must not
    // change until the dispatch ends.
    EventTouch event(code, touches);
    std::vector<Touch*>& unswallowed = buffers.unswallowed;

    std::vector<Entry>& listeners = buffers.listeners;
    orderedListeners(EventListener::Type::TOUCH_ONE_BY_ONE, listeners);
    for (Touch* touch : touches) {
        bool swallowed = false;
        for (const Entry& entry : listeners) {
            // Because the event is shared, stopping it also ends the dispatch for the remaining
            // touches and for the all-at-once listeners.
            if (event.isStopped()) return;
            if (!isLive(entry)) continue;
            auto* listener = static_cast<EventListenerTouchOneByOne*>(entry.listener.get());
            event.setCurrentTarget(entry.node.get());
            bool claimed = false;
            if (code == Code::BEGAN) {
                // A listener with no began handler, or whose handler returns false, makes no claim
                // and gets no later event for this touch.
                if (listener->onTouchBegan && listener->onTouchBegan(touch, &event)) {
                    claimed = true;
                    // The handler may have removed its own listener, which cleared the claims;
                    // adding one now would leave a stale pointer. The touch still counts as
                    // claimed for swallowing below.
                    if (isLive(entry)) listener->mClaimed.push_back(touch);
                }
            } else {
                auto& claims = listener->mClaimed;
                claimed = std::find(claims.begin(), claims.end(), touch) != claims.end();
                if (claimed) {
                    // The claim goes before the callback runs, so a nested dispatch from the
                    // handler cannot deliver the same touch to this listener again.
                    if (code == Code::ENDED || code == Code::CANCELLED) erase(claims, touch);
                    const auto& callback = code == Code::MOVED   ? listener->onTouchMoved
                                           : code == Code::ENDED ? listener->onTouchEnded
                                                                 : listener->onTouchCancelled;
                    if (callback) callback(touch, &event);
                }
            }
            // Swallowing needs a claim. If a swallowing listener claims the first of two touches,
            // that touch goes no further, while the second goes on to later listeners and into
            // unswallowed.
            if (claimed && listener->isSwallowTouches()) {
                swallowed = true;
                break;
            }
        }
        if (!swallowed) unswallowed.push_back(touch);
    }
    if (event.isStopped() || unswallowed.empty()) return;

    // A separate event with its own stop flag, listing just the touches left over.
    EventTouch allEvent(code, unswallowed);
    // Taken after the one-by-one handlers have run, so it reflects listeners they added or
    // removed.
    orderedListeners(EventListener::Type::TOUCH_ALL_AT_ONCE, buffers.allAtOnce);
    for (const Entry& entry : buffers.allAtOnce) {
        if (allEvent.isStopped()) return;
        if (!isLive(entry)) continue;
        auto* listener = static_cast<EventListenerTouchAllAtOnce*>(entry.listener.get());
        allEvent.setCurrentTarget(entry.node.get());
        const auto& callback = code == Code::BEGAN   ? listener->onTouchesBegan
                               : code == Code::MOVED ? listener->onTouchesMoved
                               : code == Code::ENDED ? listener->onTouchesEnded
                                                     : listener->onTouchesCancelled;
        if (callback) callback(unswallowed, &allEvent);
    }
}

namespace {
// Zero counts as a real time; a negative value is replaced by the clock's present time.
double eventTime(const TouchPoint& point) {
    return point.time >= 0 ? point.time : Clock::current().now();
}
}  // namespace

void EventDispatcher::handleTouchesBegin(const std::vector<TouchPoint>& points) {
    Scope scope(*this);
    for (const TouchPoint& point : points) {
        auto found = mActiveTouches.find(point.id);
        if (found != mActiveTouches.end()) {
            log("EventDispatcher: finger %d went down again; cancelling its previous touch", point.id);
            // A second Scope takes the next depth, so cancelling the old touch does not disturb
            // the touches already gathered for BEGAN.
            Scope cancel(*this);
            cancel.buffers().add(found->second.get());
            // The cancel buffers already retain the touch, so it survives leaving the map. Erasing
            // before the dispatch also means found is not used after handlers may have changed the
            // map.
            mActiveTouches.erase(found);
            dispatchTouches(EventTouch::EventCode::CANCELLED, cancel.buffers());
        }
        Touch* touch = Touch::create(point.id, point.screen, toDesign(point.screen));
        touch->setTime(eventTime(point));
        mActiveTouches[point.id] = touch;
        scope.buffers().add(touch);
    }
    dispatchTouches(EventTouch::EventCode::BEGAN, scope.buffers());
}

// Updates the existing Touch in place, so the pointers held as claims still match. Unknown fingers
// are skipped, and if none is left nothing is dispatched.
void EventDispatcher::handleTouchesMove(const std::vector<TouchPoint>& points) {
    Scope scope(*this);
    for (const TouchPoint& point : points) {
        auto found = mActiveTouches.find(point.id);
        if (found == mActiveTouches.end()) continue;
        found->second->moveTo(point.screen, toDesign(point.screen));
        found->second->setTime(eventTime(point));
        scope.buffers().add(found->second.get());
    }
    dispatchTouches(EventTouch::EventCode::MOVED, scope.buffers());
}

// The ending touches leave the active ones before any handler runs; the buffers keep them alive.
void EventDispatcher::endTouches(EventTouch::EventCode code, const std::vector<TouchPoint>& points) {
    Scope scope(*this);
    Buffers& buffers = scope.buffers();
    for (const TouchPoint& point : points) {
        auto found = mActiveTouches.find(point.id);
        if (found == mActiveTouches.end()) continue;
        found->second->moveTo(point.screen, toDesign(point.screen));
        found->second->setTime(eventTime(point));
        // Must come before the erase, since the map may hold the last other reference. An id
        // repeated in points is no longer found the second time.
        buffers.add(found->second.get());
        mActiveTouches.erase(found);
    }
    dispatchTouches(code, buffers);
}

void EventDispatcher::handleTouchesEnd(const std::vector<TouchPoint>& points) {
    endTouches(EventTouch::EventCode::ENDED, points);
}

void EventDispatcher::handleTouchesCancel(const std::vector<TouchPoint>& points) {
    endTouches(EventTouch::EventCode::CANCELLED, points);
}

// Returns plain pointers in rising id order; the caller must retain a touch to keep it beyond its
// end.
std::vector<Touch*> EventDispatcher::getActiveTouches() const {
    std::vector<Touch*> out;
    for (const auto& active : mActiveTouches) out.push_back(active.second.get());
    return out;
}

void EventDispatcher::cancelAllTouches() {
    // The fingers are copied first because endTouches() erases from the map being read here. No
    // time is given, so it stays at -1 and eventTime() uses the clock.
    std::vector<TouchPoint> points;
    for (const auto& active : mActiveTouches) {
        points.push_back({active.first, active.second->getLocationInView()});
    }
    handleTouchesCancel(points);
}

// Presses and releases are delivered independently: no claim is recorded, so a listener can
// receive a release without having seen the press.
void EventDispatcher::dispatchKey(EventKeyboard::KeyCode code, bool pressed) {
    Scope scope(*this);
    EventKeyboard event(code, pressed);
    std::vector<Entry>& listeners = scope.buffers().listeners;
    orderedListeners(EventListener::Type::KEYBOARD, listeners);
    for (const Entry& entry : listeners) {
        // Checked before each listener, so a handler that stops the event is the last one called.
        if (event.isStopped()) return;
        if (!isLive(entry)) continue;
        auto* listener = static_cast<EventListenerKeyboard*>(entry.listener.get());
        event.setCurrentTarget(entry.node.get());
        const auto& callback = pressed ? listener->onKeyPressed : listener->onKeyReleased;
        if (callback) callback(code, &event);
    }
}

}  // namespace engine
