#pragma once
// Per-frame callbacks of the engine: update(dt) of targets by priority, keyed timers with an
// interval, a delay and a repeat count, and the queue other threads post main-thread work to.
#include <climits>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/Ref.h"

namespace engine {

class Scheduler : public Ref {
  public:
    using Callback = std::function<void(float dt)>;
    // Runs before every other update (the action manager).
    static constexpr int PRIORITY_SYSTEM = INT_MIN;
    static constexpr unsigned int REPEAT_FOREVER = UINT_MAX - 1;

    Scheduler() = default;

    // Calls target->update(dt) every frame; lower priorities run first, equal ones in the order
    // they were scheduled. Scheduling an already scheduled target changes nothing.
    template <class T>
    void scheduleUpdate(T* target, int priority, bool paused) {
        scheduleUpdateFunction(
            target, [target](float dt) { target->update(dt); }, priority, paused);
    }
    void scheduleUpdateFunction(void* target, Callback callback, int priority, bool paused);
    void unscheduleUpdate(void* target);
    bool isUpdateScheduled(const void* target) const;

    // A timer: fires when `interval` seconds have passed (every frame when 0), first after
    // `delay` if it is positive, then `repeat` more times (REPEAT_FOREVER for no end). The
    // callback receives the time since its last firing. At most one firing per frame. The same
    // key on the same target replaces the earlier timer.
    void schedule(Callback callback, void* target, float interval, unsigned int repeat, float delay,
                  bool paused, const std::string& key);
    void schedule(Callback callback, void* target, float interval, bool paused, const std::string& key);
    void unschedule(const std::string& key, void* target);
    bool isScheduled(const std::string& key, const void* target) const;

    // Removes the target's update and timers.
    void unscheduleAllForTarget(void* target);
    // Removes everything except system-priority updates.
    void unscheduleAll();

    void pauseTarget(void* target);
    void resumeTarget(void* target);
    // True when the target has callbacks and all of them are paused.
    bool isTargetPaused(const void* target) const;

    // Queues a function for the main thread; callable from any thread. Queued functions run at
    // the start of the next update(), in posting order.
    void runOnMainThread(std::function<void()> function);
    // Runs the functions queued so far and says how many (update() starts with this; a loop that
    // drives the game without a full frame, such as the play harness, calls it between frames).
    std::size_t runMainThreadQueue();

    // One frame. Callbacks scheduled during it start with the next frame.
    void update(float dt);

  private:
    struct UpdateEntry {
        void* target;
        Callback callback;
        int priority;
        bool paused;
        bool removed;
    };
    struct Timer {
        void* target;
        std::string key;
        Callback callback;
        double interval;
        double waitFor;  // time until the next firing, counted from the last one
        double sinceFire;
        unsigned int repeat;
        unsigned int fired;
        bool paused;
        bool removed;
    };
    void insertUpdate(UpdateEntry entry);
    void sweep();

    std::vector<UpdateEntry> mUpdates;  // sorted by priority, stable
    std::vector<Timer> mTimers;
    std::vector<UpdateEntry> mPendingUpdates;
    std::vector<Timer> mPendingTimers;
    bool mUpdating = false;

    // The engine's only lock: guards the queue other threads post to.
    std::mutex mQueueMutex;
    std::vector<std::function<void()>> mQueue;
};

}  // namespace engine
