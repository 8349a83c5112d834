/*
 * Implements the scene tree: child ownership, transforms, inherited colour and opacity, life-cycle
 * callbacks, drawing order, and access to actions, timers and listeners. A parent retains its
 * children, while mParent is a plain back pointer. Changes to order and transform only set dirty
 * flags; visit settles both on its way from parent to child. onEnter and onExit resume and pause a
 * node's actions and timers, and cleanup removes them. Callbacks run over retained snapshots of
 * the children, because code called from them may change the tree.
 */
#include "engine/scene/Node.h"

#include <algorithm>

#include "engine/action/Action.h"
#include "engine/action/ActionManager.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListener.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scheduler.h"

namespace engine {

namespace {

// Shared by all nodes so that arrival order is global and reorderChild can move a node last.
unsigned long gNextArrival = 1;

ActionManager* actions() {
    return Director::getInstance()->getActionManager();
}
Scheduler* scheduler() {
    return Director::getInstance()->getScheduler();
}

// A retained copy of a child list, for callbacks that may add or remove children.
struct ChildrenSnapshot {
    explicit ChildrenSnapshot(const std::vector<Node*>& children) : nodes(children) {
        // The retain keeps a child's pointer valid even if a sibling's callback removes it. Loops
        // then compare mParent to skip children that have left.
        for (Node* n : nodes) n->retain();
    }
    ~ChildrenSnapshot() {
        for (Node* n : nodes) n->release();
    }
    std::vector<Node*> nodes;
};

}  // namespace

Node::Node() = default;

Node* Node::create() {
    return createAutoreleased<Node>();
}

bool Node::init() {
    return true;
}

Node::~Node() {
    for (Node* child : mChildren) {
        // A child held by someone else survives its parent, so its back pointer must not dangle.
        child->mParent = nullptr;
        child->release();
    }
    mChildren.clear();
    removeAllEventListeners();
    // Normally done by cleanup(); a node dropped without it must not leave callbacks behind.
    scheduler()->unscheduleAllForTarget(this);
    actions()->removeAllActionsFromTarget(this);
}

// Children

void Node::addChild(Node* child) {
    addChild(child, child ? child->mLocalZOrder : 0);
}

void Node::addChild(Node* child, int localZOrder) {
    // A child that already has a parent is refused, not moved; it has to be removed from there
    // first.
    if (!child || child == this || child->mParent) return;
    insertChild(child, localZOrder);
    if (mCascadeOpacity) child->updateDisplayedOpacity(mDisplayedOpacity);
    if (mCascadeColor) child->updateDisplayedColor(mDisplayedColor);
    // A child joining a running parent catches up on the callbacks it missed. If the transition is
    // still going on, the second one reaches it later through the parent.
    if (mRunning) {
        child->onEnter();
        if (mTransitionFinished) child->onEnterTransitionDidFinish();
    }
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    if (child) child->setTag(tag);
    addChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    if (child) child->setName(name);
    addChild(child, localZOrder);
}

void Node::insertChild(Node* child, int localZOrder) {
    // This reference is the parent's ownership; removeChild or the destructor gives it back.
    child->retain();
    child->mParent = this;
    child->mLocalZOrder = localZOrder;
    // The child goes to the end of the list and gets the newest arrival number, so after the next
    // sort it follows siblings with the same z order.
    child->mOrderOfArrival = gNextArrival++;
    child->mTransformDirty = true;
    mChildren.push_back(child);
    mChildrenDirty = true;
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child || child->mParent != this) return;
    auto it = std::find(mChildren.begin(), mChildren.end(), child);
    if (it == mChildren.end()) return;
    // The exit callbacks run while the child is still attached, so they can reach its parent.
    if (child->mRunning) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    // Without cleanup, the child's actions and timers stay paused after onExit and go on when it
    // is added again.
    if (cleanup) child->cleanup();
    // The callbacks above may have changed the list.
    it = std::find(mChildren.begin(), mChildren.end(), child);
    if (it != mChildren.end()) mChildren.erase(it);
    child->mParent = nullptr;
    // Comes last because it may destroy the child.
    child->release();
}

void Node::removeChildByTag(int tag, bool cleanup) {
    removeChild(getChildByTag(tag), cleanup);
}

void Node::removeAllChildren() {
    removeAllChildrenWithCleanup(true);
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    // removeChild erases from mChildren, so the loop must not walk that list itself.
    ChildrenSnapshot snapshot(mChildren);
    for (Node* child : snapshot.nodes) removeChild(child, cleanup);
}

void Node::removeFromParent() {
    removeFromParentAndCleanup(true);
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    // The parent may hold the last reference, so this node can be gone when the call returns.
    if (mParent) mParent->removeChild(this, cleanup);
}

Node* Node::getChildByTag(int tag) const {
    // Searches direct children only. With duplicate tags the first in the list's current order
    // wins, and that order changes when the list is sorted.
    for (Node* child : mChildren)
        if (child->mTag == tag) return child;
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (Node* child : mChildren)
        if (child->mName == name) return child;
    return nullptr;
}

const std::vector<Node*>& Node::getChildren() const {
    // Sorted first so callers see the drawing order. They get the live list, so adding or removing
    // children while iterating over it is not allowed.
    sortChildrenIfNeeded();
    return mChildren;
}

void Node::sortChildrenIfNeeded() const {
    if (!mChildrenDirty) return;
    std::sort(mChildren.begin(), mChildren.end(), [](const Node* a, const Node* b) {
        if (a->mLocalZOrder != b->mLocalZOrder) return a->mLocalZOrder < b->mLocalZOrder;
        // Arrival numbers break ties, which keeps the order fixed although std::sort is not
        // stable. Children with z and arrival (0, 7), (-1, 9), (0, 5) end up as (-1, 9), (0, 5),
        // (0, 7).
        return a->mOrderOfArrival < b->mOrderOfArrival;
    });
    mChildrenDirty = false;
}

void Node::reorderChild(Node* child, int localZOrder) {
    if (!child || child->mParent != this) return;
    child->mLocalZOrder = localZOrder;
    // The new arrival number moves the child behind its equals, even when its z order is
    // unchanged.
    child->mOrderOfArrival = gNextArrival++;
    mChildrenDirty = true;
}

void Node::setLocalZOrder(int z) {
    if (mParent) {
        // The parent has to know, since its list needs sorting again. Without a parent the value
        // is just stored, and addChild without a z order uses it.
        mParent->reorderChild(this, z);
    } else {
        mLocalZOrder = z;
    }
}

// Transform

void Node::setPosition(const Vec2& p) {
    mPosition = p;
    mTransformDirty = true;
}

void Node::setAnchorPoint(const Vec2& anchor) {
    mAnchorPoint = anchor;
    mTransformDirty = true;
}

Vec2 Node::getAnchorPointInPoints() const {
    return Vec2(mAnchorPoint.x * mContentSize.width, mAnchorPoint.y * mContentSize.height);
}

void Node::setContentSize(const Size& size) {
    mContentSize = size;
    mTransformDirty = true;
}

void Node::setIgnoreAnchorPointForPosition(bool ignore) {
    mIgnoreAnchor = ignore;
    mTransformDirty = true;
}

void Node::setScale(float s) {
    setScale(s, s);
}

void Node::setScale(float sx, float sy) {
    mScaleX = sx;
    mScaleY = sy;
    mTransformDirty = true;
}

void Node::setScaleX(float s) {
    setScale(s, mScaleY);
}
void Node::setScaleY(float s) {
    setScale(mScaleX, s);
}

void Node::setRotation(float degrees) {
    mRotation = degrees;
    mTransformDirty = true;
}

Mat4 Node::getNodeToParentTransform() const {
    Vec2 anchor = getAnchorPointInPoints();
    // When the anchor is ignored, the position means the bottom-left corner; adding the anchor
    // here cancels the shift at the end.
    Vec2 origin = mIgnoreAnchor ? mPosition + anchor : mPosition;
    Mat4 m = Mat4::translation(origin.x, origin.y, 0);
    // Clockwise on screen is negative about z in a y-up space.
    if (mRotation != 0) m *= Mat4::rotationZ(-degreesToRadians(mRotation));
    if (mScaleX != 1 || mScaleY != 1) m *= Mat4::scaling(mScaleX, mScaleY, 1);
    // The last factor acts on a point first: shift to the anchor, scale, rotate, then move. With
    // size 100x50, anchor (0.5, 0.5), scale 2 and position (200, 100), the corner (0, 0) goes to
    // (-50, -25), (-100, -50) and finally (100, 50).
    if (anchor.x != 0 || anchor.y != 0) m *= Mat4::translation(-anchor.x, -anchor.y, 0);
    return m;
}

Mat4 Node::getNodeToWorldTransform() const {
    Mat4 m = getNodeToParentTransform();
    // Built afresh up the parent chain rather than taken from mWorldTransform, which is only
    // brought up to date by visit. Each ancestor multiplies from the left.
    for (const Node* p = mParent; p; p = p->mParent) m = p->getNodeToParentTransform() * m;
    return m;
}

Mat4 Node::getWorldToNodeTransform() const {
    return getNodeToWorldTransform().inverse();
}

Vec2 Node::convertToNodeSpace(const Vec2& world) const {
    return getWorldToNodeTransform().transformPoint(world);
}

Vec2 Node::convertToWorldSpace(const Vec2& local) const {
    return getNodeToWorldTransform().transformPoint(local);
}

Rect Node::getBoundingBox() const {
    Mat4 m = getNodeToParentTransform();
    // All four corners are needed because rotation can make any of them the extreme: a 100x50 node
    // turned by 90 degrees has a 50x100 box. The result is in the parent's coordinates and leaves
    // out children.
    Vec2 corners[4] = {m.transformPoint(Vec2(0, 0)), m.transformPoint(Vec2(mContentSize.width, 0)),
                       m.transformPoint(Vec2(0, mContentSize.height)),
                       m.transformPoint(Vec2(mContentSize.width, mContentSize.height))};
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Vec2& c : corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

// Appearance

void Node::setOpacity(uint8_t opacity) {
    mOpacity = opacity;
    // 255 is the neutral value, used when there is no parent or it does not cascade.
    uint8_t parentOpacity = (mParent && mParent->mCascadeOpacity) ? mParent->mDisplayedOpacity : 255;
    updateDisplayedOpacity(parentOpacity);
}

void Node::updateDisplayedOpacity(uint8_t parentOpacity) {
    // The product is computed as int, so it does not overflow a byte: 128 under a parent of 128
    // gives 16384 / 255, truncated to 64.
    mDisplayedOpacity = uint8_t(mOpacity * parentOpacity / 255);
    if (mCascadeOpacity)
        for (Node* child : mChildren) child->updateDisplayedOpacity(mDisplayedOpacity);
}

void Node::setCascadeOpacityEnabled(bool enabled) {
    if (mCascadeOpacity == enabled) return;
    mCascadeOpacity = enabled;
    // Switching off hands the children the neutral 255, which returns them to their own opacity.
    uint8_t toChildren = enabled ? mDisplayedOpacity : 255;
    for (Node* child : mChildren) child->updateDisplayedOpacity(toChildren);
}

void Node::setColor(const Color3B& color) {
    mColor = color;
    Color3B parentColor = (mParent && mParent->mCascadeColor) ? mParent->mDisplayedColor : Color3B::WHITE;
    updateDisplayedColor(parentColor);
}

void Node::updateDisplayedColor(const Color3B& parentColor) {
    // Each channel is scaled separately and white changes nothing: 200 under a parent's 100 gives
    // 78.
    mDisplayedColor =
        Color3B(uint8_t(mColor.r * parentColor.r / 255), uint8_t(mColor.g * parentColor.g / 255),
                uint8_t(mColor.b * parentColor.b / 255));
    if (mCascadeColor)
        for (Node* child : mChildren) child->updateDisplayedColor(mDisplayedColor);
}

void Node::setCascadeColorEnabled(bool enabled) {
    if (mCascadeColor == enabled) return;
    mCascadeColor = enabled;
    Color3B toChildren = enabled ? mDisplayedColor : Color3B::WHITE;
    for (Node* child : mChildren) child->updateDisplayedColor(toChildren);
}

// Life in the running scene

void Node::onEnter() {
    // Cleared on every entry, so a child added during a transition does not get the finishing
    // callback early.
    mTransitionFinished = false;
    {
        ChildrenSnapshot snapshot(mChildren);
        for (Node* child : snapshot.nodes)
            if (child->mParent == this) child->onEnter();
    }
    // Children have entered by now. This starts the actions and timers that were added while the
    // node was outside the scene.
    resume();
    mRunning = true;
}

void Node::onEnterTransitionDidFinish() {
    // Set before the loop: a child added by one of these callbacks is not in the snapshot and gets
    // its call from addChild instead.
    mTransitionFinished = true;
    ChildrenSnapshot snapshot(mChildren);
    for (Node* child : snapshot.nodes)
        if (child->mParent == this) child->onEnterTransitionDidFinish();
}

void Node::onExitTransitionDidStart() {
    ChildrenSnapshot snapshot(mChildren);
    for (Node* child : snapshot.nodes)
        if (child->mParent == this) child->onExitTransitionDidStart();
}

void Node::onExit() {
    pause();
    // Cleared before the children leave, so a child that an exit callback adds here is not
    // entered.
    mRunning = false;
    ChildrenSnapshot snapshot(mChildren);
    for (Node* child : snapshot.nodes)
        if (child->mParent == this) child->onExit();
}

void Node::cleanup() {
    // Unlike pause, this removes actions and timers for good, here and below; entering the scene
    // again does not bring them back.
    stopAllActions();
    scheduler()->unscheduleAllForTarget(this);
    mUpdateScheduled = false;
    ChildrenSnapshot snapshot(mChildren);
    for (Node* child : snapshot.nodes)
        if (child->mParent == this) child->cleanup();
}

void Node::pause() {
    // Affects this node alone. Children are paused by their own onExit.
    actions()->pauseTarget(this);
    scheduler()->pauseTarget(this);
}

void Node::resume() {
    actions()->resumeTarget(this);
    scheduler()->resumeTarget(this);
}

// Drawing

void Node::visit(Renderer& renderer, const Mat4& parentTransform, bool parentDirty) {
    if (!mVisible) return;
    // A moved parent moves its whole subtree, so the flag is handed down to the children as well.
    bool dirty = parentDirty || mTransformDirty;
    if (dirty) {
        mWorldTransform = parentTransform * getNodeToParentTransform();
        mTransformDirty = false;
    }
    sortChildrenIfNeeded();
    std::size_t i = 0;
    // Relies on the sorted list: children with a negative z order are drawn before the node
    // itself, the rest after it. With z orders -1, 0 and 3, the node comes right after the first.
    for (; i < mChildren.size() && mChildren[i]->mLocalZOrder < 0; ++i)
        mChildren[i]->visit(renderer, mWorldTransform, dirty);
    draw(renderer, mWorldTransform);
    for (; i < mChildren.size(); ++i) mChildren[i]->visit(renderer, mWorldTransform, dirty);
}

void Node::draw(Renderer&, const Mat4&) {}

// Actions

Action* Node::runAction(Action* action) {
    // Outside the running scene the action is added paused and starts when onEnter resumes the
    // node.
    if (action) actions()->addAction(action, this, !mRunning);
    return action;
}

void Node::stopAllActions() {
    actions()->removeAllActionsFromTarget(this);
}

void Node::stopAction(Action* action) {
    actions()->removeAction(action);
}

void Node::stopActionByTag(int tag) {
    actions()->removeActionByTag(tag, this);
}

Action* Node::getActionByTag(int tag) const {
    return actions()->getActionByTag(tag, this);
}

std::size_t Node::getNumberOfRunningActions() const {
    return actions()->getNumberOfRunningActionsInTarget(this);
}

// Scheduling

void Node::scheduleUpdate() {
    scheduleUpdateWithPriority(0);
}

void Node::scheduleUpdateWithPriority(int priority) {
    // Paused until the node enters, like actions.
    scheduler()->scheduleUpdate(this, priority, !mRunning);
    mUpdateScheduled = true;
}

void Node::unscheduleUpdate() {
    scheduler()->unscheduleUpdate(this);
    mUpdateScheduled = false;
}

void Node::update(float) {}

void Node::schedule(std::function<void(float)> callback, float interval, const std::string& key) {
    scheduler()->schedule(std::move(callback), this, interval, Scheduler::REPEAT_FOREVER, 0.0f, !mRunning,
                          key);
}

void Node::scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key) {
    // No interval and no repeats, so the callback runs once, after the delay.
    scheduler()->schedule(std::move(callback), this, 0.0f, 0, delay, !mRunning, key);
}

void Node::unschedule(const std::string& key) {
    scheduler()->unschedule(key, this);
}

bool Node::isScheduled(const std::string& key) const {
    return scheduler()->isScheduled(key, this);
}

// Event listeners

void Node::addEventListener(EventListener* listener) {
    // A listener is listed once, so each retain is matched by a single release.
    if (!listener || std::find(mListeners.begin(), mListeners.end(), listener) != mListeners.end()) return;
    listener->retain();
    mListeners.push_back(listener);
}

// A listener may outlive this node (held by someone else): the dispatcher must forget that the
// listener belongs here before the node lets go of it.
void Node::releaseListener(EventListener* listener) {
    if (listener->getSceneGraphNode() == this) EventDispatcher::getInstance()->detachFromNode(listener);
    listener->release();
}

void Node::removeEventListener(EventListener* listener) {
    auto it = std::find(mListeners.begin(), mListeners.end(), listener);
    if (it == mListeners.end()) return;
    // Erased before the release, which may destroy the listener.
    mListeners.erase(it);
    releaseListener(listener);
}

void Node::removeAllEventListeners() {
    std::vector<EventListener*> listeners;
    // The member list is emptied first, so anything that comes back to this node during the
    // release finds no half-released entries.
    listeners.swap(mListeners);
    for (EventListener* listener : listeners) releaseListener(listener);
}

}  // namespace engine
