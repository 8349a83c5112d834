// The edit tab's sharing screen against the reference service: which screen the edit record
// opens, what the panel offers, and publishing with a comment: free, paid through the upload
// transaction, a refused comment, failures that keep the chart, deleting it.
#include <cstdlib>
#include <thread>

#include "edit_share_fixture.h"
#include "engine/backends/headless/InputScript.h"
#include "engine/event/Event.h"
#include "engine/render/Image.h"

namespace {

using namespace edit_share;

// Each stored video id is tried through both factories, so four scenes are built. The name read
// from the scene's first child must follow the id in the record: an empty one gives the search
// screen even through EditShareScene, and "vid01" gives the sharing screen even through
// EditSelectScene.
TEST_F(EditShare, TheEditRecordChoosesTheScreenWhicheverEntryIsUsed) {
    struct Case {
        const char* vid;
        const char* screen;
    };
    for (const Case& c : {Case{"", "EditSelectScene"}, Case{"vid01", "EditShareScene"}}) {
        EditData::setVid(c.vid);
        for (auto make : {&EditSelectScene::createScene, &EditShareScene::createScene}) {
            engine::Scene* scene = make();
            ASSERT_TRUE(scene);
            auto* layer = dynamic_cast<ContextLayer*>(scene->getChildren().front());
            ASSERT_TRUE(layer);
            EXPECT_EQ(layer->getMyJobCategoryName(), c.screen) << "vid " << c.vid;
        }
    }
    // The search page is the player's, with the word the last page stored.
    // (The user id token is made afresh for each address, so only its place is compared.)
    const std::string base = QM_URLV + "youtube/youtube_search/view/";
    // Measured on one token and used for the token inside each address, so the checks below rely
    // on every token having the same length.
    const size_t token = UserData::getEncryptUid().size();
    URLCommand::searchWord = "";
    std::string address = EditSelectScene::searchAddress();
    EXPECT_EQ(address.substr(0, base.size()), base);
    // With an empty word the address ends right after the token, without even the slash that goes
    // before a word.
    EXPECT_EQ(address.size(), base.size() + token);
    URLCommand::searchWord = "夜 の/歌";
    address = EditSelectScene::searchAddress();
    EXPECT_EQ(address.substr(0, base.size()), base);
    EXPECT_EQ(address.substr(base.size() + token), "/" + QMWebAPI::urlEncode("夜 の/歌"));
    // The word is static and would otherwise reach the tests that run after this one.
    URLCommand::searchWord = "";
}

// Whether sharing is offered depends on the rank, with the step between 4 and 5. The price appears
// only when three things meet: the rank is high enough, the free time is still ahead and the price
// is not zero. Each row changes one or more of these, and the panel is opened anew for it.
TEST_F(EditShare, ThePanelShowsRankDifficultyAndTheButtonThePriceAsks) {
    struct Case {
        const char* name;
        int rank;
        // A negative value puts the free time in the past, so the upload is free whatever the coin
        // value says.
        double freeIn;  // seconds from now to the free upload time
        // A cost is stored as a negative number and shown without its sign: -100 reads "100" on
        // the button.
        int coinValue;
        bool shown, priced;
        const char* rankLabel;
    };
    const Case cases[] = {
        {"rank B: not yet", 4, -10, -50, false, false, "share_rank_b"},
        {"rank A, free", 5, -10, -50, true, false, "share_rank_a"},
        {"rank S, priced", 6, 3600, -100, true, true, "share_rank_s"},
        {"rank L, price of 0", 7, 3600, 0, true, false, "share_rank_l"},
        {"no rank", 0, -10, -50, false, false, "share_rank_none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        editedChart(c.rank);
        // Counted from the engine's clock, which the fixture sets and the frames move on, not from
        // the system's.
        EditData::setUploadFreeTime(engine::Clock::current().epochSeconds() + c.freeIn);
        EditData::setUploadCoinValue(c.coinValue);
        openTab();
        ASSERT_NE(panel(), nullptr);
        EXPECT_EQ(panel()->isShareShown(), c.shown);
        EXPECT_EQ(panel()->isSharePriced(), c.priced);
        EXPECT_EQ(clipLabel("rank_mc"), c.rankLabel);
        EXPECT_EQ(panel()->getRootMovie()->getCurrentLabel(), c.shown ? "share_clear" : "share_not_clear");
        if (c.priced) {
            EXPECT_EQ(panel()->getText("txt_coin"), "100");
        }
        EXPECT_EQ(panel()->getText("txt_title"), "Neon Transit");
    }
    // The ten taps rate a level whose digits fill the ones first; unused places show 0.
    gVazadeDecode(kChart);
    // The level is worked out here from the same chart, so the digits expected below follow the
    // rating code instead of a number written into the test.
    const int level = gVazadeLevel(gVazadeData());
    ASSERT_GT(level, 0);
    for (int k = 1; k <= 6; ++k) {
        EXPECT_EQ(clipLabel("difficulty_digit_" + std::to_string(k)), ResultNode::digitLabel(level, k)) << k;
    }
}

// The video's thumbnail from a picture server of its own, shown in the panel's card frame, which
// sits lower while publishing is not offered yet.
TEST_F(EditShare, TheThumbnailFillsTheCardsFrameInBothStates) {
    engine::Image picture;
    picture.width = 120;
    picture.height = 90;
    // Each pixel is the same opaque orange. The bytes 255, 136, 0, 255 read back as 0xFF8800FF, so
    // a single sampled pixel tells whether the picture is there.
    for (int i = 0; i < picture.width * picture.height; ++i) picture.pixels.insert(picture.pixels.end(), {255, 136, 0, 255});
    const std::vector<uint8_t> png = picture.encodePNG();
    httplib::Server pictures;
    // The handler reads the picture by reference from the server's thread, so the bytes must stay
    // alive until that thread has been joined.
    pictures.Get(R"(/vi/([A-Za-z0-9_-]+)/default\.jpg)", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(std::string(png.begin(), png.end()), "image/png");
    });
    // The port is bound before the thread starts because the address given to the game needs its
    // number, while listen_after_bind blocks until the server is stopped.
    const int port = pictures.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    std::thread serving([&] { pictures.listen_after_bind(); });
    setenv("QUILMORA_THUMBNAIL_ROOT", ("http://127.0.0.1:" + std::to_string(port) + "/vi/").c_str(), 1);
    struct Case {
        int rank;
        float centreBelowTop;  // of the frame, in panel units
        const char* shot;
    };
    // Rank 4 leaves the panel in its "not clear" state and rank 5 in its "clear" one. The frame's
    // centre moves from 804 to 620 units below the top, a difference of 184.
    for (const Case& c : {Case{4, 804, "edit_share_thumbnail_not_clear"}, Case{5, 620, "edit_share_thumbnail_clear"}}) {
        SCOPED_TRACE(c.rank);
        // Each rank gets a video id of its own, so a picture fetched for the first case cannot
        // pass for the second one's.
        editedChart(c.rank, c.rank == 4 ? "vid01" : "vid02");
        openTab();
        frames(60);
        const std::string path = mDir.path() + "/thumb.png";
        ASSERT_TRUE(mHost->saveScreenshot(path));
        if (std::getenv("QUILMORA_FLOW_SHOTS")) screenshot(c.shot);
        engine::Image shot;
        ASSERT_TRUE(shot.loadFile(path));
        const float s = panel()->getScale();
        // Positions count upwards from the bottom of the screen, so the panel's top is its
        // position plus its scaled height.
        const float top = panel()->getPositionY() + panel()->getHeight() * s;
        const float frameScale = float(kFrameWidth) / 1080;
        // Panel units become design units through the panel's scale, then frame pixels through the
        // factor 540 / 1080 = 0.5. With a panel at x 0, a scale of 1 and its top at 1920, the
        // clear frame's centre is sampled at x = int(129 * 0.5) = 64 and y = (1920 - 1300) * 0.5 =
        // 310.
        const int x = int((panel()->getPositionX() + 129 * s) * frameScale);
        const int y = int((1920 - (top - c.centreBelowTop * s)) * frameScale);
        EXPECT_EQ(shot.pixelRGBA(x, y), 0xFF8800FFu) << "at " << x << ", " << y;
        // Just outside the frame it is the card again.
        EXPECT_NE(shot.pixelRGBA(x, int(y + 54 * s * frameScale)), 0xFF8800FFu);
    }
    unsetenv("QUILMORA_THUMBNAIL_ROOT");
    // Stopping the server makes listen_after_bind return; without it the join below would wait
    // forever.
    pictures.stop();
    serving.join();
}

// The panel has to change by itself while it stays open: nothing is tapped or reopened between the
// priced and the free state.
TEST_F(EditShare, ThePricedButtonTurnsFreeWhenTheFreeTimeComesOnScreen) {
    editedChart(5);
    EditData::setUploadFreeTime(engine::Clock::current().epochSeconds() + 10);
    EditData::setUploadCoinValue(-100);
    openTab();
    ASSERT_TRUE(panel()->isSharePriced());
    EXPECT_EQ(panel()->getText("txt_coin"), "100");
    // 11 s after the screen started (about 1.4 s of it have gone by).
    frames(60 * 9);
    // Frames count as 60 to the second. 1.4 s plus 540 frames makes 10.4 s, still short of the 11
    // s; the next 120 frames bring it to 12.4 s, past the change.
    EXPECT_TRUE(panel()->isSharePriced());
    frames(60 * 2);
    EXPECT_FALSE(panel()->isSharePriced());
    EXPECT_EQ(clipLabel("share_btn_ok_mc"), "normal");
}

// Follows the free path from the tap to the published page. The order of the checks matters: the
// record is already empty while the success dialog is still open, and the screen changes after its
// button is pressed.
TEST_F(EditShare, AFreePublicationStoresTheChartEmptiesTheRecordAndOpensItsPage) {
    editedChart(5);
    // A time left below zero means that the free time has passed and the upload costs nothing.
    ASSERT_LT(EditShareScene::uploadTimeleft(), 0) << "a new account's first upload is free";
    openTab();
    screenshot("edit_share_clear");
    tapShare();
    ASSERT_TRUE(formOpen());
    frames(10);
    ASSERT_EQ(mFormsOpened.size(), 1u);
    // The first form opens at the bare prefix; a comment is added to the address only after a
    // refusal.
    EXPECT_EQ(mFormsOpened.back(), mFormPrefix);
    publishWith("サビの連打がポイント");
    ASSERT_TRUE(runUntil([&] { return alert() != nullptr; }));
    EXPECT_EQ(alertMessage(), "dizを公開しました。");
    EXPECT_FALSE(mLog.contains(kBeginUpload)) << "a free publication opens no transaction";
    EXPECT_TRUE(NetWorkData::getTransactionId().empty());
    for (const std::string& emptied : {EditData::getVid(), EditData::getVazade(), EditData::getTitle()})
        EXPECT_EQ(emptied, "");
    EXPECT_EQ(EditData::getClearRank(), 0);
    EXPECT_EQ(EditData::getVazadeDuration(), 0);
    // A positive time left again, so another publication right now would be a paid one.
    EXPECT_GE(EditShareScene::uploadTimeleft(), 1) << "the service's next free time";
    frames(20);
    screenshot("edit_share_published");
    pressAlertButton();
    ASSERT_TRUE(runUntil([&] { return screenName() == "SelectScene"; }));
    // The play tab on the published chart's page, with the interstitial once it has entered.
    EXPECT_EQ(dynamic_cast<SelectScene*>(screen())->getTab(), FooterNode::TAB_PLAY);
    // The service gives out the chart's id, so the test reads it from the address of the opened
    // page and then uses it to ask for the stored comment.
    const std::string yid = shownChart();
    ASSERT_FALSE(yid.empty());
    ASSERT_TRUE(runUntil([] { return ApplilinkConnect::openPlacement() == "ADL_TOP"; }));
    EXPECT_EQ(commentOf(yid), "サビの連打がポイント");
    EXPECT_EQ(serviceCoins(), 100);
    // The tab now leads to the video search.
    openTab();
    EXPECT_EQ(screenName(), "EditSelectScene");
}

TEST_F(EditShare, ARefusedCommentComesBackMarkedAndNothingIsPublished) {
    editedChart(5);
    openTab();
    tapShare();
    ASSERT_TRUE(formOpen());
    // The second round shows that the marker does not pile up: another refusal gives the same
    // marked comment and the same form address as the first.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        // The page hands back the comment without the marker, as the service's form shows it.
        publishWith("shit happens");
        ASSERT_TRUE(formOpen());
        frames(5);
        EXPECT_EQ(alert(), nullptr) << "a refusal is no error";
        EXPECT_EQ(share()->getComment(), "shit happens&error=ng_word");
        // The comment and its marker are encoded together as one value, so the "&" and "=" of the
        // marker do not start a second parameter.
        EXPECT_EQ(mFormsOpened.back(), mFormPrefix + "?comment=" + QMWebAPI::urlEncode("shit happens&error=ng_word"));
        EXPECT_EQ(EditData::getVazade(), kChart);
        // This is the account's free upload, so a refusal has no transaction to give back.
        EXPECT_TRUE(NetWorkData::getTransactionId().empty());
    }
    frames(20);
    screenshot("edit_share_refused_form");
    // The service's form for that address shows the comment, unmarked, with its refusal.
    const std::string page = servicePage(mFormsOpened.back());
    EXPECT_NE(page.find("data-error=\"ng_word\""), std::string::npos);
    EXPECT_NE(page.find(">shit happens</textarea>"), std::string::npos);
    // Closing the form keeps the chart; the next comment goes through.
    formSends(R"({"method": "close"})");
    ASSERT_TRUE(runUntil([&] { return share()->getCommentForm() == nullptr; }));
    EXPECT_EQ(EditData::getVid(), "vid01");
    frames(30);
    tapShare();
    ASSERT_TRUE(formOpen());
    publishWith("good one");
    ASSERT_TRUE(runUntil([&] { return alert() != nullptr; }));
    EXPECT_EQ(alertMessage(), "dizを公開しました。");
}

// Sends two comments after a single confirmation. The refused one opens a transaction that must be
// returned before the accepted one opens its own, and only the second may cost coins.
TEST_F(EditShare, APaidPublicationAsksFirstThenCommitsTheUploadTransactionOnce) {
    // Spends the new account's free upload; without this the button would show no price and no
    // question would come up.
    useTheFreeUpload();
    ASSERT_EQ(serviceCoins(), 100);
    editedChart(6);
    openTab();
    ASSERT_TRUE(panel()->isSharePriced());
    EXPECT_EQ(panel()->getText("txt_coin"), "50");
    screenshot("edit_share_priced");
    tapShare();
    ASSERT_TRUE(runUntil([&] { return alert() != nullptr; }));
    EXPECT_EQ(alertMessage(),
              "1日に2つ以上のdizを公開するには50コイン必要です。50コインをしようしてこのdizを公開しますか？\n"
              "※明日になればコインを消費せずに公開できます");
    frames(20);
    screenshot("edit_share_confirm");
    pressAlertOk();
    ASSERT_TRUE(formOpen());
    // A refused comment: the transaction opened for it is given back.
    publishWith("死ねばいいのに");
    ASSERT_TRUE(formOpen());
    // The form is back before the transaction has necessarily been returned, so the empty id is
    // waited for, not checked at once.
    ASSERT_TRUE(runUntil([] { return NetWorkData::getTransactionId().empty(); }));
    EXPECT_TRUE(mLog.contains(kBeginUpload));
    EXPECT_EQ(EditData::getVid(), "vid01");
    publishWith("二つ目");
    ASSERT_TRUE(runUntil([&] { return alert() != nullptr; }));
    EXPECT_EQ(alertMessage(), "dizを公開しました。");
    ASSERT_TRUE(runUntil([] { return NetWorkData::getTransactionId().empty(); }));
    EXPECT_EQ(EditData::getVid(), "");
    // 100 coins less one price of 50. Had the refused attempt been charged as well, nothing would
    // be left.
    EXPECT_EQ(serviceCoins(), 50) << "paid once";
}

// The free time is still ahead, so this counts as a paid publication with a price of 0. It skips
// the price on the button and the question, but not the transaction.
TEST_F(EditShare, APriceOfNothingAsksNothingButStillOpensTheTransaction) {
    useTheFreeUpload();
    EditData::setUploadCoinValue(0);
    editedChart(5);
    openTab();
    EXPECT_FALSE(panel()->isSharePriced());
    tapShare();
    ASSERT_TRUE(formOpen());
    EXPECT_EQ(alert(), nullptr);
    publishWith("free?");
    // The reference service takes only its upload price: the transaction is refused, nothing is sent.
    ASSERT_TRUE(runUntil([&] { return alert() != nullptr; }));
    EXPECT_EQ(alertMessage(), "コイン処理に問題が発生しました");
    EXPECT_TRUE(mLog.contains(kBeginUpload));
    // The refused transaction stops the publication before the upload, so the chart stays in the
    // record.
    EXPECT_EQ(EditData::getVazade(), kChart);
    EXPECT_EQ(serviceCoins(), 100);
}

// FlowFixture::SetUp asks for this number before it starts the service. 30 coins are fewer than
// the upload price of 50, which leads to the notice instead of the question.
class EditShareFewCoins : public EditShare {
  protected:
    int startCoins() const override { return 30; }
};

TEST_F(EditShareFewCoins, TooFewCoinsOnlyInform) {
    useTheFreeUpload();
    editedChart(5);
    openTab();
    tapShare();
    ASSERT_TRUE(runUntil([&] { return alert() != nullptr; }));
    EXPECT_EQ(alertMessage(),
              "コインが足りません。\n1日に2つ以上のdizを公開するには50コイン必要です。\n"
              "※明日になればコインを消費せずに公開できます");
    frames(20);
    screenshot("edit_share_few_coins");
    pressAlertButton();
    EXPECT_EQ(alert(), nullptr);
    // Gives a form opened by mistake time to appear before its absence is checked.
    frames(30);
    EXPECT_EQ(share()->getCommentForm(), nullptr);
    EXPECT_FALSE(mLog.contains(kBeginUpload));
    EXPECT_EQ(serviceCoins(), 30);
}

// Both cases pass the question and open the form, then fail at different points: the first when
// the chart is uploaded, the second when the transaction is asked for. Either way the chart, its
// rank and the 100 coins must remain.
TEST_F(EditShare, AFailedPublicationKeepsTheChartAndGivesTheCoinsBack) {
    struct Case {
        const char* name;
        const char* vid;      // the service refuses a video id that is no id
        bool serviceDown;     // the service stops before the upload transaction is asked for
        const char* message;  // of the error dialog
    };
    const Case cases[] = {
        {"the upload is refused", "no id!", false, "不明なエラーが発生しました。"},
        {"the service does not answer", "vid01", true, ""},
    };
    // Once is enough for both cases: neither publishes anything, so the next free time stays ahead
    // and the price still applies in the second.
    useTheFreeUpload();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        editedChart(5, c.vid);
        openTab();
        tapShare();
        ASSERT_TRUE(runUntil([&] { return alert() != nullptr; }));
        pressAlertOk();
        ASSERT_TRUE(formOpen());
        // Stopped after the form has opened and before the comment is sent, so that the
        // transaction request is the one left without an answer.
        if (c.serviceDown) mService->stop();
        publishWith("comment");
        ASSERT_TRUE(runUntil([&] { return alert() != nullptr; }, 20));
        // An empty message in the table means that the wording is left open; the check below still
        // rules out the success text.
        if (*c.message) {
            EXPECT_EQ(alertMessage(), c.message);
        }
        EXPECT_NE(alertMessage(), "dizを公開しました。");
        EXPECT_EQ(EditData::getVid(), c.vid);
        EXPECT_EQ(EditData::getVazade(), kChart);
        EXPECT_EQ(EditData::getClearRank(), 5);
        if (c.serviceDown) {
            // The service must be running again before the checks below, since the balance is read
            // from it.
            ASSERT_TRUE(mService->start());
        }
        ASSERT_TRUE(runUntil([] { return NetWorkData::getTransactionId().empty(); }));
        EXPECT_EQ(serviceCoins(), 100);
        pressAlertButton();
    }
}

// Rank 3 is too low to publish, yet deleting is offered. The same button is tapped twice, with
// cancel and then with OK, to show that the dialog's answer decides and not the tap.
TEST_F(EditShare, DeletingForgetsTheChartAndLeadsToTheVideoSearch) {
    editedChart(3);
    openTab();
    screenshot("edit_share_not_clear");
    // Cancel keeps it.
    tapPanel(540, 1340);
    ASSERT_TRUE(runUntil([&] { return alert() != nullptr; }));
    EXPECT_EQ(alertMessage(), GetLocalizationString(MSD_ALERT_DELETE_MESSAGE));
    frames(20);
    screenshot("edit_share_delete");
    const std::string panelLabel = AlertNode::panelFor(alertMessage());
    // The same geometry as in pressAlertButton, with the panel centred at 960 and its buttons 100
    // above its lower edge. Cancel is the left button, at x 340.
    const float height = panelLabel == "native_popup_s" ? 620 : panelLabel == "native_popup_m" ? 900 : 1360;
    tap(340, 960 + height / 2 - 100);
    frames(40);
    EXPECT_EQ(alert(), nullptr);
    EXPECT_EQ(EditData::getVazade(), kChart);
    tapPanel(540, 1340);
    ASSERT_TRUE(runUntil([&] { return alert() != nullptr; }));
    pressAlertOk();
    // With the record emptied, the edit tab has no chart to share and shows the video search.
    ASSERT_TRUE(runUntil([&] { return screenName() == "EditSelectScene"; }));
    EXPECT_EQ(EditData::getVid(), "");
    EXPECT_EQ(EditData::getVazade(), "");
}

TEST_F(EditShare, TheBackKeyLeavesTheEditTabForTheChartList) {
    struct Case {
        const char* vid;
        const char* screen;
    };
    for (const Case& c : {Case{"", "EditSelectScene"}, Case{"vid01", "EditShareScene"}}) {
        SCOPED_TRACE(c.screen);
        if (*c.vid) {
            editedChart(5, c.vid);
        } else {
            // The record may still hold a chart, and openTab would then show the sharing screen
            // instead of the search.
            EditShareScene::clearEditData();
        }
        openTab();
        ASSERT_EQ(screenName(), c.screen);
        const auto back = engine::EventKeyboard::KeyCode(ContextLayer::kBackKeyCode);
        // The search page failed to load here: the first press takes its error banner away.
        for (int press = 0; press < 3 && screenName() == c.screen; ++press) {
            // Down and up are queued for two successive frames, counted from the current one, and
            // so make one complete key press.
            mHost->queueInput(engine::headless::InputEvent::keyEvent(true, mHost->getFrameCount() + 1, back));
            mHost->queueInput(engine::headless::InputEvent::keyEvent(false, mHost->getFrameCount() + 2, back));
            frames(30);
        }
        ASSERT_TRUE(runUntil([&] { return screenName() == "SelectScene"; }));
        auto* select = dynamic_cast<SelectScene*>(screen());
        ASSERT_TRUE(select);
        EXPECT_EQ(select->getTab(), FooterNode::TAB_PLAY);
        EXPECT_TRUE(SelectScene::isPlayStartPage(select->getStartAddress())) << select->getStartAddress();
    }
}

// While the record holds a chart, a page's request to edit another video must bring up a notice
// and leave the id and title as they were.
TEST_F(EditShare, ANewVideoWaitsUntilTheChartBeingMadeIsPublishedOrDeleted) {
    editedChart(5);
    openTab();
    sendCommand(R"({"command": [{"method": "openEdit", "params": {"vid": "vid02", "youtube_title": "Other",
        "youtube_duration": 120}}]})");
    ASSERT_TRUE(runUntil([&] { return alert() != nullptr; }));
    EXPECT_EQ(alertMessage(), GetLocalizationString(MSD_EDIT_SHARE_DELETE_BEFORE));
    EXPECT_EQ(EditData::getVid(), "vid01");
    EXPECT_EQ(EditData::getTitle(), "Neon Transit");
    EXPECT_EQ(screenName(), "EditShareScene");
    // A search from the page ("vid" 0) stores its word and shows the tab's screen again.
    pressAlertButton();
    // A "vid" of "0" names no video: the title is taken as the search word, and the chart in the
    // record does not stand in the way.
    sendCommand(R"({"command": [{"method": "openEdit", "params": {"vid": "0", "youtube_title": "lantern"}}]})");
    frames(5);
    EXPECT_EQ(URLCommand::getSearchWord(), "lantern");
    URLCommand::searchWord = "";
}

}  // namespace
