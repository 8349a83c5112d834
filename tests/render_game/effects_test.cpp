// Hit effects: life lengths, particle counts of the hit chains, launcher slots, the miss clamp and
// a burst drawn on real GL.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "Classes/DDSystem/ddRandom.h"
#include "Classes/Game/Effect/effOX.h"
#include "Classes/Game/Effect/effOXLauncher.h"
#include "Classes/Game/ddGame.h"
#include "GameGL.h"

namespace {

// Effect actors of category 7 by their kind.
template <class T>
std::vector<T*> living() {
    // The pointers are borrowed from the action list, in list order, and hold only until the next
    // daActionProcess, which may remove actors.
    std::vector<T*> found;
    for (DSAction* a = DSAction::daFirst(7); a; a = a->daNext())
        if (T* t = dynamic_cast<T*>(a)) found.push_back(t);
    return found;
}

// Launchers are set up after the action system and the vision and disposed of before them. The
// fixed seed makes each test start at the same point of the random stream.
class Effects : public gamegl::GameGL {
  protected:
    void SetUp() override {
        GameGL::SetUp();
        EOXLauncher::gInitial();
        dcRandSetSeed(77);
    }
    void TearDown() override {
        EOXLauncher::gDispose();
        GameGL::TearDown();
    }
    // Runs the effects' category until it is empty; the number of frames it took.
    int framesUntilGone(int limit = 200) {
        // The check follows the step, so an effect removed in the nth step gives n, and an already
        // empty category gives 1. The result is -1 when something still lives after the limit.
        for (int frame = 1; frame <= limit; ++frame) {
            DSAction::daActionProcess(7);
            if (!DSAction::daFirst(7)) return frame;
        }
        return -1;
    }
};

// Each effect is made by a function called inside the loop; built in the table, they would all age
// together and spoil the counts. The bubble gets a chain length of 0, as later bursts would keep
// the category filled beyond its own 25 frames.
TEST_F(Effects, EachEffectLivesItsFrames) {
    const DCvec at(160, 300, 0);
    const struct {
        const char* name;
        std::function<void()> make;
        int frames;
    } cases[] = {
        {"miss", [&] { new EFFOXMiss(at); }, 20},
        {"simple at 1", [&] { new EFFOXSimple(at, 1.0f); }, 11},
        {"simple at 0.5", [&] { new EFFOXSimple(at, 0.5f); }, 8},
        {"bubble without a chain", [&] { new EFFOXBubble(at, 1.0f, 0); }, 25},
        {"neon ring", [&] { new EFFOXNeonO(at, 1.0f); }, 16},
        {"tone", [&] { new EFFOXTone(at, 1.0f); }, 20},
        {"spark", [&] { new EFFOXSpark(at, 0.5f); }, 16},
    };
    for (const auto& c : cases) {
        c.make();
        EXPECT_EQ(framesUntilGone(), c.frames) << c.name;
    }
}

// The bubble bursts a hit makes over its whole chain, as (scale, particles), in creation order.
std::vector<std::pair<float, int>> bubbleChain(int frames) {
    std::vector<std::pair<float, int>> chain;
    std::map<const EFFOXBubble*, bool> seen;
    auto collect = [&] {
        for (EFFOXBubble* b : living<EFFOXBubble>())
            if (!seen[b]) {
                seen[b] = true;
                chain.emplace_back(b->scale(), b->count());
            }
    };
    // The first burst exists before any step, so it has to be collected ahead of the loop.
    collect();
    for (int f = 0; f < frames; ++f) {
        DSAction::daActionProcess(7);
        collect();
    }
    return chain;
}

// One launch of kind 2 sets off all three launchers. The bubble launcher's 3 means three bursts
// after the first, each at 0.75 of the scale before. The expected counts equal twice the scale
// with the fraction dropped: 1, 0.75, 0.5625 and 0.42 give 2, 1, 1 and 0, while 0.5 and 0.375 give
// 1 and 0.
TEST_F(Effects, HitChainsOfTheBubbleSkinByJudgement) {
    new EOXLaunchBubble(3);
    new EOXLaunchNeonO();
    new EOXLaunchTone(0.6f);
    const struct {
        const char* name;
        float scale;
        std::vector<int> bubbles;
        int rings, tones;
    } cases[] = {{"good", 0.5f, {1, 0, 0, 0}, 0, 0}, {"great or perfect", 1.0f, {2, 1, 1, 0}, 1, 1}};
    for (const auto& c : cases) {
        EOXLauncher::gLaunch(2, DCvec(160, 300, 0), c.scale);
        // The ring and tone actors are made even when their count is 0, so the list size is 1 in
        // both cases.
        ASSERT_EQ(living<EFFOXNeonO>().size(), 1u);
        EXPECT_EQ(living<EFFOXNeonO>()[0]->count(), c.rings) << c.name;
        ASSERT_EQ(living<EFFOXTone>().size(), 1u);
        EXPECT_EQ(living<EFFOXTone>()[0]->count(), c.tones) << c.name;
        const auto chain = bubbleChain(30);
        ASSERT_EQ(chain.size(), c.bubbles.size()) << c.name;
        float scale = c.scale;
        for (size_t i = 0; i < chain.size(); ++i) {
            EXPECT_FLOAT_EQ(chain[i].first, scale) << c.name << " burst " << i;
            EXPECT_EQ(chain[i].second, c.bubbles[i]) << c.name << " burst " << i;
            scale *= 0.75f;
        }
        // Clears what is left of this case, as the next one expects exactly one ring and one tone.
        framesUntilGone();
    }
}

TEST_F(Effects, HeldTraceSparksAndParticlesDrawFromTheBackgroundStream) {
    new EOXLaunchSpark();
    EOXLauncher::gLaunch(3, DCvec(100, 200, 0), EOXLauncher::sCo * 0.5f);
    ASSERT_EQ(living<EFFOXSpark>().size(), 1u);
    EXPECT_EQ(living<EFFOXSpark>()[0]->count(), 16);
    framesUntilGone();

    // The same seed gives the same pieces; the stream moves on with every draw.
    dcRandSetSeed(5);
    EFFOXTone* a = new EFFOXTone(DCvec(0, 0, 0), 1.0f);
    const uint32_t after = dcRandomSeed;
    dcRandSetSeed(5);
    EFFOXTone* b = new EFFOXTone(DCvec(0, 0, 0), 1.0f);
    EXPECT_EQ(dcRandomSeed, after);
    EXPECT_NE(after, 5u);
    EXPECT_EQ(a->particle(0).position.x, b->particle(0).position.x);
    EXPECT_EQ(a->particle(0).size, b->particle(0).size);
    EXPECT_GE(a->particle(0).size, 48);
    EXPECT_LE(a->particle(0).size, 112);
    EXPECT_EQ(uint32_t(a->particle(2).color), 0x80FFFFFFu);
}

// A kind owns five neighbouring entries, so the index is kind * 5 + slot: the red miss is kind 1
// at 5, the simple one kind 2 at 10. The second miss still gets 1, although others were made in
// between.
TEST_F(Effects, LaunchersFillTheFiveSlotsOfTheirKindInOrder) {
    EOXLaunchMiss* first = new EOXLaunchMiss();
    EOXLaunchRedMiss* red = new EOXLaunchRedMiss();
    EOXLaunchSimple* simple = new EOXLaunchSimple();
    EOXLaunchMiss* second = new EOXLaunchMiss();
    EXPECT_EQ(EOXLauncher::sThis[0], first);
    EXPECT_EQ(EOXLauncher::sThis[1], second);
    EXPECT_EQ(EOXLauncher::sThis[5], red);
    EXPECT_EQ(EOXLauncher::sThis[10], simple);
    // Deleting a launcher empties its entry without moving the others, and the next one of that
    // kind takes the lowest free slot.
    delete first;
    EXPECT_EQ(EOXLauncher::sThis[0], nullptr);
    EXPECT_EQ((new EOXLaunchMiss())->eoxSlot(), 0);
    EOXLauncher::sCo = 0.5f;
    // TearDown calls gDispose once more, so it must also work when the slots are already empty.
    EOXLauncher::gDispose();
    EXPECT_EQ(EOXLauncher::sCo, 1.0f);
    for (EOXLauncher* slot : EOXLauncher::sThis) EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(uint32_t(gEFFJustOColors(3)), 0x40FFFFE0u);
    EXPECT_EQ(uint32_t(gEFFJustXColor()), 0xFF0000F0u);
}

// Picture 12 sets the margins: 0.2 of its width at the sides and 0.25 of its height at top and
// bottom. A picture 100 wide thus keeps the centre 20 units from the edge. The two far points
// cover all four edges, and a point inside stays as given.
TEST_F(Effects, MissAtTheScreenEdgeIsClampedInsideTheVisibleField) {
    loadTable();
    for (const auto& frame : {std::pair<float, float>{320, 480}, {1024, 768}}) {
        // The visible field follows from the frame size, so both calls must come before the
        // effects are made. SetUp puts 320 x 480 back for the next test.
        ddViewSetFrameSize(frame.first, frame.second);
        RuraZizoredor::ddSetDesignResolutionSize();
        const engine::Size size = ddTex(12)->designSize();
        EFFOXMiss* low = new EFFOXMiss(DCvec(-500, 900, 0));
        EFFOXMiss* high = new EFFOXMiss(DCvec(900, -500, 0), DDColor(0xFFAAAAFFu));
        EXPECT_FLOAT_EQ(low->shownAt().x, gScrTopX + 0.2f * size.width);
        EXPECT_FLOAT_EQ(low->shownAt().y, gScrTopY + gScrH - 0.25f * size.height);
        EXPECT_FLOAT_EQ(high->shownAt().x, gScrTopX + gScrW - 0.2f * size.width);
        EXPECT_FLOAT_EQ(high->shownAt().y, gScrTopY + 0.25f * size.height);
        EFFOXMiss* middle = new EFFOXMiss(DCvec(150, 200, 0));
        EXPECT_FLOAT_EQ(middle->shownAt().x, 150);
        framesUntilGone();
    }
}

TEST_F(Effects, ABurstDrawsAdditiveLightAroundItsCentre) {
    loadTable();
    new EOXLaunchBubble(3);
    new EOXLaunchNeonO();
    new EOXLaunchTone(0.6f);
    new EOXLaunchSpark();
    EOXLauncher::gLaunch(2, DCvec(160, 240, 0), 1.0f);
    EOXLauncher::gLaunch(3, DCvec(160, 240, 0), 0.5f);
    // Three steps in, all the launched effects are still alive; the shortest of them last 16
    // frames.
    for (int i = 0; i < 3; ++i) DSAction::daActionProcess(7);
    const engine::Image frame = drawFrame();
    // Counts bluish pixels in a 200 x 200 square around the burst; 2000 is a twentieth of it. The
    // corner at (5, 5) must stay dark, so the light can't come from a frame filled as a whole.
    int lit = 0;
    for (int y = 140; y < 340; ++y)
        for (int x = 60; x < 260; ++x) lit += gamegl::at(frame, x, y).b > 60;
    EXPECT_GT(lit, 2000);
    EXPECT_LT(gamegl::at(frame, 5, 5).b, 10);
    // The card set-up restored normal blending after the additive cards.
    EXPECT_EQ(glIsEnabled(GL_BLEND), GL_TRUE);
}

// A kind has five slots, so the sixth miss launcher is the one that fails. By the count rule of
// the chain test, the bubble at 1.5 would need 3 particles and the ring at 2.0 would need 2, one
// more than either has at scale 1.
TEST(EffectsDeathTest, OverfullKindsAndParticleCountsAreFatal) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            for (int i = 0; i < 6; ++i) new EOXLaunchMiss();
        },
        "");
    EXPECT_DEATH(
        {
            DSVision vision;
            new EFFOXBubble(DCvec(), 1.5f, 0);
        },
        "");
    EXPECT_DEATH(
        {
            DSVision vision;
            new EFFOXNeonO(DCvec(), 2.0f);
        },
        "");
    // Index 3 is still valid, so 4 is the first one past the end.
    EXPECT_DEATH(gEFFJustOColors(4), "");
}

}  // namespace
