#pragma once
// The cloud of the save store, achievements and Play Games tests: the reference service on
// 127.0.0.1 with its data in the test's directory, and the game's Play Games client (the desktop's
// local account) on it. A fixture takes it in beside its own base and starts it in SetUp.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "Classes/platform/GooglePlayGamesServices.h"
#include "Classes/platform/PlayGamesServiceClient.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scheduler.h"
#include "protocol/TokenCipher.h"
#include "service/src/QuilmoraService.h"

// Runs the main thread's queue until `done` holds; false after 10 s.
inline bool pumpUntil(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        engine::Director::getInstance()->getScheduler()->runMainThreadQueue();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

class PlayGamesCloud {
  protected:
    // Starts the service with its data in dir + "service"; `options` may bring a log sink (else
    // the log is dropped) or a clock.
    void startService(const std::string& dir, service::ServiceOptions options = {}) {
        options.port = 0;
        options.dataDir = dir + "service";
        std::filesystem::create_directories(options.dataDir);
        options.tokenKey = token::defaultKey();
        if (!options.logSink) options.logSink = [](const std::string&) {};
        mService = std::make_unique<service::QuilmoraService>(options);
        std::string error;
        ASSERT_TRUE(mService->start(error)) << error;
        mRoot = "http://127.0.0.1:" + std::to_string(mService->port()) + "/";
    }
    // Ends the client, then the service.
    void stopCloud() {
        GooglePlayGamesServices::shutdown();
        if (mService) mService->stop();
    }
    // The client's settings for the service and an account kept in `accountPath`.
    PlayGamesServiceClient::Settings clientSettings(const std::string& accountPath) const {
        PlayGamesServiceClient::Settings s;
        const std::string root = mRoot;
        s.serviceRoot = [root] { return root; };
        s.accountPath = accountPath;
        return s;
    }
    // The game's client, started on the service (a running one ends first).
    static void startClient(PlayGamesServiceClient::Settings settings) {
        GooglePlayGamesServices::shutdown();
        GooglePlayGamesServices::InitServices(std::make_unique<PlayGamesServiceClient>(std::move(settings)));
    }
    // Signs in as the player's tap does, and waits for it.
    static void signIn() {
        GooglePlayGamesServices::beginUserInitiatedSignIn();
        ASSERT_TRUE(pumpUntil([] { return GooglePlayGamesServices::IsAuthorized(); }));
    }
    // What the sign-in widget does when the cloud copy is the player's own: read it, keep the
    // local data, and let the saves go to the cloud.
    static void keepLocalData() {
        cloudText();
        GooglePlayGamesServices::releaseCloudSaves(true);
        EXPECT_FALSE(GooglePlayGamesServices::cloudSavesHeld());
    }
    // The cloud copy as the main thread receives it, once every save handed over is committed.
    static std::string cloudText() {
        EXPECT_TRUE(pumpUntil([] { return !GooglePlayGamesServices::savePending(); }));
        std::string text = "<none>";
        GooglePlayGamesServices::read([&](std::string t) { text = std::move(t); });
        EXPECT_EQ(text, "<none>") << "the copy comes later, on the main thread";
        EXPECT_TRUE(pumpUntil([&] { return text != "<none>"; }));
        return text;
    }

    std::unique_ptr<service::QuilmoraService> mService;
    // The service's address, ending in "/".
    std::string mRoot;
};
