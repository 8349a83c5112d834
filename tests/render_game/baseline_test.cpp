// Lanes, the base line's glides and transforms, and where the field transform puts a marker.
#include <gtest/gtest.h>

#include <cmath>

#include "Classes/DDSystem/ddAudio.h"
#include "Classes/DDSystem/ddGLHelper.h"
#include "Classes/DDSystem/dvTexture.h"
#include "Classes/GameBM/bmBaseLine.h"
#include "Classes/GameBM/bmLane.h"
#include "GameGL.h"

namespace {

// Positions outside the playing range are not rejected: -40 falls in lane 0 and 900 in lane 4, the
// two end lanes. Inside it each pair of cases holds the last position of one lane and the first of
// the next, so moving a boundary by one unit fails here.
TEST(Lanes, PositionsMapToLanesAtTheBoundaries) {
    const struct {
        s32 p, lane;
    } cases[] = {{-40, 0}, {0, 0},   {156, 0}, {157, 1}, {310, 1}, {311, 2},
                 {463, 2}, {464, 3}, {617, 3}, {618, 4}, {768, 4}, {900, 4}};
    for (const auto& c : cases) EXPECT_EQ(gBMNotePtoLaneN(c.p), c.lane) << "P = " << c.p;
}

// A centre is (n + 0.5) * 768 / 5 with the fraction dropped: lane 0 gives 76.8 and so 76, lane 3
// gives 537.6 and so 537. The field x values keep their fraction and stand an even 50.4 apart, so
// they can't be had by scaling the truncated centres, which are 154 or 153 apart.
TEST(Lanes, LaneCentresAndSnappingTruncate) {
    const s32 centres[] = {76, 230, 384, 537, 691};
    const float fieldX[] = {59.2f, 109.6f, 160.0f, 210.4f, 260.8f};
    for (s32 n = 0; n < 5; ++n) {
        EXPECT_EQ(gBMLaneNtoNoteP(n), centres[n]);
        EXPECT_NEAR(gBMLaneNtoFieldX(n), fieldX[n], 1e-4);
    }
    // Both ends of a lane's range must snap to its centre, so the loops run over the inclusive
    // ranges of lanes 2 and 3.
    for (s32 p = 311; p <= 463; ++p) ASSERT_EQ(gBMLaneNtoNoteP(gBMNotePtoLaneN(p)), 384) << p;
    for (s32 p = 464; p <= 617; ++p) ASSERT_EQ(gBMLaneNtoNoteP(gBMNotePtoLaneN(p)), 537) << p;
}

// The statement runs in a child process, so the zero written to gBMLanes never reaches the other
// tests.
TEST(LanesDeathTest, AZeroLaneCountIsFatal) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            gBMLanes = 0;
            gBMNotePtoLaneN(10);
        },
        "");
}

// The base line on the silent timer, whose time the test sets.
class BaseLine : public gamegl::GameGL {
  protected:
    void SetUp() override {
        GameGL::SetUp();
        mClock = new DDDummyPlayer();
        mLine = new BMBaseLine();
    }
    // Sets the time and updates the line alone, without running the action lists. The tests also
    // step back in time with it, which works only while the line computes its place from the clock
    // rather than adding up steps.
    void at(float t) {
        mClock->muSeek(t);
        mLine->daAction();
    }
    DDDummyPlayer* mClock = nullptr;
    BMBaseLine* mLine = nullptr;
};

TEST_F(BaseLine, GlideEasesOverFiveSecondsAndChainsFromWhereItIs) {
    // The glide runs from second 10 to 15, from y -168 at place 0 to -24 at place 3, eased by s =
    // 3p² - 2p³. At second 11, p is 0.2 and s is 0.104, so y is -168 + 144 * 0.104 = -153.024.
    at(10);
    mLine->blSetPosition(3, false);
    EXPECT_EQ(mLine->blCurrent(), 3);
    EXPECT_EQ(mLine->blPrevious(), 0);
    at(12.5f);
    EXPECT_NEAR(mLine->blProgress(), 0.5f, 1e-5);
    EXPECT_NEAR(mLine->blPoint().y, (-168 + -24) / 2.0f, 1e-3);  // s = 0.5 at p = 0.5
    at(11.0f);
    EXPECT_NEAR(mLine->blPoint().y, -168 + 144 * (3 * 0.04f - 2 * 0.008f), 1e-3);
    at(15);
    EXPECT_FLOAT_EQ(mLine->blPoint().y, -24);
    EXPECT_FLOAT_EQ(mLine->blProgress(), 1);

    // A new glide at the halfway point of another starts from there.
    at(20);
    mLine->blSetPosition(8, false);
    at(22.5f);
    const float halfway = mLine->blPoint().y;
    EXPECT_NEAR(halfway, (-24 + 96) / 2.0f, 1e-3);
    // The line is at y 36 here, between places 3 and 8. blPrevious still becomes 8, the target
    // that was never reached, so the start of a glide must come from the current point and not
    // from the previous place.
    mLine->blSetPosition(1, false);
    EXPECT_EQ(mLine->blPrevious(), 8);
    // No time has passed since the new glide began, so the line may not jump.
    at(22.5f);
    EXPECT_NEAR(mLine->blPoint().y, halfway, 1e-4);
    at(27.5f);
    EXPECT_FLOAT_EQ(mLine->blPoint().y, -144);
    EXPECT_FLOAT_EQ(mLine->blAngle(), 0.31415927f);
}

TEST_F(BaseLine, ImmediateMoveIsValidInTheSameFrameAndViewerGlidesJumpWhenEmpty) {
    at(3);
    // The setter itself must refresh the transform, as at() isn't called before it is read. A line
    // at y 96 puts the origin at 240 - 96 = 144 in the frame.
    mLine->blSetPosition(8, true);
    // No frame has run: the field transform already has the line at the top.
    const DCvec origin = mLine->blFieldTransform().dcTransform(DCvec(0, 0, 0));
    EXPECT_NEAR(origin.x, 160, 1e-3);
    EXPECT_NEAR(origin.y, 240 - 96, 1e-3);
    at(3 + 1 / 60.0f);
    EXPECT_FLOAT_EQ(mLine->blProgress(), 1);
    EXPECT_NEAR(mLine->blFieldTransform().dcTransform(DCvec(0, 0, 0)).y, 240 - 96, 1e-3);

    // Start and end time are equal, so a plain elapsed / length would divide by zero; the line
    // must stand at the target at once. The second call lasts from 5 to 7, and second 6 gives the
    // middle of -168 and -24, which is -96.
    mLine->blSetPosition(0, 5.0f, 3, 5.0f);
    at(5.01f);
    EXPECT_FLOAT_EQ(mLine->blPoint().y, -24);
    mLine->blSetPosition(0, 5.0f, 3, 7.0f);
    at(6.0f);
    EXPECT_NEAR(mLine->blPoint().y, -96, 1e-3);
}

// Place 1 rests at y -144 and still counts as bottom, so that bound is inclusive. Places 4 and 5
// are side and centre at once.
TEST_F(BaseLine, PlacePredicatesAndTheOffsetShift) {
    const struct {
        BLPOS pos;
        bool side, center, bottom;
    } cases[] = {{0, false, false, true},  {1, false, false, true}, {2, false, false, true},
                 {3, false, true, false},  {4, true, true, false},  {5, true, true, false},
                 {8, false, false, false}, {9, false, false, false}};
    for (const auto& c : cases) {
        mLine->blSetPosition(c.pos, true);
        EXPECT_EQ(mLine->blIsSide(), c.side) << c.pos;
        EXPECT_EQ(mLine->blIsCenter(), c.center) << c.pos;
        EXPECT_EQ(mLine->blIsBottom(), c.bottom) << c.pos;
    }
    mLine->blSetPosition(0, true);
    mLine->blSetOffsetShift(30);
    at(0);
    EXPECT_FALSE(mLine->blIsBottom());  // -168 + 30 lies above -144
    EXPECT_NEAR(mLine->blFieldTransform().dcTransform(DCvec(0, 0, 0)).y, 240 - (-168 + 30), 1e-3);
    // The edit position gives y 0 even though a shift of 30 was set just before.
    mLine->blSetEditPos();
    at(0);
    EXPECT_FLOAT_EQ(mLine->blPoint().y, 0);
}

// The local point is turned by the line's angle, moved by its point and then mirrored on both axes
// about (160, 240). At place 1 the angle is 18 degrees, so Y = 9.27 + 47.55 - 144 = -87.18 and the
// marker shows at frame y 327.18.
TEST_F(BaseLine, FieldTransformPlacesAMarkerWhereTheFormulaSays) {
    const float u = 30, v = 50;
    for (BLPOS pos : {0, 1, 4}) {
        mLine->blSetPosition(pos, true);
        const float a = mLine->blAngle();
        const DCvec p = mLine->blPoint();
        const float X = u * std::cos(a) - v * std::sin(a) + p.x, Y = u * std::sin(a) + v * std::cos(a) + p.y;

        // A red 4 x 4 marker around the local point, drawn through the field transform.
        struct Marker : DVDraw {
            Marker(float u_, float v_) : DVDraw(40), mu(u_), mv(v_) {}
            int dvdDraw() override {
                DDGLHelper* gl = DDGLHelper::getInstance();
                gl->pushMatrix();
                // The transform is read while drawing, so a marker left from an earlier pass lands
                // on the same spot and doesn't shift the centroid.
                gl->multMatrixf(BMBaseLine::sThis->blFieldTransform().m);
                gl->drawRect(mu - 2, mv - 2, 4, 4, DDColor(0xFF0000FFu));
                gl->popMatrix();
                return 0;
            }
            float mu, mv;
        };
        new Marker(u, v);
        const engine::Image frame = drawFrame();
        const engine::Vec2 c =
            gamegl::centroid(frame, [](gamegl::Pixel px) { return px.r > 128 && px.g < 64; });
        EXPECT_NEAR(c.x, 160 - X, 0.5) << "BLPOS " << pos;
        EXPECT_NEAR(c.y, 240 - Y, 0.5) << "BLPOS " << pos;
    }
}

TEST_F(BaseLine, PulseDecaysAfterEachDrawnFrameAndNeedsThePicture) {
    DVDBaseLine* line = mLine->blDrawable();
    mLine->blSetJust();
    drawFrame();  // no texture table: nothing drawn, the pulse waits
    EXPECT_FLOAT_EQ(line->mPulse, 2.0f);

    loadTable();
    DVTexture* bar = DVTexture::newImageFile("new_bar_img1010.png");
    ASSERT_NE(bar, nullptr);
    DDResourceCommon::sThis->rcTexAppend(32, bar);
    // The clock stays at 0 for all the frames below, so the pulse fades by drawn frames and not by
    // time. Place 0 has y -168, hence the bar at 240 + 168 = 408.
    at(0);
    const engine::Image frame = drawFrame();
    EXPECT_FLOAT_EQ(line->mPulse, 1.875f);
    // The bar is drawn across the field at its place near the bottom (field y 408).
    EXPECT_GT(gamegl::at(frame, 160, 408).g, 150);
    EXPECT_LT(gamegl::at(frame, 160, 300).g, 30);
    for (int i = 0; i < 40; ++i) drawFrame();
    EXPECT_NEAR(line->mPulse, 1.0f, 0.01f);
}

// Place 9 is the highest one accepted. These tests have no fixture, so each block makes its own
// DSVision for the line.
TEST(BaseLineDeathTest, PlaceAboveNineAndASecondLineAreFatal) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            DSVision vision;
            BMBaseLine line;
            line.blSetPosition(10, true);
        },
        "");
    EXPECT_DEATH(
        {
            DSVision vision;
            new BMBaseLine();
            new BMBaseLine();
        },
        "");
}

}  // namespace
