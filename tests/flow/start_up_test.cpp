// The application's start-up chooses the pictures of the device's resolution: the frame's width
// decides the root the search paths lead to, and the scale the pictures are drawn at.
#include <cstring>
#include <vector>

#include "Classes/DDSystem/dvTexture.h"
#include "Classes/app/AppDelegate.h"
#include "Classes/app/GameStart.h"
#include "Classes/platform/SystemInfo.h"
#include "engine/core/FileUtils.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Director.h"
#include "flow_fixture.h"

namespace {

using StartUp = FlowFixture;

TEST_F(StartUp, TheFrameWidthChoosesThePictureRootAndItsScale) {
    struct Case {
        float width;
        const char* root;
        float scale;
        int boxPixels;  // the same picture, drawn for the root's density
    } cases[] = {
        {540, "drawable_hdpi/game/", 1.6875f, 54},
        {1079, "drawable_hdpi/game/", 1.6875f, 54},
        {1080, "drawable_xxhdpi/game/", 3.375f, 108},
        {1440, "drawable_xxhdpi/game/", 3.375f, 108},
    };
    const char* const folders[] = {"Tex", "game/effect", "game/menu", "game/object", "game/score",
                                   "calibration/img", "edit/img", "notification/", "preview/img"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        engine::Director::getInstance()->setFrameSize(c.width, c.width * 16 / 9);
        EXPECT_EQ(SystemInfo::IsLowReso(), c.scale < 2);
        // Pictures are kept by name: a new root means loading them again.
        engine::TextureCache::getInstance().removeAllTextures();
        gStartGame();
        std::vector<std::string> expected{""};
        for (const char* folder : folders) expected.push_back(std::string(c.root) + folder + (folder[std::strlen(folder) - 1] == '/' ? "" : "/"));
        EXPECT_EQ(engine::FileUtils::getInstance().getSearchPaths(), expected);
        DVTexture* box = DVTexture::newImageFile("box.png");
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->pixelsWide(), c.boxPixels);
        EXPECT_FLOAT_EQ(box->scale(), c.scale);
        EXPECT_FLOAT_EQ(box->designSize().width, 32);
        box->release();
    }
}

TEST_F(StartUp, TheApplicationStartsWithTheRootOfItsFrame) {
    // The fixture's frame is 540 pixels wide: a low-resolution device.
    ASSERT_TRUE(AppDelegate::applicationDidFinishLaunching());
    frames(1);
    const std::vector<std::string>& paths = engine::FileUtils::getInstance().getSearchPaths();
    ASSERT_GE(paths.size(), 2u);
    EXPECT_EQ(paths[1], "drawable_hdpi/game/Tex/");
    EXPECT_EQ(paths.back(), "drawable_hdpi/game/preview/img/");
}

}  // namespace
