/*
 * Bends the progress of an inner interval action. The base class keeps the time, and update sends
 * the curve's value to the inner action's update; start and stop are passed on so that both share
 * one target.
 */
#include "engine/action/ActionEase.h"

#include <cmath>

namespace engine {

namespace {

// Takes over a new ease: a null inner action makes init fail, and the ease is then deleted and
// null returned.
template <class T>
T* makeEase(T* ease, ActionInterval* inner) {
    if (!ease->init(inner)) {
        delete ease;
        return nullptr;
    }
    ease->autorelease();
    return ease;
}

}  // namespace

ActionEase::~ActionEase() {
    if (mInner) mInner->release();
}

bool ActionEase::init(ActionInterval* inner) {
    if (!inner) return false;
    mInner = inner;
    mInner->retain();
    return initWithDuration(inner->getDuration());
}

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    mInner->startWithTarget(target);
}

void ActionEase::stop() {
    mInner->stop();
    ActionInterval::stop();
}

void ActionEase::update(float t) {
    // The end bypasses the curve, so rounding in cos or pow cannot keep the inner action from
    // reaching exactly 1.
    mInner->update(t >= 1 ? 1.0f : ease(t));
}

EaseSineInOut* EaseSineInOut::create(ActionInterval* inner) {
    return makeEase(new EaseSineInOut(), inner);
}
float EaseSineInOut::ease(float t) const {
    return -0.5f * (std::cos(kPi * t) - 1.0f);
}

EaseCubicActionIn* EaseCubicActionIn::create(ActionInterval* inner) {
    return makeEase(new EaseCubicActionIn(), inner);
}
float EaseCubicActionIn::ease(float t) const {
    return t * t * t;
}

EaseCubicActionOut* EaseCubicActionOut::create(ActionInterval* inner) {
    return makeEase(new EaseCubicActionOut(), inner);
}
// At t = 0.5, u is -0.5 and the result 0.875: fast first, then slowing.
float EaseCubicActionOut::ease(float t) const {
    float u = t - 1.0f;
    return u * u * u + 1.0f;
}

EaseIn* EaseIn::create(ActionInterval* inner, float rate) {
    auto* self = new EaseIn();
    self->mRate = rate;
    return makeEase(self, inner);
}
float EaseIn::ease(float t) const {
    return std::pow(t, mRate);
}

EaseInOut* EaseInOut::create(ActionInterval* inner, float rate) {
    auto* self = new EaseInOut();
    self->mRate = rate;
    return makeEase(self, inner);
}
// With rate 2, t = 0.25 gives 0.125 and t = 0.75 gives 0.875.
float EaseInOut::ease(float t) const {
    t *= 2;
    if (t < 1) return 0.5f * std::pow(t, mRate);
    return 1.0f - 0.5f * std::pow(2.0f - t, mRate);
}

}  // namespace engine
