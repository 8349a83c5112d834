// Renders the two loading screens at the design resolution and keeps the pictures in the build
// tree (loading_screen.png, popup_loading_screen.png, popup_loading_start.png) for people to look at.
#include "Classes/ui/LWFHelperNode.h"
#include "Classes/ui/LoadingView.h"
#include "engine/scene/Layer.h"
#include "tests/ui/ui_fixture.h"

using namespace engine;

namespace {

// The average brightness of a square of pixels (0..255).
float brightness(const Image& image, int cx, int cy, int half) {
    double sum = 0;
    int n = 0;
    for (int y = cy - half; y <= cy + half; ++y) {
        for (int x = cx - half; x <= cx + half; ++x) {
            const uint32_t p = image.pixelRGBA(x, y);
            sum += ((p >> 24) & 255) + ((p >> 16) & 255) + ((p >> 8) & 255);
            n += 3;
        }
    }
    return float(sum / n);
}

}  // namespace

class LoadingLook : public ScreenTest {
  protected:
    // A bright, busy stand-in for the screen or video under the indicator.
    void addBackground() {
        scene->addChild(LayerColor::create(Color4B(236, 92, 48, 255)));
        for (int i = 0; i < 8; ++i) {
            scene->addChild(LayerColor::create(Color4B(250, 210, 60, 255), 1080, 90), 0);
            scene->getChildren().back()->setPosition(0, 120 + i * 230);
        }
    }
};

TEST_F(LoadingLook, PlainIndicatorDarkensTheScreenUnderACentredPanel) {
    addBackground();
    LoadingView* view = LoadingView::create(false, false);
    ASSERT_TRUE(view);
    scene->addChild(view, 1000);
    view->setNum(42);
    host->runFrames(90);
    const Image shot = host->screenshot();
    ASSERT_TRUE(host->saveScreenshot("loading_screen.png"));
    // The backdrop dims the bright screen; the panel at the centre is darker still.
    EXPECT_LT(brightness(shot, 40, 300, 10), 180);
    EXPECT_GT(brightness(shot, 40, 300, 10), 60);
    EXPECT_LT(brightness(shot, 540 - 230, 960 + 230, 6), 40);
}

TEST_F(LoadingLook, PopupIndicatorCoversTheVideoWithItsCardAndButtons) {
    addBackground();
    LoadingView* view = LoadingView::create(true, true);
    ASSERT_TRUE(view);
    view->getMovie()->setText("tips_txt", "ノーツが判定ラインに重なった瞬間にタップしよう！");
    scene->addChild(view, 1000);
    view->setNum(67);
    host->runFrames(100);
    ASSERT_TRUE(host->saveScreenshot("popup_loading_screen.png"));
    view->setButtonType(LoadingView::BUTTON_START);
    view->setNum(100);
    view->setLoadingStatus(LoadingView::LOADING_FINISH);
    host->runFrames(40);
    const Image shot = host->screenshot();
    ASSERT_TRUE(host->saveScreenshot("popup_loading_start.png"));
    // Even a transparent view's pop-up darkens the video behind its card.
    EXPECT_LT(brightness(shot, 40, 300, 10), 100);
}
