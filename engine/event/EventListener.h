#pragma once
// Listeners: callbacks for one kind of event, registered with the EventDispatcher either with a
// fixed priority or with the scene-graph priority of a node.
#include <functional>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/event/Event.h"

namespace engine {

class Node;
class Touch;

class EventListener : public Ref {
  public:
    enum class Type { TOUCH_ALL_AT_ONCE, TOUCH_ONE_BY_ONE, KEYBOARD };
    ~EventListener() override;

    Type getType() const { return mType; }
    // A disabled listener stays registered but receives nothing.
    void setEnabled(bool enabled) { mEnabled = enabled; }
    bool isEnabled() const { return mEnabled; }
    // Paused listeners (see EventDispatcher::pauseEventListenersForTarget) receive nothing.
    void setPaused(bool paused) { mPaused = paused; }
    bool isPaused() const { return mPaused; }

    bool isRegistered() const { return mRegistered; }
    // The node whose place in the scene graph orders this listener; nullptr when fixed.
    Node* getSceneGraphNode() const { return mNode; }
    // 0 for scene-graph listeners.
    int getFixedPriority() const { return mFixedPriority; }

  protected:
    explicit EventListener(Type type) : mType(type) {}

  private:
    friend class EventDispatcher;
    Type mType;
    bool mEnabled = true;
    bool mPaused = false;
    bool mRegistered = false;
    Node* mNode = nullptr;
    int mFixedPriority = 0;
    // Order of registration among equal priorities.
    unsigned long mOrder = 0;
};

// Receives every touch of a phase together (the touches of several fingers in one call).
class EventListenerTouchAllAtOnce : public EventListener {
  public:
    using Callback = std::function<void(const std::vector<Touch*>&, Event*)>;
    static EventListenerTouchAllAtOnce* create();
    bool init() { return true; }

    Callback onTouchesBegan;
    Callback onTouchesMoved;
    Callback onTouchesEnded;
    Callback onTouchesCancelled;

    EventListenerTouchAllAtOnce() : EventListener(Type::TOUCH_ALL_AT_ONCE) {}
};

// Receives touches one at a time. onTouchBegan returns true to claim the touch; only claimed
// touches reach onTouchMoved/Ended/Cancelled. A swallowing listener hides the touches it has
// claimed from every listener behind it.
class EventListenerTouchOneByOne : public EventListener {
  public:
    static EventListenerTouchOneByOne* create();
    bool init() { return true; }

    void setSwallowTouches(bool swallow) { mSwallow = swallow; }
    bool isSwallowTouches() const { return mSwallow; }
    // Touches this listener has claimed and that are still down.
    const std::vector<Touch*>& getClaimedTouches() const { return mClaimed; }

    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

    EventListenerTouchOneByOne() : EventListener(Type::TOUCH_ONE_BY_ONE) {}

  private:
    friend class EventDispatcher;
    bool mSwallow = false;
    std::vector<Touch*> mClaimed;
};

class EventListenerKeyboard : public EventListener {
  public:
    using Callback = std::function<void(EventKeyboard::KeyCode, Event*)>;
    static EventListenerKeyboard* create();
    bool init() { return true; }

    Callback onKeyPressed;
    Callback onKeyReleased;

    EventListenerKeyboard() : EventListener(Type::KEYBOARD) {}
};

}  // namespace engine
