/*
 * Runs posted functions, then update callbacks by priority, then keyed timers, once per update().
 * Between frames, additions go straight into the active lists and removals are swept at once.
 * While mUpdating is set, additions wait in the pending lists and active entries are only flagged,
 * so a callback can schedule or unschedule anything, itself included, without moving entries under
 * the running loops. sweep() then drops the flagged entries and merges the pending ones. The lock
 * covers only the posted-function queue, so all other calls belong on the thread that runs
 * update().
 */
#include "engine/scene/Scheduler.h"

#include <algorithm>

namespace engine {

namespace {

// Timers use the same margin as actions: dts are float sums.
constexpr double kTimeEpsilon = 1e-5;

// Flagged entries count as absent, so a target unscheduled during a frame can be scheduled again
// in that same frame.
template <class Entries>
auto findTarget(Entries& entries, const void* target) {
    return std::find_if(entries.begin(), entries.end(),
                        [target](const auto& e) { return e.target == target && !e.removed; });
}

template <class Timers>
auto findTimer(Timers& timers, const std::string& key, const void* target) {
    return std::find_if(timers.begin(), timers.end(),
                        [&](const auto& t) { return t.target == target && t.key == key && !t.removed; });
}

}  // namespace

void Scheduler::scheduleUpdateFunction(void* target, Callback callback, int priority, bool paused) {
    if (!target || isUpdateScheduled(target)) return;
    UpdateEntry entry{target, std::move(callback), priority, paused, false};
    if (mUpdating) {
        mPendingUpdates.push_back(std::move(entry));
    } else {
        insertUpdate(std::move(entry));
    }
}

void Scheduler::insertUpdate(UpdateEntry entry) {
    // upper_bound finds the place after entries of equal priority, which keeps scheduling order
    // among them: a new 0 put into -1, 0, 5 lands just before the 5.
    auto at = std::upper_bound(mUpdates.begin(), mUpdates.end(), entry.priority,
                               [](int p, const UpdateEntry& e) { return p < e.priority; });
    mUpdates.insert(at, std::move(entry));
}

// Both lists are searched because a target unscheduled and rescheduled within one frame has a
// flagged entry in the active list and a live one in the pending list.
void Scheduler::unscheduleUpdate(void* target) {
    auto it = findTarget(mUpdates, target);
    if (it != mUpdates.end()) it->removed = true;
    auto pending = findTarget(mPendingUpdates, target);
    if (pending != mPendingUpdates.end()) mPendingUpdates.erase(pending);
    if (!mUpdating) sweep();
}

bool Scheduler::isUpdateScheduled(const void* target) const {
    return findTarget(mUpdates, target) != mUpdates.end() ||
           findTarget(mPendingUpdates, target) != mPendingUpdates.end();
}

void Scheduler::schedule(Callback callback, void* target, float interval, unsigned int repeat, float delay,
                         bool paused, const std::string& key) {
    if (!target || !callback) return;
    // At most one live timer exists per key and target. The replacement starts counting from zero
    // and takes none of the old timer's elapsed time.
    unschedule(key, target);
    // A negative interval becomes 0, meaning every frame. A positive delay replaces only the first
    // wait: interval 2, delay 0.5 and repeat 3 fire at about 0.5, 2.5, 4.5 and 6.5 seconds.
    double every = std::max(0.0f, interval);
    Timer timer{target, key,  std::move(callback), every, delay > 0 ? double(delay) : every, 0.0, repeat, 0u,
                paused, false};
    if (mUpdating) {
        mPendingTimers.push_back(std::move(timer));
    } else {
        mTimers.push_back(std::move(timer));
    }
}

void Scheduler::schedule(Callback callback, void* target, float interval, bool paused,
                         const std::string& key) {
    schedule(std::move(callback), target, interval, REPEAT_FOREVER, 0.0f, paused, key);
}

void Scheduler::unschedule(const std::string& key, void* target) {
    auto it = findTimer(mTimers, key, target);
    // Flagging instead of erasing also keeps the std::function alive when a timer's callback
    // unschedules its own key.
    if (it != mTimers.end()) it->removed = true;
    auto pending = findTimer(mPendingTimers, key, target);
    if (pending != mPendingTimers.end()) mPendingTimers.erase(pending);
    if (!mUpdating) sweep();
}

bool Scheduler::isScheduled(const std::string& key, const void* target) const {
    return findTimer(mTimers, key, target) != mTimers.end() ||
           findTimer(mPendingTimers, key, target) != mPendingTimers.end();
}

// Entries hold the target as a bare pointer and do not retain it, so they have to be removed
// before the target is destroyed.
void Scheduler::unscheduleAllForTarget(void* target) {
    for (auto& e : mUpdates)
        if (e.target == target) e.removed = true;
    for (auto& t : mTimers)
        if (t.target == target) t.removed = true;
    mPendingUpdates.erase(std::remove_if(mPendingUpdates.begin(), mPendingUpdates.end(),
                                         [target](const UpdateEntry& e) { return e.target == target; }),
                          mPendingUpdates.end());
    mPendingTimers.erase(std::remove_if(mPendingTimers.begin(), mPendingTimers.end(),
                                        [target](const Timer& t) { return t.target == target; }),
                         mPendingTimers.end());
    if (!mUpdating) sweep();
}

// Functions already posted through runOnMainThread() stay queued.
void Scheduler::unscheduleAll() {
    for (auto& e : mUpdates)
        if (e.priority != PRIORITY_SYSTEM) e.removed = true;
    for (auto& t : mTimers) t.removed = true;
    mPendingUpdates.erase(std::remove_if(mPendingUpdates.begin(), mPendingUpdates.end(),
                                         [](const UpdateEntry& e) { return e.priority != PRIORITY_SYSTEM; }),
                          mPendingUpdates.end());
    mPendingTimers.clear();
    if (!mUpdating) sweep();
}

// update() tests the flag just before each call, so pausing a target from a callback already stops
// its entries later in the same frame. A paused timer keeps its elapsed time and continues from
// there when resumed.
void Scheduler::pauseTarget(void* target) {
    for (auto* list : {&mUpdates, &mPendingUpdates})
        for (auto& e : *list)
            if (e.target == target) e.paused = true;
    for (auto* list : {&mTimers, &mPendingTimers})
        for (auto& t : *list)
            if (t.target == target) t.paused = true;
}

void Scheduler::resumeTarget(void* target) {
    for (auto* list : {&mUpdates, &mPendingUpdates})
        for (auto& e : *list)
            if (e.target == target) e.paused = false;
    for (auto* list : {&mTimers, &mPendingTimers})
        for (auto& t : *list)
            if (t.target == target) t.paused = false;
}

// One live unpaused entry settles the answer as false; a target with no live entries also gives
// false.
bool Scheduler::isTargetPaused(const void* target) const {
    bool any = false;
    for (auto* list : {&mUpdates, &mPendingUpdates})
        for (auto& e : *list)
            if (e.target == target && !e.removed) {
                if (!e.paused) return false;
                any = true;
            }
    for (auto* list : {&mTimers, &mPendingTimers})
        for (auto& t : *list)
            if (t.target == target && !t.removed) {
                if (!t.paused) return false;
                any = true;
            }
    return any;
}

void Scheduler::runOnMainThread(std::function<void()> function) {
    if (!function) return;
    std::lock_guard<std::mutex> lock(mQueueMutex);
    mQueue.push_back(std::move(function));
}

std::size_t Scheduler::runMainThreadQueue() {
    std::vector<std::function<void()>> functions;
    {
        // The lock is held only for the swap. A function that posts another one would otherwise
        // lock the same non-recursive mutex twice, and other threads would wait while the
        // functions run.
        std::lock_guard<std::mutex> lock(mQueueMutex);
        functions.swap(mQueue);
    }
    // Functions posted by these run next frame.
    for (auto& function : functions) function();
    return functions.size();
}

void Scheduler::update(float dt) {
    // This comes before mUpdating is set, so what these functions schedule enters the active lists
    // directly and takes part in this frame.
    runMainThreadQueue();
    mUpdating = true;
    // While updating, callbacks only flag entries as removed and add to the pending lists, so the
    // active lists keep their storage until sweep().
    for (std::size_t i = 0; i < mUpdates.size(); ++i) {
        if (!mUpdates[i].removed && !mUpdates[i].paused) mUpdates[i].callback(dt);
    }
    for (std::size_t i = 0; i < mTimers.size(); ++i) {
        Timer& timer = mTimers[i];
        if (timer.removed || timer.paused) continue;
        timer.sinceFire += dt;
        if (timer.sinceFire + kTimeEpsilon < timer.waitFor) continue;
        double covered = timer.sinceFire;
        // Keep the remainder so a regular timer does not drift; never a backlog of firings.
        timer.sinceFire = timer.interval > 0 ? std::max(0.0, timer.sinceFire - timer.waitFor) : 0.0;
        // With interval 1, a frame of 3.5 seconds fires once and leaves 2.5 over; as that is at
        // least a whole interval it is dropped, otherwise the timer would fire on each following
        // frame until it caught up.
        if (timer.interval > 0 && timer.sinceFire >= timer.interval) timer.sinceFire = 0;
        // From the second firing on, the wait is the interval, whatever the delay was.
        timer.waitFor = timer.interval;
        ++timer.fired;
        // The first firing is not counted as a repeat, so repeat 0 fires once. The flag is set
        // before the call, so inside its last callback the key already reads as unscheduled and
        // can be scheduled anew.
        if (timer.repeat != REPEAT_FOREVER && timer.fired > timer.repeat) timer.removed = true;
        timer.callback(float(covered));
    }
    mUpdating = false;
    sweep();
}

// Must not run while update() walks the lists, since erasing and inserting move entries. Pending
// updates go in one by one in the order they were added, which keeps the priority order and its
// ties.
void Scheduler::sweep() {
    mUpdates.erase(
        std::remove_if(mUpdates.begin(), mUpdates.end(), [](const UpdateEntry& e) { return e.removed; }),
        mUpdates.end());
    mTimers.erase(std::remove_if(mTimers.begin(), mTimers.end(), [](const Timer& t) { return t.removed; }),
                  mTimers.end());
    for (auto& entry : mPendingUpdates) insertUpdate(std::move(entry));
    mPendingUpdates.clear();
    for (auto& timer : mPendingTimers) mTimers.push_back(std::move(timer));
    mPendingTimers.clear();
}

}  // namespace engine
