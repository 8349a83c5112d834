#pragma once
// A started game on the headless backend (1080 x 1920 design screen, fixed width, as the
// application sets it) with an empty save, talking to the reference service on a free loopback
// port with its own data folder.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "OnlineFixture.h"
#include "engine/backends/headless/HeadlessHost.h"
#include "engine/core/Log.h"

class AlertView;
class ContextLayer;
namespace engine {
class RecordingApplication;
class Scene;
}

class FlowFixture : public ::testing::Test {
  protected:
    static constexpr int kFrameWidth = 540, kFrameHeight = 960;

    // What the fixture needs of the host the game runs on: one frame, a touch queued for a
    // coming frame, the frame count, a screenshot and, on the headless host, its recording
    // application (nullptr elsewhere).
    struct Host {
        std::function<void()> stepFrame;
        std::function<void(const engine::headless::InputEvent&)> queueInput;
        std::function<int64_t()> frameCount;
        std::function<bool(const std::string& path)> saveScreenshot;
        engine::RecordingApplication* recorder = nullptr;
    };
    // Makes the host (the headless one with the simulated pages, on a clock set near the
    // service's time); a fixture for another host replaces both.
    virtual void makeHost();
    virtual void dropHost();

    void SetUp() override;
    // The coins the service gives a new account.
    virtual int startCoins() const { return 100; }
    // Anything else a fixture sets on the service before it starts.
    virtual void configureService(service::ServiceOptions&) const {}
    void TearDown() override;

    // Steps frames until `done` holds; false after `seconds` of wall time (the service answers on
    // its own threads) or 20 s of game time.
    bool runUntil(const std::function<bool()>& done, double seconds = 10);
    void frames(int count);
    // Makes an account on this device with the service and boots it.
    void signUp(const std::string& name);
    // Publishes a chart from the current account, for that media item; its id.
    std::string publishChart(const std::string& media = "vid01");
    // Runs a "native:" command list as a page would send it, through a bare dispatcher.
    void sendCommand(const std::string& json);
    // A tap at a point of the design screen, y down as the movies are laid out.
    void tap(float x, float yDown);
    // Opens the play's coin transaction for a chart as the game start does; false when refused.
    bool beginPlay(const std::string& yid, int pay);
    // Boots the account again (the balance comes back from the service); false when it fails.
    bool boot();
    // Saves the frame as NAME.png into the folder QUILMORA_FLOW_SHOTS names (nothing without it).
    void screenshot(const std::string& name);
    // Shows a screen as the first one.
    void show(engine::Scene* scene);

    // The screen on show and its name ("" when none).
    ContextLayer* screen() const;
    std::string screenName() const;
    // The chart whose page the select screen on show opened ("" when none).
    std::string shownChart() const;
    // The dialog on show above the screen, or nullptr; its message.
    AlertView* alert() const;
    std::string alertMessage() const;
    // Taps a button of the dialog (after its entry), where the panel its message needs puts it.
    enum class AlertButton { ONLY, OK, CANCEL };
    void pressAlertButton(AlertButton button = AlertButton::ONLY);

    online_test::TempDir mDir;
    std::unique_ptr<online_test::ServiceUnderTest> mService;
    std::unique_ptr<engine::headless::HeadlessHost> mHost;  // the headless host, when it is the one
    Host mHooks;
    engine::LogCapture mLog;
};
