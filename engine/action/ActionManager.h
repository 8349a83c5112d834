#pragma once
// Runs the actions of every node: stepped once per frame by the scheduler, in the order the
// nodes first received an action and, per node, in the order the actions were run.
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/Ref.h"

namespace engine {

class Action;
class Node;

class ActionManager : public Ref {
  public:
    ActionManager() = default;
    ~ActionManager() override;

    // Starts an action on a node; both are retained while it runs. A paused target's actions
    // wait (a node not in the running scene starts paused and resumes on entering it).
    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsFromTarget(Node* target);
    void removeAllActions();
    Action* getActionByTag(int tag, const Node* target) const;
    std::size_t getNumberOfRunningActionsInTarget(const Node* target) const;

    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    bool isTargetPaused(const Node* target) const;

    // One frame: steps every action of every unpaused target; finished actions are stopped and
    // dropped. Actions added during the frame start stepping on the next one.
    void update(float dt);

  private:
    struct Element {
        Node* target = nullptr;
        std::vector<Action*> actions;  // nullptr marks a slot removed during update()
        bool paused = false;
    };
    Element* find(const Node* target) const;
    void removeSlot(Element& element, std::size_t index);
    // Drops empty slots and elements; only outside update().
    void compact();

    std::vector<std::unique_ptr<Element>> mElements;
    std::unordered_map<const Node*, Element*> mByTarget;
    bool mUpdating = false;
};

}  // namespace engine
