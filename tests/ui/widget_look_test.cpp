// Renders the dialogs, the toast, the error banner, the sign-in widget and a menu screen's
// furniture at the design resolution and keeps the pictures in the build tree (alert_*.png,
// toast.png, error_banner.png, google_signin.png, menu_furniture.png) for people to look at.
#include "Classes/platform/GooglePlayGamesServices.h"
#include "Classes/ui/AlertView.h"
#include "Classes/ui/CommonLayer.h"
#include "Classes/ui/Footer.h"
#include "Classes/ui/GoogleNode.h"
#include "Classes/ui/Header.h"
#include "Classes/ui/PolygonBackGround.h"
#include "Classes/ui/Toasts.h"
#include "engine/scene/Layer.h"
#include "tests/ui/ui_fixture.h"

using namespace engine;

namespace {

// The average colour channels of a square of pixels (0..255).
struct Average {
    float r, g, b;
};
Average average(const Image& image, int cx, int cy, int half) {
    double r = 0, g = 0, b = 0;
    int n = 0;
    for (int y = cy - half; y <= cy + half; ++y) {
        for (int x = cx - half; x <= cx + half; ++x) {
            const uint32_t p = image.pixelRGBA(x, y);
            r += (p >> 24) & 255;
            g += (p >> 16) & 255;
            b += (p >> 8) & 255;
            ++n;
        }
    }
    return {float(r / n), float(g / n), float(b / n)};
}

}  // namespace

class WidgetLook : public ScreenTest {
  protected:
    void TearDown() override {
        CommonLayer::resetStatic();
        ScreenTest::TearDown();
    }
    // A menu screen's background for the widgets to sit on.
    void addBackground() { scene->addChild(PolygonBackGround::createWithSeed(7), 0); }
};

TEST_F(WidgetLook, TwoButtonDialogSitsOnADimmedScreen) {
    addBackground();
    AlertView* alert = AlertView::create();
    ASSERT_TRUE(alert);
    alert->setTitle("コイン消費確認");
    alert->setMessage("1日に2つ以上のdizを公開するには100コイン必要です。100コインをしようしてこのdizを公開しますか？\n"
                      "※明日になればコインを消費せずに公開できます");
    alert->setButtonCount(2);
    alert->setButtonText("公開する", "キャンセル");
    scene->addChild(alert, 500);
    host->runFrames(30);
    const Image shot = host->screenshot();
    ASSERT_TRUE(host->saveScreenshot("alert_two_buttons.png"));
    // The OK button (right) is the bright cyan pill, the cancel button (left) a dark one.
    const Average ok = average(shot, 740, 1960 / 2 + 130 + 45, 6);
    const Average cancel = average(shot, 340, 1960 / 2 + 130 + 45, 6);
    EXPECT_GT(ok.b, 180);
    EXPECT_LT(cancel.b, 90);
}

TEST_F(WidgetLook, ErrorDialogHasOneCloseButton) {
    addBackground();
    AlertView* alert = AlertView::createError(503, false, "");
    ASSERT_TRUE(alert);
    scene->addChild(alert, 500);
    host->runFrames(30);
    ASSERT_TRUE(host->saveScreenshot("alert_error.png"));
}

TEST_F(WidgetLook, ToastRisesNearTheBottom) {
    addBackground();
    ToastNode* toast = ToastNode::create();
    ASSERT_TRUE(toast);
    toast->setMessage("お気に入りに追加しました");
    scene->addChild(toast, 900);
    host->runFrames(40);
    const Image shot = host->screenshot();
    ASSERT_TRUE(host->saveScreenshot("toast.png"));
    // The cyan note mark at the pill's left end.
    EXPECT_GT(average(shot, 160, 1520, 4).b, 180);
}

TEST_F(WidgetLook, ErrorBannerShowsItsMessage) {
    addBackground();
    ErrorNode* node = ErrorNode::create();
    ASSERT_TRUE(node);
    scene->addChild(node, 1000);
    host->runFrames(20);
    const Image shot = host->screenshot();
    ASSERT_TRUE(host->saveScreenshot("error_banner.png"));
    // The pink warning mark above the message.
    const Average mark = average(shot, 540 + 60, 820, 4);
    EXPECT_GT(mark.r, 200);
    EXPECT_LT(mark.g, 120);
}

TEST_F(WidgetLook, SignInWidgetBothFaces) {
    addBackground();
    GoogleNode* node = GoogleNode::create(nullptr);
    ASSERT_TRUE(node);
    scene->addChild(node, 10);
    host->runFrames(10);
    ASSERT_TRUE(host->saveScreenshot("google_signin.png"));
}

TEST_F(WidgetLook, MenuFurnitureFramesTheContentArea) {
    CommonLayer* layer = CommonLayer::create(nullptr, true, true);
    ASSERT_TRUE(layer);
    scene->addChild(layer);
    Header::setTitle("ランキング");
    Header::setUserName("quilmora_player");
    Header::setCoin(1250);
    Header::setHiddenBack(false);
    Footer::setTab(FooterNode::TAB_FAVORITE);
    Footer::setNotificationFlg(true);
    host->runFrames(30);
    const Image shot = host->screenshot();
    ASSERT_TRUE(host->saveScreenshot("menu_furniture.png"));
    // The favourite tab (second of four) is lit; the play tab is not.
    EXPECT_GT(average(shot, 405, 1920 - 190, 3).b, average(shot, 135, 1920 - 190, 3).b + 20);
}

TEST_F(WidgetLook, HeldButtonLooksPushedIn) {
    addBackground();
    AlertView* alert = AlertView::create();
    ASSERT_TRUE(alert);
    alert->setMessage("前回のコイン処理が正しく完了していません。\n正常な状態へ修正します。");
    alert->setButtonCount(2);
    scene->addChild(alert, 500);
    host->runFrames(30);
    const Vec2 ok(740, 1920 - 1170);  // the OK pill of the small panel, y up
    const float upBlue = average(host->screenshot(), 740, 1170, 6).b;
    touch(headless::InputEvent::Kind::TOUCH_DOWN, ok);
    host->runFrames(2);
    const Image shot = host->screenshot();
    ASSERT_TRUE(host->saveScreenshot("alert_pressed.png"));
    EXPECT_LT(average(shot, 740, 1170, 6).b, upBlue - 30);
    touch(headless::InputEvent::Kind::TOUCH_CANCEL, ok);
    host->runFrames(2);
}

TEST_F(WidgetLook, LongMessageGetsTheLargePanel) {
    addBackground();
    AlertView* alert = AlertView::create();
    ASSERT_TRUE(alert);
    alert->setTitle("利用規約の更新");
    std::string message;
    for (int i = 1; i <= 14; ++i) message += "第" + std::to_string(i) + "条　内容は予告なく変更されます。\n";
    alert->setMessage(message);
    scene->addChild(alert, 500);
    host->runFrames(30);
    ASSERT_TRUE(host->saveScreenshot("alert_large.png"));
}
