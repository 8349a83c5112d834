/*
 * Keeps the running actions grouped by target and steps them once per update, holding a reference
 * to each action and to each target that has any. Removal only empties a slot; compact erases
 * empty slots and elements later, so the indices in update stay valid while a step adds or removes
 * actions. mUpdating tells removeSlot to leave that compaction to the outer call.
 */
#include "engine/action/ActionManager.h"

#include <algorithm>

#include "engine/action/Action.h"
#include "engine/scene/Node.h"

namespace engine {

ActionManager::~ActionManager() {
    removeAllActions();
}

ActionManager::Element* ActionManager::find(const Node* target) const {
    auto it = mByTarget.find(target);
    return it == mByTarget.end() ? nullptr : it->second;
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    Element* element = find(target);
    if (!element) {
        mElements.push_back(std::make_unique<Element>());
        // Elements are allocated singly, so this pointer and the one in mByTarget stay valid when
        // mElements grows.
        element = mElements.back().get();
        element->target = target;
        // The paused argument counts only for a new element; a target that already has one keeps
        // its state.
        element->paused = paused;
        target->retain();
        mByTarget[target] = element;
    }
    // Adding an action that is already on this target does nothing and does not restart it.
    if (std::find(element->actions.begin(), element->actions.end(), action) != element->actions.end()) return;
    action->retain();
    element->actions.push_back(action);
    action->startWithTarget(target);
}

void ActionManager::removeSlot(Element& element, std::size_t index) {
    Action* action = element.actions[index];
    if (!action) return;
    // The slot is emptied before stop and release, so code they call back into no longer finds the
    // action here.
    element.actions[index] = nullptr;
    action->stop();
    action->release();
    // This may destroy the element, so callers outside a bulk removal must not touch it
    // afterwards.
    if (!mUpdating) compact();
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    for (auto& element : mElements) {
        auto it = std::find(element->actions.begin(), element->actions.end(), action);
        if (it != element->actions.end()) {
            removeSlot(*element, std::size_t(it - element->actions.begin()));
            return;
        }
    }
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    Element* element = find(target);
    if (!element) return;
    for (std::size_t i = 0; i < element->actions.size(); ++i) {
        if (element->actions[i] && element->actions[i]->getTag() == tag) {
            removeSlot(*element, i);
            return;
        }
    }
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    Element* element = find(target);
    if (!element) return;
    // The old value is restored below, so a call made from inside update leaves compaction to
    // update.
    bool wasUpdating = mUpdating;
    mUpdating = true;  // compact once at the end
    for (std::size_t i = 0; i < element->actions.size(); ++i) removeSlot(*element, i);
    mUpdating = wasUpdating;
    if (!mUpdating) compact();
}

void ActionManager::removeAllActions() {
    bool wasUpdating = mUpdating;
    mUpdating = true;
    for (std::size_t e = 0; e < mElements.size(); ++e)
        for (std::size_t i = 0; i < mElements[e]->actions.size(); ++i) removeSlot(*mElements[e], i);
    mUpdating = wasUpdating;
    if (!mUpdating) compact();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    Element* element = find(target);
    if (!element) return nullptr;
    for (Action* action : element->actions)
        if (action && action->getTag() == tag) return action;
    return nullptr;
}

std::size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    Element* element = find(target);
    if (!element) return 0;
    return std::size_t(std::count_if(element->actions.begin(), element->actions.end(),
                                     [](Action* a) { return a != nullptr; }));
}

void ActionManager::pauseTarget(Node* target) {
    // A target without actions has no element, so pausing it is not remembered for actions added
    // later.
    if (Element* element = find(target)) element->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (Element* element = find(target)) element->paused = false;
}

bool ActionManager::isTargetPaused(const Node* target) const {
    Element* element = find(target);
    return element && element->paused;
}

// Both counts are taken before their loops: an action added to the target being stepped waits for
// the next frame, but one added to a listed target whose turn is still to come runs in this one.
// The paused flag is read before each action, so a pause set by a step holds back the target's
// remaining actions.
void ActionManager::update(float dt) {
    mUpdating = true;
    const std::size_t elementCount = mElements.size();
    for (std::size_t e = 0; e < elementCount; ++e) {
        Element* element = mElements[e].get();
        const std::size_t actionCount = element->actions.size();
        for (std::size_t i = 0; i < actionCount && !element->paused; ++i) {
            Action* action = element->actions[i];
            if (!action) continue;
            // The step may remove the action or its node (a callback cleaning up): keep both
            // alive until it returns.
            action->retain();
            action->step(dt);
            // If the step removed the action, its slot is now null and must not be removed again.
            if (element->actions[i] == action && action->isDone()) removeSlot(*element, i);
            action->release();
        }
    }
    mUpdating = false;
    compact();
}

// Must not run while update is looping, since it shifts slots and frees elements. A target whose
// last action has gone loses its map entry, its element and then its reference.
void ActionManager::compact() {
    std::vector<Node*> released;
    for (auto& element : mElements) {
        auto& actions = element->actions;
        actions.erase(std::remove(actions.begin(), actions.end(), nullptr), actions.end());
        if (actions.empty()) {
            mByTarget.erase(element->target);
            released.push_back(element->target);
        }
    }
    mElements.erase(std::remove_if(mElements.begin(), mElements.end(),
                                   [](const std::unique_ptr<Element>& e) { return e->actions.empty(); }),
                    mElements.end());
    // Released last: a node's destructor may come back here.
    for (Node* node : released) node->release();
}

}  // namespace engine
