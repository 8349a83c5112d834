#pragma once
// The sharing screen on the headless backend against the reference service: an account, a chart
// in the edit record, the comment form as a page that notes how it was opened, and the taps and
// page commands a player gives the screen.
#include <httplib.h>

#include <memory>
#include <vector>

#include "Classes/DDSystem/LocalizationString.h"
#include "Classes/GameBM/VazadeData.h"
#include "Classes/GameBM/bmVazade.h"
#include "Classes/data/EditData.h"
#include "Classes/data/LockManager.h"
#include "Classes/data/NetWorkData.h"
#include "Classes/data/UserData.h"
#include "Classes/online/QMWebAPI.h"
#include "Classes/platform/ApplilinkConnect.h"
#include "Classes/screens/EditSelectScene.h"
#include "Classes/screens/EditShareNode.h"
#include "Classes/screens/EditShareScene.h"
#include "Classes/screens/ResultNode.h"
#include "Classes/screens/SelectScene.h"
#include "Classes/ui/AlertView.h"
#include "Classes/web/QMWebView.h"
#include "Classes/web/URLCommand.h"
#include "Classes/web/WebAlertView.h"
#include "engine/backends/headless/SimulatedWeb.h"
#include "engine/core/Clock.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "flow_fixture.h"
#include "movie/Movie.h"

namespace edit_share {

using engine::headless::SimulatedPage;
using engine::headless::SimulatedPageContext;
using engine::headless::SimulatedWeb;

// The call that opens an upload transaction, as the log names it.
inline const char* const kBeginUpload = "begin_coin_transaction_to_upload";

// Ten taps over 30 s: long enough to publish.
inline const char* const kChart =
    "1 1000 76 0\n1 4000 230 0\n1 7000 384 0\n1 10000 537 0\n1 13000 691 0\n"
    "1 16000 76 0\n1 19000 230 0\n1 22000 384 0\n1 25000 537 0\n1 28000 691 0\n0 28000 0 0\n";

// The comment form as the headless web shows it: it only notes the addresses it was opened with
// (what the real page makes of them is checked against the service itself).
class CommentPage : public SimulatedPage {
  public:
    explicit CommentPage(std::vector<std::string>* opened) : mOpened(opened) {}
    void onLoad(SimulatedPageContext& page, const std::string& url) override {
        mOpened->push_back(url);
        page.setTitle("コメント入力");
    }

  private:
    std::vector<std::string>* mOpened;
};

class EditShare : public FlowFixture {
  protected:
    void SetUp() override {
        FlowFixture::SetUp();
        // Prices only: no achievement pays coins for a first upload here.
        mService->stop();
        auto coins = mService->configure;
        mService->configure = [coins](service::ServiceOptions& o) {
            coins(o);
            o.achievementReward = 0;
        };
        ASSERT_TRUE(mService->start());
        signUp("composer");
        mFormPrefix = QM_ROOT + "rc/ext2/ad/inputVazadeComment.html";
        SimulatedWeb::getInstance().registerPage(mFormPrefix,
                                                 [this] { return std::make_unique<CommentPage>(&mFormsOpened); });
    }
    void TearDown() override {
        SimulatedWeb::getInstance().unregisterPage(mFormPrefix);
        FlowFixture::TearDown();
    }

    // A chart in the edit record whose best test play reached `rank`.
    static void editedChart(int rank, const std::string& vid = "vid01") {
        EditData::setVid(vid);
        EditData::setVazade(kChart);
        EditData::setTitle("Neon Transit");
        EditData::setVideoDuration(95);
        EditData::setVazadeDuration(28);
        EditData::setClearRank(rank);
    }
    // Makes the next publication cost coins, as the service quotes it after a free one.
    void useTheFreeUpload() {
        ASSERT_FALSE(publishChart().empty());
        ASSERT_TRUE(boot());
        ASSERT_GE(EditShareScene::uploadTimeleft(), 1);
        ASSERT_EQ(EditData::getUploadCoinValue(), -50);
    }
    // Opens the edit tab and waits until it takes input.
    void openTab() {
        show(EditSelectScene::createScene());
        ASSERT_TRUE(runUntil([&] {
            return !screenName().empty() && LockManager::getInstance()->getCount(screenName()) == 0;
        }));
        frames(45);
    }
    EditShareScene* share() const { return dynamic_cast<EditShareScene*>(screen()); }
    EditShareNode* panel() const { return share() ? share()->getPanel() : nullptr; }
    std::string clipLabel(const std::string& clip) const {
        engine::Movie* movie = panel()->getRootMovie()->findClip(clip);
        return movie ? movie->getCurrentLabel() : "(none)";
    }
    // A tap at a point of the panel's movie (y down from its top-left corner).
    void tapPanel(float x, float yDown) {
        EditShareNode* p = panel();
        const float s = p->getScale();
        tap(p->getPositionX() + x * s, 1920 - (p->getPositionY() + (p->getHeight() - yDown) * s));
        frames(2);
    }
    void tapShare() { tapPanel(540, 935); }
    // The first (OK) button of a two-button dialog.
    void pressAlertOk() {
        const std::string panelLabel = AlertNode::panelFor(alertMessage());
        const float height = panelLabel == "native_popup_s" ? 620 : panelLabel == "native_popup_m" ? 900 : 1360;
        frames(30);
        tap(740, 960 + height / 2 - 100);
        frames(30);
    }
    // Sends a command list from the comment form, as its page does.
    void formSends(const std::string& commands) {
        WebAlertView* form = share()->getCommentForm();
        ASSERT_NE(form, nullptr);
        form->getWebView()->getDispatcher().shouldStartLoadWithRequest(
            form->getWebView(), "native:" + QMWebAPI::urlEncode("{\"command\": [" + commands + "]}"));
        frames(2);
    }
    void publishWith(const std::string& comment) {
        formSends(R"({"method": "uploadVazade", "params": {"comment": ")" + comment + R"("}})");
    }
    bool formOpen() { return runUntil([&] { return share() && share()->getCommentForm() != nullptr; }); }
    bool settled() {
        return runUntil([&] { return LockManager::getInstance()->getCount("EditShareScene") == 0 || alert(); });
    }
    // The comment stored with a published chart.
    std::string commentOf(const std::string& yid) {
        std::string comment = "(not found)";
        QMWebAPI* api = QMWebAPI::create();
        api->download_youtube_vazade(yid, [&](int, VazadeData* record) {
            if (record) comment = record->composer_comment;
        });
        EXPECT_TRUE(online_test::submitAndWait(api));
        return comment;
    }
    int serviceCoins() {
        EXPECT_TRUE(boot());
        return UserData::getCoin();
    }
    // The service's own comment form for an address the game opened.
    std::string servicePage(const std::string& url) {
        httplib::Client client("127.0.0.1", mService->port());
        auto reply = client.Get(url.substr(url.find("/rc/")));
        return reply && reply->status == 200 ? reply->body : "";
    }

    std::string mFormPrefix;
    std::vector<std::string> mFormsOpened;
};

}  // namespace edit_share
