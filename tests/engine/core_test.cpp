/*
 * Checks the engine's base layer: reference counting with the autorelease pool, matrices and
 * colours, the replaceable clock, file lookup and the log. The pool, the matrix stacks, the
 * current clock and FileUtils are state that outlives a test, so the tests drain, reset, scope or
 * restore what they change, and a new test has to do the same.
 */
#include <gtest/gtest.h>

#include "engine/core/Clock.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

using namespace engine;

namespace {
struct Counted : Ref {
    // Constructions minus destructions, which shows that an object has died without touching it.
    static int alive;
    Counted() { ++alive; }
    ~Counted() override { --alive; }
    // createAutoreleased passes its argument here; on false it returns null and the object is
    // destroyed.
    bool init(bool ok) { return ok; }
};
int Counted::alive = 0;
}  // namespace

TEST(Ref, AutoreleasedObjectLivesUntilDrainUnlessRetained) {
    Counted* kept = createAutoreleased<Counted>(true);
    Counted* dropped = createAutoreleased<Counted>(true);
    ASSERT_NE(kept, nullptr);
    kept->retain();
    EXPECT_EQ(Counted::alive, 2);
    // Both objects lose the pool's reference: dropped had no other and dies, kept goes on with the
    // 1 from retain().
    AutoreleasePool::current().drain();
    EXPECT_EQ(Counted::alive, 1);
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    (void)dropped;
    kept->release();
    EXPECT_EQ(Counted::alive, 0);
}

TEST(Ref, CreateReturnsNullWhenInitFails) {
    EXPECT_EQ(createAutoreleased<Counted>(false), nullptr);
    EXPECT_EQ(Counted::alive, 0);
    EXPECT_EQ(AutoreleasePool::current().size(), 0u);
}

TEST(Math, MatrixProductAppliesRightOperandFirst) {
    // The rotation takes (1, 0) to (0, 1) and the translation then gives (10, 1); the other order
    // would give (0, 11).
    Mat4 m = Mat4::translation(10, 0, 0) * Mat4::rotationZ(kPi / 2);
    Vec2 p = m.transformPoint(Vec2(1, 0));
    EXPECT_NEAR(p.x, 10, 1e-5);
    EXPECT_NEAR(p.y, 1, 1e-5);
    Mat4 inv = m.inverse();
    Vec2 back = inv.transformPoint(p);
    EXPECT_NEAR(back.x, 1, 1e-5);
    EXPECT_NEAR(back.y, 0, 1e-5);
}

TEST(Math, OrthographicMapsCornersToClipSpace) {
    Mat4 o = Mat4::orthographic(0, 640, 0, 960, -1, 1);
    Vec2 a = o.transformPoint(Vec2(0, 0)), b = o.transformPoint(Vec2(640, 960));
    EXPECT_NEAR(a.x, -1, 1e-6);
    EXPECT_NEAR(a.y, -1, 1e-6);
    EXPECT_NEAR(b.x, 1, 1e-6);
    EXPECT_NEAR(b.y, 1, 1e-6);
}

TEST(Math, MatrixStacksPushCopiesTopAndPopRestores) {
    auto& s = MatrixStacks::get();
    s.reset();
    s.load(MatrixStackType::MODELVIEW, Mat4::translation(1, 2, 3));
    s.push(MatrixStackType::MODELVIEW);
    EXPECT_EQ(s.top(MatrixStackType::MODELVIEW), Mat4::translation(1, 2, 3));
    // This changes the pushed copy only, so the pop has to bring back the bare translation.
    s.multiply(MatrixStackType::MODELVIEW, Mat4::scaling(2, 2, 2));
    s.pop(MatrixStackType::MODELVIEW);
    EXPECT_EQ(s.top(MatrixStackType::MODELVIEW), Mat4::translation(1, 2, 3));
    EXPECT_TRUE(s.top(MatrixStackType::PROJECTION).isIdentity());
    s.reset();
}

TEST(Math, ColoursConvertBetweenBytesAndFloats) {
    Color4B b(Color4F(1.0f, 0.5f, 0.0f, 0.25f));
    // Channels are rounded, not cut off: 0.5 * 255 = 127.5 becomes 128 and 0.25 * 255 = 63.75
    // becomes 64.
    EXPECT_EQ(b, Color4B(255, 128, 0, 64));
    EXPECT_FLOAT_EQ(Color4F(b).r, 1.0f);
}

TEST(Clock, ManualClockDrivesCurrentWhileInstalled) {
    ManualClock clock(5.0, 1000.0);
    {
        ScopedClock scope(clock);
        clock.advance(1.0 / 60);
        EXPECT_DOUBLE_EQ(Clock::current().now(), 5.0 + 1.0 / 60);
        EXPECT_DOUBLE_EQ(Clock::current().epochSeconds(), 1000.0 + 1.0 / 60);
    }
    EXPECT_NE(&Clock::current(), &clock);
}

TEST(FileUtils, SearchPathsOrderAndWritableRoundTrip) {
    auto& fu = FileUtils::getInstance();
    std::string dir = testing::TempDir() + "fu_test/";
    fu.createDirectory(dir + "a");
    fu.createDirectory(dir + "b");
    ASSERT_TRUE(fu.writeStringToFile("from a", dir + "a/x.txt"));
    ASSERT_TRUE(fu.writeStringToFile("from b", dir + "b/x.txt"));
    auto savedRoots = fu.getResourceRoots();
    auto savedPaths = fu.getSearchPaths();
    fu.setResourceRoots({dir});
    // Both folders hold x.txt, and the first path listed wins.
    fu.setSearchPaths({"b", "a"});
    EXPECT_EQ(fu.getStringFromFile("x.txt"), "from b");
    EXPECT_EQ(fu.fullPathForFilename("missing.txt"), "");
    EXPECT_EQ(fu.getStringFromFile("missing.txt"), "");
    fu.setResourceRoots(savedRoots);
    fu.setSearchPaths(savedPaths);
    fu.setWritablePath(dir + "w");
    // The missing final slash is added.
    EXPECT_EQ(fu.getWritablePath(), dir + "w/");
    fu.setWritablePath("");
}

TEST(Log, CaptureSeesFormattedLines) {
    LogCapture capture;
    log("step %d of %s", 3, "init");
    EXPECT_TRUE(capture.contains("step 3 of init\n"));
}
