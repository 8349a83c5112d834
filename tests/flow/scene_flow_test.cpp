// Whole flows kept as data: each file of scripts/ is a list of steps (see its header) run on the
// headless backend against the reference service, from the application's own start-up.
#include <fstream>
#include <sstream>

#include "Classes/DDSystem/RuraZizoredor.h"
#include "Classes/app/AppDelegate.h"
#include "Classes/data/LockManager.h"
#include "Classes/data/UserData.h"
#include "Classes/scene/RuraZizoredorScene.h"
#include "Classes/ui/CommonLayer.h"
#include "Classes/ui/ContextLayer.h"
#include "Classes/web/QMWebView.h"
#include "Classes/web/WebAlertView.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "flow_fixture.h"

namespace {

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
        ASSERT_TRUE(AppDelegate::applicationDidFinishLaunching());
        frames(1);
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
            step(line, number);
            if (HasFatalFailure()) return;
        }
    }

    WebAlertView* mLastDialog = nullptr;
};

TEST_F(SceneFlow, NewPlayerFromTheBootLogoToTheChartListThenAReturningStart) {
    runScript("new_player.flow");
    EXPECT_EQ(UserData::getName(), "Mika");
}

}  // namespace
