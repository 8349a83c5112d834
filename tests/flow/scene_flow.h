#pragma once
// Whole flows kept as data: each file of scripts/ is a list of steps (see new_player.flow's header)
// run from the application's own start-up against the reference service on 127.0.0.1, on the host
// the fixture makes (headless with the simulated pages here, the desktop window with the real
// ones in the desktop suite).
#include <httplib.h>

#include <fstream>
#include <sstream>

#include "Classes/DDSystem/RuraZizoredor.h"
#include "Classes/DDSystem/ddAudio.h"
#include "Classes/DDSystem/ddScreen.h"
#include "Classes/app/AppDelegate.h"
#include "Classes/data/LockManager.h"
#include "Classes/data/NetWorkData.h"
#include "Classes/data/UserData.h"
#include "Classes/platform/SchemeHelper.h"
#include "Classes/screens/StandInScreen.h"
#include "Classes/ui/AlertView.h"
#include "support/PlayButtons.h"
#include "Classes/scene/RuraZizoredorScene.h"
#include "Classes/ui/CommonLayer.h"
#include "Classes/ui/ContextLayer.h"
#include "Classes/web/QMWebView.h"
#include "Classes/web/WebAlertView.h"
#include "engine/backends/headless/SimulatedYoutubePage.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "flow_fixture.h"

class SceneFlow : public FlowFixture {
  protected:
    // The dialog on show above the screen (the newest), or nullptr.
    WebAlertView* dialog() const {
        ContextLayer* layer = screen();
        if (!layer) return nullptr;
        WebAlertView* found = nullptr;
        for (engine::Node* child : layer->getChildren())
            if (auto* view = dynamic_cast<WebAlertView*>(child)) found = view;
        return found;
    }
    void start() {
        if (mHooks.recorder) mHooks.recorder->reset();
        ASSERT_TRUE(AppDelegate::applicationDidFinishLaunching());
        frames(1);
    }
    // A tap at a point of the play field, where the play's touch layer maps it back.
    void fieldTap(float x, float y) {
        const float scale = float(kFrameWidth) / 1080;
        tap(((x - gTouchWofs) * kFrameWidth / gScrW) / scale, ((y - gTouchHofs) * kFrameHeight / gScrH) / scale);
    }
    // The chart the chart list was opened on ("" when none).
    static std::string shownChart() {
        const std::string& received = StandInScreen::lastReceived();
        const size_t at = received.find("chart=");
        if (at == std::string::npos) return "";
        return received.substr(at + 6, received.find(' ', at) - at - 6);
    }
    // The link a desktop browser gets from the public page shared for the chart.
    std::string sharedPageLink() {
        httplib::Client client("127.0.0.1", mService->port());
        const std::string parameter = QMWebAPI::urlEncode("S.method=openVazade;S.yid=" + mChart);
        auto page = client.Get("/info/?parameter=" + parameter + "/",
                               {{"User-Agent", "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15"}});
        if (!page || page->status != 200) return "";
        const std::string marker = "class=\"btn primary open-app\" href=\"";
        const size_t at = page->body.find(marker);
        if (at == std::string::npos) return "";
        std::string href = page->body.substr(at + marker.size(), page->body.find('"', at + marker.size()) - at - marker.size());
        // The page writes the address HTML-escaped.
        for (size_t amp; (amp = href.find("&amp;")) != std::string::npos;) href.replace(amp, 5, "&");
        return href;
    }
    // `$chart` stands for the id of the chart the script published.
    std::string expand(std::string line) const {
        for (size_t at; (at = line.find("$chart")) != std::string::npos;) line.replace(at, 6, mChart);
        return line;
    }
    // Runs one step; a failed one says which line it was.
    void step(const std::string& line, int number) {
        SCOPED_TRACE("line " + std::to_string(number) + ": " + line);
        std::istringstream in(line);
        std::string verb;
        in >> verb;
        if (verb == "start") {
            start();
        } else if (verb == "restart") {
            // The process ends and starts again on the same save.
            engine::Director::getInstance()->reset();
            engine::Director::getInstance()->setFrameSize(kFrameWidth, kFrameHeight);
            if (RuraZizoredor::ddmThis) RuraZizoredorDispose();
            CommonLayer::resetStatic();
            start();
        } else if (verb == "wait") {
            std::string what, name;
            in >> what >> name;
            if (what == "screen") {
                ASSERT_TRUE(runUntil([&] { return screenName() == name; }, 20)) << "on " << screenName();
            } else if (what == "scene") {
                // Shown and taking input: not waiting for the service, not busy, for a few frames
                // on end (work the screen posted to itself may still show the loading indicator).
                int steady = 0;
                ASSERT_TRUE(runUntil([&] {
                    const bool ready = screenName() == name && !screen()->getLoadingView() &&
                                       LockManager::getInstance()->getCount(name) == 0;
                    steady = ready ? steady + 1 : 0;
                    return steady >= 10;
                }, 20)) << "on " << screenName();
            } else {
                WebAlertView* before = mLastDialog;
                ASSERT_TRUE(runUntil([&] { return dialog() && dialog() != before; }));
                mLastDialog = dialog();
            }
        } else if (verb == "tap") {
            float x = 0, y = 0;
            in >> x >> y;
            tap(x, y);
        } else if (verb == "frames") {
            int count = 0;
            in >> count;
            frames(count);
        } else if (verb == "page") {
            std::string command;
            std::getline(in, command);
            const std::string url = "native:" + QMWebAPI::urlEncode("{\"command\": [" + command + "]}");
            WebAlertView* top = dialog();
            if (top && top->getWebView()) {
                top->getWebView()->getDispatcher().shouldStartLoadWithRequest(top->getWebView(), url);
            } else {
                URLCommand().shouldStartLoadWithRequest(nullptr, url);
            }
            frames(2);
        } else if (verb == "expect-account") {
            ASSERT_TRUE(runUntil([] { return !UserData::getUid().empty(); }));
        } else if (verb == "end-play") {
            int status = 0;
            in >> status;
            auto* play = dynamic_cast<RuraZizoredorScene*>(screen());
            ASSERT_TRUE(play);
            ASSERT_TRUE(runUntil([&] { return play->isReady(); }));
            RuraZizoredorScene::transitScene(status);
        } else if (verb == "sign-up") {
            std::string name;
            in >> name;
            signUp(name);
        } else if (verb == "new-device") {
            // Another player's device: no account stored.
            UserData::getInstance()->deleteSave();
            NetWorkData::getInstance()->deleteSave();
        } else if (verb == "publish-chart") {
            std::string media;
            in >> media;
            mChart = media.empty() ? publishChart() : publishChart(media);
            ASSERT_FALSE(mChart.empty());
        } else if (verb == "service") {
            std::string what, state;
            in >> what >> state;
            ASSERT_TRUE(state == "on" || state == "off");
            if (what == "maintenance") {
                mService->service().setMaintenance(state == "on");
            } else {
                ASSERT_EQ(what, "force-update");
                mService->service().setForceUpdate(state == "on");
            }
        } else if (verb == "alert") {
            // alert shown TEXT | alert press only|ok|cancel
            std::string what, rest;
            in >> what;
            std::getline(in >> std::ws, rest);
            if (what == "shown") {
                ASSERT_TRUE(runUntil([&] { return alert() && alertMessage().find(rest) != std::string::npos; }))
                    << "dialog: " << alertMessage();
            } else {
                ASSERT_EQ(what, "press");
                ASSERT_TRUE(alert());
                pressAlertButton(rest == "ok" ? AlertButton::OK : rest == "cancel" ? AlertButton::CANCEL : AlertButton::ONLY);
            }
        } else if (verb == "expect") {
            std::string what, value;
            in >> what >> value;
            if (what == "opened" || what == "ended") {
                ASSERT_TRUE(mHooks.recorder) << "this host records no application calls";
            }
            if (what == "opened") {
                engine::RecordingApplication& app = *mHooks.recorder;
                const auto& opened = app.openedURLs();
                std::string calls;
                for (const std::string& call : app.calls()) calls += call + "\n";
                EXPECT_TRUE(!opened.empty() && opened.back().rfind(value, 0) == 0) << calls;
            } else if (what == "ended") {
                EXPECT_TRUE(runUntil([&] { return mHooks.recorder->endRequested(); }));
            } else if (what == "chart") {
                EXPECT_EQ(shownChart(), value);
            } else if (what == "open-transaction") {
                // The play's transaction is open with that coin value (settled when it ends).
                EXPECT_TRUE(runUntil([] { return !NetWorkData::getTransactionId().empty(); }));
                EXPECT_EQ(NetWorkData::getTransactionCoin(), std::stoi(value));
            } else if (what == "coins") {
                ASSERT_TRUE(runUntil([] { return NetWorkData::getTransactionId().empty(); })) << "still open";
                ASSERT_TRUE(boot());
                EXPECT_EQ(UserData::getCoin(), std::stoi(value));
            } else {
                FAIL() << "unknown expectation";
            }
        } else if (verb == "video") {
            // The service's player page plays any video for that many seconds.
            engine::headless::SimulatedVideoSettings video;
            in >> video.duration;
            engine::headless::SimulatedYoutubePage::install(QM_ROOT, video);
            mVideoRoot = QM_ROOT;
        } else if (verb == "begin-play") {
            std::string chart;
            int pay = 0;
            in >> chart >> pay;
            ASSERT_TRUE(beginPlay(chart, pay));
        } else if (verb == "forget-transaction") {
            // The earlier run was killed before it stored the transaction the service opened.
            NetWorkData::setTransactionId("");
            NetWorkData::setTransactionCoin(0);
        } else if (verb == "link") {
            std::string url, error;
            in >> url;
            if (url == "shared") url = sharedPageLink();
            Json scheme;
            ASSERT_TRUE(SchemeHelper::parseLink(url, scheme, error)) << error;
            SchemeHelper::setScheme(scheme.dump());
        } else if (verb == "wait-playing") {
            // The video's loading pop-up offers its start button once enough is loaded: the
            // player presses it after the pop-up has slid in, again every slide should a press miss.
            int64_t offeredAt = -1;
            ASSERT_TRUE(runUntil([&] {
                if (gLoadingStartOffered()) {
                    const int64_t frame = mHooks.frameCount();
                    if (offeredAt < 0) offeredAt = frame;
                    if (frame - offeredAt >= kLoadingSlideFrames && (frame - offeredAt) % kLoadingSlideFrames == 0)
                        tap(1080 * kLoadingButtonX, 1920 * kLoadingButtonY);
                }
                return DDMusicPlayer::sMU && DDMusicPlayer::sMU->mState == DDMusicPlayer::kPlaying;
            }, 20));
        } else if (verb == "pause") {
            const FieldPoint at = gPauseButtonPoint();
            fieldTap(at.x, at.y);
        } else if (verb == "pause-end") {
            frames(kMenuOpenFrames);
            fieldTap(kMenuX, kMenuEndY);
        } else if (verb == "click") {
            // The page on show (the top dialog's, else the shared one) clicks its element, as a
            // person's click would.
            std::string selector;
            std::getline(in >> std::ws, selector);
            QMWebView* view = dialog() ? dialog()->getWebView() : CommonLayer::webContent;
            ASSERT_TRUE(view) << "no page on show";
            view->evaluateJS("(function(){var e=document.querySelector(" + Json(selector).dump() +
                             ");if(e){e.click();}})();");
            frames(2);
        } else if (verb == "fill") {
            // The page's input element gets that text, as typed.
            std::string selector, text;
            in >> selector;
            std::getline(in >> std::ws, text);
            QMWebView* view = dialog() ? dialog()->getWebView() : CommonLayer::webContent;
            ASSERT_TRUE(view) << "no page on show";
            view->evaluateJS("(function(){var e=document.querySelector(" + Json(selector).dump() + ");if(e){e.value=" +
                             Json(text).dump() + ";}})();");
            frames(2);
        } else if (verb == "wait-page") {
            // The page on show has loaded an address holding TEXT.
            std::string text;
            in >> text;
            ASSERT_TRUE(runUntil([&] {
                QMWebView* view = dialog() ? dialog()->getWebView() : CommonLayer::webContent;
                return view && view->getURL().find(text) != std::string::npos;
            }, 20));
            frames(30);
        } else if (verb == "screenshot") {
            std::string name;
            in >> name;
            screenshot(name);
        } else {
            FAIL() << "unknown step";
        }
    }
    void runScript(const std::string& name) {
        std::ifstream file(std::string(QUILMORA_FLOW_SCRIPTS) + "/" + name);
        ASSERT_TRUE(file) << name;
        int number = 0;
        for (std::string line; std::getline(file, line);) {
            ++number;
            if (line.empty() || line[0] == '#') continue;
            step(expand(line), number);
            if (HasFatalFailure()) return;
        }
    }

    void TearDown() override {
        FlowFixture::TearDown();
        if (!mVideoRoot.empty()) engine::headless::SimulatedYoutubePage::uninstall(mVideoRoot);
    }

    WebAlertView* mLastDialog = nullptr;
    std::string mChart;
    std::string mVideoRoot;
};
