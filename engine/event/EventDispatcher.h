#pragma once
// Delivers touches and keys to listeners in priority order:
//   1. fixed-priority listeners with a negative priority, lowest value first;
//   2. scene-graph listeners of the running scene, front to back (the reverse of drawing order),
//      on running, visible nodes only;
//   3. fixed-priority listeners with a positive priority, lowest value first.
// Listeners of equal rank are called in order of registration. Listeners may be added or
// removed, and nodes removed, from inside a handler: a dispatch works on a retained snapshot
// and skips listeners that were removed meanwhile. The snapshots and touch lists live in buffers
// kept from one dispatch to the next, so a dispatch allocates nothing once they have grown.
#include <map>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/event/Event.h"
#include "engine/event/EventListener.h"
#include "engine/event/Touch.h"

namespace engine {

class Node;

// One finger as the platform reports it: its id, its point in frame pixels (y down) and when
// it happened, in engine clock seconds (Clock::now); a negative time means "at delivery", which
// is the coming frame's time for events delivered between frames.
struct TouchPoint {
    int id = 0;
    Vec2 screen;
    double time = -1;
};

class EventDispatcher {
  public:
    static EventDispatcher* getInstance();

    // The node retains the listener (Node::addEventListener); it is ordered by the node's place.
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    // The dispatcher retains the listener. Priority 0 belongs to the scene graph and is refused.
    void addEventListenerWithFixedPriority(EventListener* listener, int priority);
    void removeEventListener(EventListener* listener);
    // Removes the scene-graph listeners of the node (and of its descendants when recursive).
    void removeEventListenersForTarget(Node* node, bool recursive = false);
    // Removes every listener registered through this dispatcher.
    void removeAllEventListeners();
    // For Node: it is dropping this listener (Node::removeEventListener or its destruction), so
    // the listener no longer belongs to any node. Call before releasing it.
    void detachFromNode(EventListener* listener);
    // Paused listeners stay registered but receive nothing until resumed.
    void pauseEventListenersForTarget(Node* node, bool recursive = false);
    void resumeEventListenersForTarget(Node* node, bool recursive = false);

    // Platform entry points: screen points are converted to design coordinates through
    // Director::convertToGL. A finger keeps one Touch object from its down to its up; a down
    // for a finger that is already down cancels the old touch first (its up was lost).
    void handleTouchesBegin(const std::vector<TouchPoint>& points);
    void handleTouchesMove(const std::vector<TouchPoint>& points);
    void handleTouchesEnd(const std::vector<TouchPoint>& points);
    void handleTouchesCancel(const std::vector<TouchPoint>& points);
    void dispatchKey(EventKeyboard::KeyCode code, bool pressed);

    // Fingers currently down, by id.
    std::vector<Touch*> getActiveTouches() const;
    // Cancels every finger that is down (the view lost focus or the host shuts down).
    void cancelAllTouches();

  private:
    EventDispatcher() = default;

    struct Entry {
        RefPtr<EventListener> listener;
        RefPtr<Node> node;
    };

    // The buffers of one dispatch. A handler may dispatch again (a nested dispatch), so there is
    // one set per depth of dispatching: an inner dispatch never overwrites the lists of an outer one.
    struct Buffers {
        std::vector<Touch*> touches;        // the touches being dispatched
        std::vector<RefPtr<Touch>> keep;    // keeps them alive while handlers run
        std::vector<Entry> listeners;       // the snapshot of listeners in order
        std::vector<Entry> allAtOnce;       // the all-at-once listeners' snapshot for touches
        std::vector<Touch*> unswallowed;    // the touches left for the all-at-once listeners
        void add(Touch* touch) {
            touches.push_back(touch);
            keep.emplace_back(touch);
        }
    };
    // Takes the buffers of the next depth for the life of the scope and empties them at its end
    // (releasing the snapshot's listeners and nodes, keeping the capacity).
    class Scope {
      public:
        explicit Scope(EventDispatcher& dispatcher);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
        Buffers& buffers() { return mBuffers; }

      private:
        EventDispatcher& mDispatcher;
        Buffers& mBuffers;
    };

    Buffers& enterDispatch();
    void orderedListeners(EventListener::Type type, std::vector<Entry>& out) const;
    static void collectSceneGraph(Node* node, EventListener::Type type, std::vector<Entry>& out);
    static bool isLive(const Entry& entry);
    // Dispatches the touches the buffers hold, using the buffers' other lists.
    void dispatchTouches(EventTouch::EventCode code, Buffers& buffers);
    void endTouches(EventTouch::EventCode code, const std::vector<TouchPoint>& points);
    template <class Fn>
    static void forEachTargetListener(Node* node, bool recursive, Fn fn);

    std::vector<EventListener*> mFixed;       // retained, sorted by priority then registration
    std::vector<EventListener*> mSceneGraph;  // not retained: the nodes own them
    std::map<int, RefPtr<Touch>> mActiveTouches;
    unsigned long mNextOrder = 0;
    // Buffers by dispatch depth; held by pointer so a deeper level being added moves no outer one.
    std::vector<std::unique_ptr<Buffers>> mBuffers;
    std::size_t mDepth = 0;
};

}  // namespace engine
