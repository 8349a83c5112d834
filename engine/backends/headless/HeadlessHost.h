#pragma once
// The headless host: runs the engine with no display on virtual time. Each frame advances the
// clock exactly 1/60 s, delivers the scripted input due by then, updates the simulated web pages
// and runs one Director main loop into an offscreen framebuffer. The same script on the same
// scene therefore gives the same pixels and the same state on every run.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/backends/headless/HeadlessGL.h"
#include "engine/backends/headless/InputQueue.h"
#include "engine/backends/headless/RecordingApplication.h"
#include "engine/backends/headless/RecordingAudio.h"
#include "engine/core/Clock.h"
#include "engine/event/EventDispatcher.h"
#include "engine/render/Image.h"

namespace engine {
namespace headless {

class HeadlessHost {
  public:
    static constexpr int kFramesPerSecond = 60;

    // A host with a frame of this many pixels; nullptr (and a log line) when no GL context can
    // be had. Installs the virtual clock (at 0), the recording audio and application, and sets
    // the Director's frame size. Only one host may exist at a time.
    static std::unique_ptr<HeadlessHost> create(int frameWidth, int frameHeight);
    // Cancels fingers still down and goes back to the default clock, audio and application.
    ~HeadlessHost();
    HeadlessHost(const HeadlessHost&) = delete;
    HeadlessHost& operator=(const HeadlessHost&) = delete;

    // Input still to be delivered is replaced by the script's events.
    void setInputScript(const InputScript& script) { mInput.setScript(script); }
    // Adds one event to the input still to be delivered.
    void queueInput(const InputEvent& event) { mInput.add(event); }
    std::size_t pendingInputCount() const { return mInput.pendingCount(); }

    // Runs one frame: clock +1/60 s, input due at this frame, web pages, Director::mainLoop().
    void stepFrame();
    void runFrames(int count);
    // Frames run so far; frame n runs at virtual time n/60 s.
    int64_t getFrameCount() const { return mFrame; }
    double getTime() const { return mClock.now(); }

    // The last frame's pixels, first row at the top.
    Image screenshot();
    bool saveScreenshot(const std::string& fullPath);

    // Every event delivered so far, stamped with the frame it was delivered in: a recording
    // that replays this run.
    const InputScript& getJournal() const { return mInput.journal(); }

    ManualClock& getClock() { return mClock; }
    HeadlessGL& getGL() { return *mGL; }
    RecordingAudio& getAudio() { return mAudio; }
    RecordingApplication& getApplication() { return mApplication; }

  private:
    HeadlessHost() = default;

    std::unique_ptr<HeadlessGL> mGL;
    ManualClock mClock{0.0};
    RecordingAudio mAudio;
    RecordingApplication mApplication;
    InputQueue mInput;
    int64_t mFrame = 0;
};

}  // namespace headless
}  // namespace engine
