/*
 * Turns elapsed time into changes on a node. An interval's step adds dt to mElapsed and calls
 * updateToElapsed, which by default hands update a progress from 0 to 1. Repeat, Sequence and
 * Spawn override updateToElapsed to pass time to their children through advanceChild and
 * finishChild, while RepeatForever does so from step. A child needs startWithTarget before it is
 * advanced, and is retained by its composite from init to the destructor. When mTarget is null
 * after a child has run, that child's work stopped the composite itself, which must then return at
 * once.
 */
#include "engine/action/Action.h"

#include <algorithm>

#include "engine/scene/Node.h"

namespace engine {

namespace {

// Moves a child of a composite action to a local elapsed time; instant children act only when
// their moment is reached (finishChild).
void advanceChild(FiniteTimeAction* action, double local) {
    if (auto* interval = dynamic_cast<ActionInterval*>(action)) interval->updateToElapsed(local);
}

// Brings a child to its end state and stops it.
void finishChild(FiniteTimeAction* action) {
    if (auto* interval = dynamic_cast<ActionInterval*>(action)) {
        // Passing the full duration gives a plain interval a progress of exactly 1, and makes a
        // Repeat, Sequence or Spawn finish the children it still has open.
        interval->updateToElapsed(interval->getDuration());
    } else {
        // An instant child is updated directly, not stepped, so its mDone stays false; the
        // composites keep their own record of what has finished.
        action->update(1);
    }
    action->stop();
}

// With a duration of 0.5, a local time of 0.499995 counts as reached and 0.49998 does not.
bool reached(double local, double duration) {
    return local + kActionTimeEpsilon >= duration;
}

}  // namespace

// Action

void Action::startWithTarget(Node* target) {
    // The node is not retained here; the action manager holds a reference to it while it has
    // actions.
    mTarget = target;
}
void Action::stop() {
    mTarget = nullptr;
}
bool Action::isDone() const {
    return true;
}
void Action::step(float) {}
void Action::update(float) {}

// ActionInterval

bool ActionInterval::initWithDuration(float duration) {
    mDuration = std::max(0.0f, duration);
    return true;
}

void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    // Resetting the clock here lets the same action object run again, which the repeating actions
    // depend on.
    mElapsed = 0;
    mFirstTick = true;
}

bool ActionInterval::isDone() const {
    // The mFirstTick test keeps a zero-length action from being done before it has been stepped
    // once and has applied its end state.
    return reached(mElapsed, mDuration) && !mFirstTick;
}

void ActionInterval::step(float dt) {
    mFirstTick = false;
    updateToElapsed(mElapsed + dt);
}

void ActionInterval::updateToElapsed(double elapsed) {
    mElapsed = elapsed;
    // The zero test comes first to avoid dividing by zero. For a duration of 0.5, an elapsed 0.25
    // gives 0.5, and 0.499995 snaps to exactly 1.
    float t = (mDuration <= 0 || reached(elapsed, mDuration)) ? 1.0f : float(elapsed / mDuration);
    update(std::max(0.0f, t));
}

// ActionInstant

void ActionInstant::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    mDone = false;
}

void ActionInstant::step(float) {
    mDone = true;
    update(1);
}

// RepeatForever

RepeatForever* RepeatForever::create(ActionInterval* action) {
    auto* self = new RepeatForever();
    return autoreleasedOrNull(self, self->init(action));
}

bool RepeatForever::init(ActionInterval* action) {
    if (!action) return false;
    mInner = action;
    mInner->retain();
    // This is the length of a single round; step reads the inner action's duration afresh and
    // isDone stays false.
    mDuration = action->getDuration();
    return true;
}

RepeatForever::~RepeatForever() {
    // mInner is null when init refused its argument.
    if (mInner) mInner->release();
}

void RepeatForever::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    mInner->startWithTarget(target);
}

void RepeatForever::stop() {
    mInner->stop();
    ActionInterval::stop();
}

// Replaces the base step so that one long frame can close several rounds. With a 0.5 s inner
// action, mElapsed at 0.4 and dt 0.7, the total 1.1 finishes two rounds and leaves the third at
// 0.1.
void RepeatForever::step(float dt) {
    mFirstTick = false;
    mElapsed += dt;
    const double duration = mInner->getDuration();
    // A zero-length inner action runs once per frame rather than endlessly within one.
    if (duration <= 0) {
        finishChild(mInner);
        if (mTarget) mInner->startWithTarget(mTarget);
        mElapsed = 0;
        return;
    }
    while (reached(mElapsed, duration)) {
        finishChild(mInner);
        if (!mTarget) return;  // stopped from inside the inner action
        // A round may end up to kActionTimeEpsilon early, so the difference can be slightly
        // negative: 0.499995 - 0.5 becomes 0.
        mElapsed = std::max(0.0, mElapsed - duration);
        // Starting again makes the inner action read its start values anew, so a MoveBy goes on
        // from where the last round left the node.
        mInner->startWithTarget(mTarget);
    }
    advanceChild(mInner, mElapsed);
}

// Repeat

Repeat* Repeat::create(FiniteTimeAction* action, unsigned int times) {
    auto* self = new Repeat();
    return autoreleasedOrNull(self, self->init(action, times));
}

bool Repeat::init(FiniteTimeAction* action, unsigned int times) {
    // Zero repeats are refused, as is a null action, before anything is retained.
    if (!action || times == 0) return false;
    mInner = action;
    mInner->retain();
    mTimes = times;
    mDuration = action->getDuration() * times;
    return true;
}

Repeat::~Repeat() {
    if (mInner) mInner->release();
}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    mCompleted = 0;
    mInnerStarted = false;
}

void Repeat::stop() {
    // finishChild has already stopped a completed round, so only a round still under way needs
    // stopping.
    if (mInnerStarted) mInner->stop();
    mInnerStarted = false;
    ActionInterval::stop();
}

void Repeat::update(float t) {
    // Taken when a parent drives this action by progress, as an ease does. At t >= 1 the stored
    // duration is used as it is, so that the last round is sure to finish.
    updateToElapsed(t >= 1 ? mDuration : double(t) * mDuration);
}

// With a 0.5 s inner action and three rounds, an elapsed 1.2 finishes two and puts the third at
// 0.2. An inner action of zero length runs all its rounds in one call. Completed rounds are not
// undone if elapsed goes backwards.
void Repeat::updateToElapsed(double elapsed) {
    mElapsed = elapsed;
    const double duration = mInner->getDuration();
    while (mCompleted < mTimes) {
        if (!mInnerStarted) {
            mInner->startWithTarget(mTarget);
            mInnerStarted = true;
        }
        double local = elapsed - duration * mCompleted;
        if (!reached(local, duration)) {
            advanceChild(mInner, local);
            return;
        }
        // The round is booked as over before finishChild runs, because a callback in it may call
        // stop on this action, which would otherwise stop the inner action a second time.
        mInnerStarted = false;
        ++mCompleted;
        finishChild(mInner);
        if (!mTarget) return;
    }
}

// Sequence

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    auto* self = new Sequence();
    return autoreleasedOrNull(self, self->init(actions));
}

bool Sequence::init(const std::vector<FiniteTimeAction*>& actions) {
    if (actions.empty()) return false;
    // All entries are checked before the first retain, so a refused list leaves mActions empty and
    // no reference taken.
    for (auto* a : actions)
        if (!a) return false;
    double total = 0;
    for (auto* a : actions) {
        a->retain();
        mActions.push_back(a);
        total += a->getDuration();
    }
    mDuration = float(total);
    return true;
}

Sequence::~Sequence() {
    for (auto* a : mActions) a->release();
}

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    mCurrent = 0;
    mCurrentStarted = false;
}

void Sequence::stop() {
    // After the last child has finished, mCurrent equals the size of mActions and must not be used
    // as an index.
    if (mCurrentStarted && mCurrent < mActions.size()) mActions[mCurrent]->stop();
    mCurrentStarted = false;
    ActionInterval::stop();
}

void Sequence::update(float t) {
    updateToElapsed(t >= 1 ? mDuration : double(t) * mDuration);
}

// For children of 0.2 s and 0.5 s, an elapsed 0.3 finishes the first and puts the second at 0.1.
void Sequence::updateToElapsed(double elapsed) {
    mElapsed = elapsed;
    double start = 0;
    for (std::size_t i = 0; i < mCurrent; ++i) start += mActions[i]->getDuration();
    while (mCurrent < mActions.size()) {
        FiniteTimeAction* action = mActions[mCurrent];
        if (!mCurrentStarted) {
            // Each child starts only when its turn comes, so it reads the position, opacity or
            // scale its predecessors left.
            action->startWithTarget(mTarget);
            mCurrentStarted = true;
        }
        double local = elapsed - start;
        if (!reached(local, action->getDuration())) {
            advanceChild(action, local);
            return;
        }
        // Moving on before finishChild keeps stop, if called from the child's callback, from
        // stopping that child again.
        mCurrentStarted = false;
        ++mCurrent;
        start += action->getDuration();
        finishChild(action);
        if (!mTarget) return;  // a step stopped this sequence (its node was cleaned up)
    }
}

// Spawn

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) {
    auto* self = new Spawn();
    return autoreleasedOrNull(self, self->init(actions));
}

bool Spawn::init(const std::vector<FiniteTimeAction*>& actions) {
    if (actions.empty()) return false;
    for (auto* a : actions)
        if (!a) return false;
    for (auto* a : actions) {
        a->retain();
        mActions.push_back(a);
        // Children of 0.2 s and 0.5 s give a spawn of 0.5 s.
        mDuration = std::max(mDuration, a->getDuration());
    }
    return true;
}

Spawn::~Spawn() {
    for (auto* a : mActions) a->release();
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    mFinished.assign(mActions.size(), false);
    for (auto* a : mActions) a->startWithTarget(target);
}

void Spawn::stop() {
    for (std::size_t i = 0; i < mActions.size(); ++i)
        if (!mFinished[i]) mActions[i]->stop();
    // Marking every child finished makes a second stop leave them alone.
    mFinished.assign(mActions.size(), true);
    ActionInterval::stop();
}

void Spawn::update(float t) {
    updateToElapsed(t >= 1 ? mDuration : double(t) * mDuration);
}

// The children run in parallel, so each gets the whole elapsed time rather than a share. An
// instant child has duration 0 and finishes on the first update.
void Spawn::updateToElapsed(double elapsed) {
    mElapsed = elapsed;
    for (std::size_t i = 0; i < mActions.size(); ++i) {
        if (mFinished[i]) continue;
        if (reached(elapsed, mActions[i]->getDuration())) {
            // Set before finishChild, so that a stop from inside the child skips it.
            mFinished[i] = true;
            finishChild(mActions[i]);
            if (!mTarget) return;
        } else {
            advanceChild(mActions[i], elapsed);
        }
    }
}

// DelayTime, CallFunc

DelayTime* DelayTime::create(float duration) {
    auto* self = new DelayTime();
    return autoreleasedOrNull(self, self->initWithDuration(duration));
}

CallFunc* CallFunc::create(std::function<void()> func) {
    auto* self = new CallFunc();
    return autoreleasedOrNull(self, self->init(std::move(func)));
}

bool CallFunc::init(std::function<void()> func) {
    mFunc = std::move(func);
    return true;
}

void CallFunc::update(float) {
    // Calling an empty std::function would throw, so an empty one simply does nothing.
    if (mFunc) mFunc();
}

// FadeTo, FadeIn, FadeOut

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
    auto* self = new FadeTo();
    return autoreleasedOrNull(self, self->init(duration, opacity));
}

bool FadeTo::init(float duration, uint8_t opacity) {
    mTo = opacity;
    return initWithDuration(duration);
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // The starting opacity is read at start, not at creation, so it reflects earlier actions.
    mFrom = target->getOpacity();
}

void FadeTo::update(float t) {
    if (!mTarget) return;
    float value = mFrom + (float(mTo) - float(mFrom)) * t;
    // Clamping comes before the cast, where a value outside 0 to 255 would wrap. Halfway from 0 to
    // 255 the value 127.5 rounds to 128.
    mTarget->setOpacity(uint8_t(std::lround(std::clamp(value, 0.0f, 255.0f))));
}

FadeIn* FadeIn::create(float duration) {
    auto* self = new FadeIn();
    return autoreleasedOrNull(self, self->init(duration, 255));
}

FadeOut* FadeOut::create(float duration) {
    auto* self = new FadeOut();
    return autoreleasedOrNull(self, self->init(duration, 0));
}

// MoveTo, MoveBy

MoveTo* MoveTo::create(float duration, const Vec2& position) {
    auto* self = new MoveTo();
    return autoreleasedOrNull(self, self->init(duration, position));
}

bool MoveTo::init(float duration, const Vec2& position) {
    mEnd = position;
    return initWithDuration(duration);
}

void MoveTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    mStart = target->getPosition();
}

void MoveTo::update(float t) {
    // The last update sets mEnd itself, since start plus difference may miss it by a rounding
    // error.
    if (mTarget) mTarget->setPosition(t >= 1 ? mEnd : mStart + (mEnd - mStart) * t);
}

MoveBy* MoveBy::create(float duration, const Vec2& delta) {
    auto* self = new MoveBy();
    self->mDelta = delta;
    return autoreleasedOrNull(self, self->initWithDuration(duration));
}

void MoveBy::startWithTarget(Node* target) {
    MoveTo::startWithTarget(target);
    // The goal depends on where the node stands at start: from x = 10, a delta of 5 ends at 15,
    // and a second run ends at 20.
    mEnd = mStart + mDelta;
}

// ScaleTo

ScaleTo* ScaleTo::create(float duration, float scale) {
    return create(duration, scale, scale);
}

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY) {
    auto* self = new ScaleTo();
    return autoreleasedOrNull(self, self->init(duration, scaleX, scaleY));
}

bool ScaleTo::init(float duration, float scaleX, float scaleY) {
    mEndX = scaleX;
    mEndY = scaleY;
    return initWithDuration(duration);
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    mStartX = target->getScaleX();
    mStartY = target->getScaleY();
}

void ScaleTo::update(float t) {
    if (!mTarget) return;
    // As in MoveTo, the end values are set directly to avoid rounding.
    if (t >= 1) {
        mTarget->setScale(mEndX, mEndY);
    } else {
        mTarget->setScale(mStartX + (mEndX - mStartX) * t, mStartY + (mEndY - mStartY) * t);
    }
}

}  // namespace engine
