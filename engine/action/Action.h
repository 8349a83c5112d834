#pragma once
// Actions change a node over time. The action manager steps every running action once per frame
// with the frame's dt; an interval action's elapsed time is the exact sum of those dts.
#include <functional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {

class Node;

// Elapsed times within this margin of a duration count as having reached it (the frame dts come
// from float arithmetic and would otherwise make a 0.5 s action miss its 30th frame at 60 fps).
constexpr double kActionTimeEpsilon = 1e-5;

class Action : public Ref {
  public:
    static constexpr int INVALID_TAG = -1;

    // Called by the action manager when the action starts on a node.
    virtual void startWithTarget(Node* target);
    // Called by the action manager when the action is finished or removed.
    virtual void stop();
    virtual bool isDone() const;
    // One frame of dt seconds.
    virtual void step(float dt);
    // Progress from 0 to 1 (or a step's meaning for instant actions).
    virtual void update(float t);

    Node* getTarget() const { return mTarget; }
    int getTag() const { return mTag; }
    void setTag(int tag) { mTag = tag; }

  protected:
    Action() = default;
    Node* mTarget = nullptr;
    int mTag = INVALID_TAG;
};

// An action with a known duration (instant actions have duration 0).
class FiniteTimeAction : public Action {
  public:
    float getDuration() const { return mDuration; }
    void setDuration(float duration) { mDuration = duration; }

  protected:
    float mDuration = 0;
};

// The base of every timed action: update(t) receives elapsed / duration, reaching exactly 1 on
// the frame the summed dts reach the duration.
class ActionInterval : public FiniteTimeAction {
  public:
    bool initWithDuration(float duration);
    void startWithTarget(Node* target) override;
    bool isDone() const override;
    void step(float dt) override;
    double getElapsed() const { return mElapsed; }

    // Moves to the given elapsed time; composite actions override it to distribute time exactly.
    virtual void updateToElapsed(double elapsed);

  protected:
    double mElapsed = 0;
    bool mFirstTick = true;
};

// Happens once, on its first step.
class ActionInstant : public FiniteTimeAction {
  public:
    void startWithTarget(Node* target) override;
    bool isDone() const override { return mDone; }
    void step(float dt) override;

  protected:
    bool mDone = false;
};

// Repeats an action until stopped.
class RepeatForever : public ActionInterval {
  public:
    static RepeatForever* create(ActionInterval* action);
    ~RepeatForever() override;
    bool init(ActionInterval* action);
    void startWithTarget(Node* target) override;
    void stop() override;
    bool isDone() const override { return false; }
    void step(float dt) override;

  private:
    ActionInterval* mInner = nullptr;
};

// Runs an action a number of times in a row.
class Repeat : public ActionInterval {
  public:
    static Repeat* create(FiniteTimeAction* action, unsigned int times);
    ~Repeat() override;
    bool init(FiniteTimeAction* action, unsigned int times);
    void startWithTarget(Node* target) override;
    void stop() override;
    void updateToElapsed(double elapsed) override;
    void update(float t) override;

  private:
    FiniteTimeAction* mInner = nullptr;
    unsigned int mTimes = 0;
    unsigned int mCompleted = 0;
    bool mInnerStarted = false;
};

// Runs actions one after another; time left over when one ends goes to the next in the same frame.
class Sequence : public ActionInterval {
  public:
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    template <class... A>
    static Sequence* create(FiniteTimeAction* first, A*... rest) {
        return create(std::vector<FiniteTimeAction*>{first, rest...});
    }
    ~Sequence() override;
    bool init(const std::vector<FiniteTimeAction*>& actions);
    void startWithTarget(Node* target) override;
    void stop() override;
    void updateToElapsed(double elapsed) override;
    void update(float t) override;

  private:
    std::vector<FiniteTimeAction*> mActions;
    std::size_t mCurrent = 0;      // first action not yet finished
    bool mCurrentStarted = false;  // whether mActions[mCurrent] had startWithTarget
};

// Runs actions together; lasts as long as the longest.
class Spawn : public ActionInterval {
  public:
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
    template <class... A>
    static Spawn* create(FiniteTimeAction* first, A*... rest) {
        return create(std::vector<FiniteTimeAction*>{first, rest...});
    }
    ~Spawn() override;
    bool init(const std::vector<FiniteTimeAction*>& actions);
    void startWithTarget(Node* target) override;
    void stop() override;
    void updateToElapsed(double elapsed) override;
    void update(float t) override;

  private:
    std::vector<FiniteTimeAction*> mActions;
    std::vector<bool> mFinished;
};

class DelayTime : public ActionInterval {
  public:
    static DelayTime* create(float duration);
    void update(float) override {}
};

class CallFunc : public ActionInstant {
  public:
    static CallFunc* create(std::function<void()> func);
    bool init(std::function<void()> func);
    void update(float t) override;

  private:
    std::function<void()> mFunc;
};

// Opacity from the value at start to a goal.
class FadeTo : public ActionInterval {
  public:
    static FadeTo* create(float duration, uint8_t opacity);
    bool init(float duration, uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(float t) override;

  protected:
    uint8_t mFrom = 0;
    uint8_t mTo = 0;
};

class FadeIn : public FadeTo {
  public:
    static FadeIn* create(float duration);
};

class FadeOut : public FadeTo {
  public:
    static FadeOut* create(float duration);
};

class MoveTo : public ActionInterval {
  public:
    static MoveTo* create(float duration, const Vec2& position);
    bool init(float duration, const Vec2& position);
    void startWithTarget(Node* target) override;
    void update(float t) override;

  protected:
    Vec2 mStart;
    Vec2 mEnd;
};

class MoveBy : public MoveTo {
  public:
    static MoveBy* create(float duration, const Vec2& delta);
    void startWithTarget(Node* target) override;

  private:
    Vec2 mDelta;
};

class ScaleTo : public ActionInterval {
  public:
    static ScaleTo* create(float duration, float scale);
    static ScaleTo* create(float duration, float scaleX, float scaleY);
    bool init(float duration, float scaleX, float scaleY);
    void startWithTarget(Node* target) override;
    void update(float t) override;

  private:
    float mStartX = 1, mStartY = 1;
    float mEndX = 1, mEndY = 1;
};

}  // namespace engine
