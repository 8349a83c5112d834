#include "engine/backends/headless/HeadlessHost.h"

#include "engine/app/Application.h"
#include "engine/audio/AudioEngine.h"
#include "engine/backends/headless/SimulatedWeb.h"
#include "engine/core/Log.h"
#include "engine/render/GL.h"
#include "engine/scene/Director.h"

namespace engine {
namespace headless {

namespace {
bool gHostAlive = false;
}

std::unique_ptr<HeadlessHost> HeadlessHost::create(int frameWidth, int frameHeight) {
    if (gHostAlive) {
        log("HeadlessHost: a host is already running");
        return nullptr;
    }
    std::unique_ptr<HeadlessGL> gl = HeadlessGL::create(frameWidth, frameHeight);
    if (!gl) return nullptr;
    std::unique_ptr<HeadlessHost> host(new HeadlessHost());
    gHostAlive = true;
    host->mGL = std::move(gl);
    Clock::install(&host->mClock);
    AudioEngine::install(&host->mAudio);
    Application::install(&host->mApplication);
    host->mGL->makeCurrent();
    // A fresh director per host: no scene, frame count or frame time left over from a run before.
    Director::getInstance()->reset();
    Director::getInstance()->setFrameSize(static_cast<float>(frameWidth), static_cast<float>(frameHeight));
    return host;
}

HeadlessHost::~HeadlessHost() {
    mGL->makeCurrent();
    EventDispatcher::getInstance()->cancelAllTouches();
    // The scene's textures and buffers go while their context still exists.
    Director::getInstance()->end();
    Application::install(nullptr);
    AudioEngine::install(nullptr);
    Clock::install(nullptr);
    gHostAlive = false;
}

void HeadlessHost::stepFrame() {
    ++mFrame;
    // Set from the frame number rather than summed, so no rounding builds up over a long run.
    mClock.setNow(static_cast<double>(mFrame) / kFramesPerSecond);
    mGL->makeCurrent();
    mInput.deliverDue(mFrame);
    SimulatedWeb::getInstance().update();
    Director::getInstance()->mainLoop();
    // The software renderer queues a frame's commands, with the memory they hold, until they are
    // flushed; nothing else in a headless frame flushes, so a long run would pile up gigabytes.
    glFlush();
}

void HeadlessHost::runFrames(int count) {
    for (int i = 0; i < count; ++i) stepFrame();
}

Image HeadlessHost::screenshot() {
    mGL->makeCurrent();
    return mGL->readPixels();
}

bool HeadlessHost::saveScreenshot(const std::string& fullPath) {
    bool saved = screenshot().savePNG(fullPath);
    if (!saved) log("HeadlessHost: could not write screenshot %s", fullPath.c_str());
    return saved;
}

}  // namespace headless
}  // namespace engine
