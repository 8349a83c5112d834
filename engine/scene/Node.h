#pragma once
// The scene graph node: a transform, children ordered by z-order then arrival, opacity and
// colour that cascade to children, actions, a per-frame update and event listeners.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {

class Action;
class EventListener;
class Renderer;

class Node : public Ref {
  public:
    static Node* create();
    ~Node() override;
    virtual bool init();

    // Children: ordered by local z-order, then by order of arrival. A parent retains its children.
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    virtual void addChild(Node* child, int localZOrder, const std::string& name);
    virtual void removeChild(Node* child, bool cleanup = true);
    virtual void removeChildByTag(int tag, bool cleanup = true);
    virtual void removeAllChildren();
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    void removeFromParent();
    void removeFromParentAndCleanup(bool cleanup);
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    // Children in drawing order (sorted on demand).
    const std::vector<Node*>& getChildren() const;
    std::size_t getChildrenCount() const { return mChildren.size(); }
    Node* getParent() const { return mParent; }
    void reorderChild(Node* child, int localZOrder);

    void setLocalZOrder(int z);
    int getLocalZOrder() const { return mLocalZOrder; }
    // Render commands of this node are sorted by this global order first.
    void setGlobalZOrder(float z) { mGlobalZOrder = z; }
    float getGlobalZOrder() const { return mGlobalZOrder; }
    void setTag(int tag) { mTag = tag; }
    int getTag() const { return mTag; }
    void setName(const std::string& name) { mName = name; }
    const std::string& getName() const { return mName; }

    // Transform.
    virtual void setPosition(const Vec2& p);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return mPosition; }
    float getPositionX() const { return mPosition.x; }
    float getPositionY() const { return mPosition.y; }
    void setPositionX(float x) { setPosition(Vec2(x, mPosition.y)); }
    void setPositionY(float y) { setPosition(Vec2(mPosition.x, y)); }
    // Anchor in fractions of the content size (0,0 bottom-left .. 1,1 top-right).
    virtual void setAnchorPoint(const Vec2& anchor);
    const Vec2& getAnchorPoint() const { return mAnchorPoint; }
    Vec2 getAnchorPointInPoints() const;
    virtual void setContentSize(const Size& size);
    const Size& getContentSize() const { return mContentSize; }
    // When ignored, the node's bottom-left corner sits at its position (layers and scenes);
    // otherwise its anchor point does (plain nodes, sprites, labels). Rotation and scale always
    // turn about the anchor point.
    void setIgnoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return mIgnoreAnchor; }
    void setScale(float s);
    void setScale(float sx, float sy);
    void setScaleX(float s);
    void setScaleY(float s);
    float getScale() const { return mScaleX; }
    float getScaleX() const { return mScaleX; }
    float getScaleY() const { return mScaleY; }
    // Degrees, clockwise, as on a screen.
    void setRotation(float degrees);
    float getRotation() const { return mRotation; }

    Mat4 getNodeToParentTransform() const;
    Mat4 getNodeToWorldTransform() const;
    Mat4 getWorldToNodeTransform() const;
    Vec2 convertToNodeSpace(const Vec2& world) const;
    Vec2 convertToWorldSpace(const Vec2& local) const;
    // This node's rectangle in its parent's space.
    Rect getBoundingBox() const;

    // Visibility and appearance.
    void setVisible(bool visible) { mVisible = visible; }
    bool isVisible() const { return mVisible; }
    virtual void setOpacity(uint8_t opacity);
    uint8_t getOpacity() const { return mOpacity; }
    // Opacity after the parent's displayed opacity when cascading.
    uint8_t getDisplayedOpacity() const { return mDisplayedOpacity; }
    void setCascadeOpacityEnabled(bool enabled);
    bool isCascadeOpacityEnabled() const { return mCascadeOpacity; }
    virtual void setColor(const Color3B& color);
    const Color3B& getColor() const { return mColor; }
    const Color3B& getDisplayedColor() const { return mDisplayedColor; }
    void setCascadeColorEnabled(bool enabled);
    virtual void updateDisplayedOpacity(uint8_t parentOpacity);
    virtual void updateDisplayedColor(const Color3B& parentColor);

    // Life in the running scene.
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    // Stops actions and the update callback (recursively); called when removed with cleanup.
    virtual void cleanup();
    bool isRunning() const { return mRunning; }

    // Drawing: visit() walks the tree in order, queueing each node's draw().
    virtual void visit(Renderer& renderer, const Mat4& parentTransform, bool parentDirty);
    virtual void draw(Renderer& renderer, const Mat4& transform);

    // Actions, run by the director's action manager.
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    std::size_t getNumberOfRunningActions() const;

    // Per-frame update(dt) through the director's scheduler while the node is running.
    void scheduleUpdate();
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    virtual void update(float dt);
    // Keyed timers on this node (see Scheduler::schedule), paused while the node is not running.
    void schedule(std::function<void(float)> callback, float interval, const std::string& key);
    void scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    // Pauses or resumes this node's actions and scheduled callbacks.
    void pause();
    void resume();

    // Listeners whose priority follows this node's place in the scene graph. The node owns them;
    // the event dispatcher asks running, visible nodes for them in front-to-back order.
    void addEventListener(EventListener* listener);
    void removeEventListener(EventListener* listener);
    void removeAllEventListeners();
    const std::vector<EventListener*>& getEventListeners() const { return mListeners; }

    // Arbitrary pointer for the game's use; not owned.
    void setUserData(void* data) { mUserData = data; }
    void* getUserData() const { return mUserData; }

  protected:
    Node();
    template <class T, class... Args>
    friend T* createAutoreleased(Args&&... args);
    void sortChildrenIfNeeded() const;
    void insertChild(Node* child, int localZOrder);
    void releaseListener(EventListener* listener);

    Node* mParent = nullptr;
    mutable std::vector<Node*> mChildren;
    mutable bool mChildrenDirty = false;
    unsigned long mOrderOfArrival = 0;
    int mLocalZOrder = 0;
    float mGlobalZOrder = 0;
    int mTag = -1;
    std::string mName;

    Vec2 mPosition;
    Vec2 mAnchorPoint;
    Size mContentSize;
    bool mIgnoreAnchor = false;
    float mScaleX = 1, mScaleY = 1;
    float mRotation = 0;

    bool mVisible = true;
    uint8_t mOpacity = 255, mDisplayedOpacity = 255;
    bool mCascadeOpacity = false;
    Color3B mColor{255, 255, 255}, mDisplayedColor{255, 255, 255};
    bool mCascadeColor = false;

    // The node-to-world transform, recomputed in visit() when this node or an ancestor moved.
    Mat4 mWorldTransform;
    bool mTransformDirty = true;

    bool mRunning = false;
    bool mTransitionFinished = false;
    bool mUpdateScheduled = false;
    std::vector<EventListener*> mListeners;
    void* mUserData = nullptr;
};

}  // namespace engine
