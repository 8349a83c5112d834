#pragma once
// Whole flows kept as data: each file of scripts/ is a list of steps (see new_player.flow's header)
// run from the application's own start-up against the reference service on 127.0.0.1, on the host
// the fixture makes (headless with the simulated pages here, the desktop window with the real
// ones in the desktop suite).
#include <httplib.h>

#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "Classes/DDSystem/RuraZizoredor.h"
#include "Classes/DDSystem/ddAudio.h"
#include "Classes/DDSystem/ddScreen.h"
#include "Classes/app/AppDelegate.h"
#include "Classes/Game/ddGame.h"
#include "Classes/data/GameSetting.h"
#include "Classes/data/LockManager.h"
#include "Classes/data/NetWorkData.h"
#include "Classes/data/UserData.h"
#include "Classes/platform/SchemeHelper.h"
#include "Classes/screens/RankinNode.h"
#include "Classes/screens/RatingPopupView.h"
#include "Classes/screens/ResultNode.h"
#include "Classes/screens/ResultScene.h"
#include "Classes/screens/SelectScene.h"
#include "Classes/ui/AlertView.h"
#include "support/PlayButtons.h"
#include "Classes/scene/RuraZizoredorScene.h"
#include "Classes/ui/CommonLayer.h"
#include "Classes/ui/ContextLayer.h"
#include "Classes/web/QMWebView.h"
#include "Classes/web/WebAlertView.h"
#include "engine/backends/headless/SimulatedWeb.h"
#include "engine/backends/headless/SimulatedYoutubePage.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "flow_fixture.h"

// The service's own pages in the simulated web: each load fetches its address from the service,
// takes the title from the document and keeps the text, so a script can see what a page lists.
// (The scripts of a page do not run; scripts send the commands a page would.)
class LivePage : public engine::headless::SimulatedPage {
  public:
    LivePage(int port, std::map<std::string, std::string>* documents) : mPort(port), mDocuments(documents) {}
    void onLoad(engine::headless::SimulatedPageContext& page, const std::string& url) override {
        const std::size_t path = url.find('/', url.find("://") + 3);
        httplib::Client client("127.0.0.1", mPort);
        auto reply = client.Get(url.substr(path), {{"User-Agent", page.userAgent()}});
        if (!reply) {
            page.failLoad(engine::WebView::kErrorCannotConnect);
            return;
        }
        const std::string& body = reply->body;
        const std::size_t open = body.find("<title>"), close = body.find("</title>");
        if (open != std::string::npos && close > open) page.setTitle(body.substr(open + 7, close - open - 7));
        (*mDocuments)[url] = body;
    }

  private:
    int mPort;
    std::map<std::string, std::string>* mDocuments;
};

class SceneFlow : public FlowFixture {
  protected:
    // The result panel's OK button, in the panel movie's points (y down from its top-left corner).
    static constexpr float kResultOkX = 790, kResultOkY = 1518;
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
    // The menu screens' web view when it is on the screen on show.
    QMWebView* menuView() const {
        QMWebView* view = CommonLayer::webContent;
        return view && screen() && view->getParent() == screen() ? view : nullptr;
    }
    // The page on show: the top dialog's when a dialog is up, else the menu view's (or nullptr).
    QMWebView* pageView() const {
        WebAlertView* top = dialog();
        return top ? top->getWebView() : menuView();
    }
    // The text of the page the menu view shows ("" when none).
    std::string menuPage() const {
        QMWebView* view = menuView();
        if (!view) return "";
        auto found = mDocuments.find(view->getURL());
        return found == mDocuments.end() ? "" : found->second;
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
            } else if (what == "page") {
                // The page on show has finished loading an address holding NAME (a browser engine
                // changes the address when a load starts; the view notes it when the load ends),
                // and the screen is free.
                int steady = 0;
                ASSERT_TRUE(runUntil([&] {
                    QMWebView* view = pageView();
                    const bool ready = view && view->isVisible() && view->getURL().find(name) != std::string::npos &&
                                       view->getLastURL().find(name) != std::string::npos &&
                                       !screen()->getLoadingView() &&
                                       LockManager::getInstance()->getCount(screenName()) == 0;
                    steady = ready ? steady + 1 : 0;
                    return steady >= 10;
                }, 20)) << "on " << (pageView() ? pageView()->getURL() : screenName());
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
            } else if (QMWebView* view = menuView()) {
                // As the page navigates: through the view's approval, under the screen's lock.
                view->loadURL(url);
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
            } else if (what == "screen") {
                EXPECT_EQ(screenName(), value);
            } else if (what == "page") {
                // The page on show holds the text (the rest of the line).
                std::string rest;
                std::getline(in >> std::ws, rest);
                const std::string text = rest.empty() ? value : value + " " + rest;
                EXPECT_NE(menuPage().find(text), std::string::npos) << text;
            } else if (what == "setting") {
                int number = 0;
                in >> number;
                const std::map<std::string, int> stored{{"speed", GameSetting::getSpeed()},
                                                        {"skin", GameSetting::getSkin()},
                                                        {"bar", GameSetting::getMovebar()},
                                                        {"quality", GameSetting::getVideoQuality()},
                                                        {"buffer", GameSetting::getUseBuffer()}};
                ASSERT_TRUE(stored.count(value)) << value;
                EXPECT_EQ(stored.at(value), number) << value;
            } else if (what == "note-speed") {
                // The play on show moves its notes at that high-speed coefficient.
                ASSERT_TRUE(dynamic_cast<RuraZizoredorScene*>(screen()));
                ASSERT_TRUE(runUntil([] { return RuraZizoredor::ddmThis != nullptr; }));
                EXPECT_FLOAT_EQ(gHiSpeedCo, std::stof(value));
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
        } else if (verb == "pages") {
            // pages live: the service's pages load in the menu view.
            std::string how;
            in >> how;
            ASSERT_EQ(how, "live");
            const int port = mService->port();
            engine::headless::SimulatedWeb::getInstance().registerPage(
                QM_ROOT, [this, port] { return std::make_unique<LivePage>(port, &mDocuments); });
            mPagesRoot = QM_ROOT;
        } else if (verb == "follow") {
            // The player taps the page's first link whose address holds the text.
            std::string part;
            in >> part;
            const std::string page = menuPage();
            std::string target;
            for (std::size_t at = page.find("href=\""); at != std::string::npos && target.empty();
                 at = page.find("href=\"", at + 6)) {
                const std::string href = page.substr(at + 6, page.find('"', at + 6) - at - 6);
                if (href.find(part) != std::string::npos) target = href;
            }
            ASSERT_FALSE(target.empty()) << "no link to " << part;
            for (std::size_t amp; (amp = target.find("&amp;")) != std::string::npos;) target.replace(amp, 5, "&");
            if (target[0] == '/') {
                // An address on the page's own server.
                const std::string& shown = menuView()->getURL();
                target = shown.substr(0, shown.find('/', shown.find("://") + 3)) + target;
            }
            menuView()->loadURL(target);
            frames(2);
        } else if (verb == "result") {
            // result ok: past the ranking, the panel's OK; the rating question comes up.
            std::string what;
            in >> what;
            ASSERT_EQ(what, "ok");
            auto* result = dynamic_cast<ResultScene*>(screen());
            ASSERT_TRUE(result && result->getPanel());
            auto overlay = [&](auto* type) -> bool {
                for (engine::Node* child : result->getChildren())
                    if (dynamic_cast<decltype(type)>(child)) return true;
                return false;
            };
            ASSERT_TRUE(runUntil([&] { return !overlay((RankinNode*)nullptr); }));
            frames(20);
            ResultNode* panel = result->getPanel();
            const float scale = panel->getScale();
            tap(panel->getPositionX() + kResultOkX * scale,
                1920 - (panel->getPositionY() + (panel->getHeight() - kResultOkY) * scale));
            ASSERT_TRUE(runUntil([&] { return overlay((RatingPopupView*)nullptr); }));
        } else if (verb == "back") {
            const auto key = engine::EventKeyboard::KeyCode(ContextLayer::kBackKeyCode);
            mHooks.queueInput(engine::headless::InputEvent::keyEvent(true, mHooks.frameCount() + 1, key));
            mHooks.queueInput(engine::headless::InputEvent::keyEvent(false, mHooks.frameCount() + 2, key));
            frames(4);
        } else if (verb == "click") {
            // The page on show clicks its element, as a person's click would.
            std::string selector;
            std::getline(in >> std::ws, selector);
            QMWebView* view = pageView();
            ASSERT_TRUE(view) << "no page on show";
            view->evaluateJS("(function(){var e=document.querySelector(" + Json(selector).dump() +
                             ");if(e){e.click();}})();");
            frames(2);
        } else if (verb == "fill") {
            // The page's input element gets that text, as typed.
            std::string selector, text;
            in >> selector;
            std::getline(in >> std::ws, text);
            QMWebView* view = pageView();
            ASSERT_TRUE(view) << "no page on show";
            view->evaluateJS("(function(){var e=document.querySelector(" + Json(selector).dump() + ");if(e){e.value=" +
                             Json(text).dump() + ";}})();");
            frames(2);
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
        if (!mPagesRoot.empty()) engine::headless::SimulatedWeb::getInstance().unregisterPage(mPagesRoot);
    }

    WebAlertView* mLastDialog = nullptr;
    std::string mChart;
    std::string mVideoRoot;
    std::string mPagesRoot;
    std::map<std::string, std::string> mDocuments;
};
