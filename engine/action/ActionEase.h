#pragma once
// Easings: an interval action whose progress goes through a curve before reaching the inner action.
#include "engine/action/Action.h"

namespace engine {

class ActionEase : public ActionInterval {
  public:
    ~ActionEase() override;
    bool init(ActionInterval* inner);
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    ActionInterval* getInnerAction() const { return mInner; }

  protected:
    // The curve: maps 0..1 onto 0..1.
    virtual float ease(float t) const = 0;
    ActionInterval* mInner = nullptr;
};

class EaseSineInOut : public ActionEase {
  public:
    static EaseSineInOut* create(ActionInterval* inner);

  protected:
    float ease(float t) const override;
};

class EaseCubicActionIn : public ActionEase {
  public:
    static EaseCubicActionIn* create(ActionInterval* inner);

  protected:
    float ease(float t) const override;
};

class EaseCubicActionOut : public ActionEase {
  public:
    static EaseCubicActionOut* create(ActionInterval* inner);

  protected:
    float ease(float t) const override;
};

// t^rate.
class EaseIn : public ActionEase {
  public:
    static EaseIn* create(ActionInterval* inner, float rate);

  protected:
    float ease(float t) const override;
    float mRate = 1;
};

// t^rate over the first half, mirrored over the second.
class EaseInOut : public ActionEase {
  public:
    static EaseInOut* create(ActionInterval* inner, float rate);

  protected:
    float ease(float t) const override;
    float mRate = 1;
};

}  // namespace engine
