/*
 * Checks the small helpers for time, random numbers, strings and device queries. The clock tests
 * install a ManualClock for their scope, so time moves only through advance(). The random tests
 * work out the expected values from the recurrence itself, seed * 197 + 1 in 32 bits.
 */
#include <gtest/gtest.h>

#include "Classes/DDSystem/ddRandom.h"
#include "Classes/DDSystem/ddTimer.h"
#include "Classes/DDSystem/ddUtility.h"
#include "engine/core/Clock.h"

namespace {

TEST(Clocks, GetSecHasMillisecondResolutionOnTheEngineClock) {
    engine::ManualClock clock(0.0, 1000.0);
    engine::ScopedClock scope(clock);
    clock.advance(0.0123456);
    EXPECT_DOUBLE_EQ(getSec(), 1000.012);
}

TEST(Clocks, ProgramBaseIsSetOnceAndStageClockCanStartAtAnyReading) {
    // The program base is process-wide and may already be set (by the system clock) by an earlier
    // test, so virtual time starts at the real wall-clock time here.
    engine::ManualClock clock(0.0, engine::SystemClock().epochSeconds());
    engine::ScopedClock scope(clock);
    ddTimerInitial();
    const float before = ddTimerPassage();
    clock.advance(2.0);
    // A second call must leave the base alone; moving it here would lose the 2 seconds. Only the
    // difference is checked, since the absolute reading depends on earlier tests.
    ddTimerInitial();
    EXPECT_NEAR(ddTimerPassage() - before, 2.0f, 2e-3);

    ddStageTimerInitial();
    clock.advance(0.5);
    EXPECT_NEAR(ddStageTimerPassage(), 0.5f, 1e-3);
    ddStageTimerInitial(-1.5f);
    EXPECT_NEAR(ddStageTimerPassage(), -1.5f, 1e-3);
    clock.advance(0.25);
    EXPECT_NEAR(ddStageTimerPassage(), -1.25f, 1e-3);
}

TEST(RandomStreams, StepWithWrapAroundAndGameStreamSwapsHalves) {
    dcRandSetSeed(-1);
    EXPECT_EQ(dcRandStep(), 0xFFFFFFFFu * 197u + 1u);
    gGameRandSetSeed(1);
    // 1 * 197 + 1 = 198 is 0xC6, and swapping the halves gives 0x00C60000.
    const uint32_t seed = 198;
    EXPECT_EQ(gGameRandU(), (seed << 16) | (seed >> 16));
    gGameRandSetSeed(0x12345678);
    const uint32_t first = gGameRandU();
    gGameRandSetSeed(0x12345678);
    EXPECT_EQ(gGameRandU(), first);
    const uint32_t stepped = 0x12345678u * 197u + 1u;
    EXPECT_EQ(first, (stepped << 16) | (stepped >> 16));
}

TEST(Strings, SplitKeepsEmptyPieces) {
    using V = std::vector<std::string>;
    struct Case {
        std::string text;
        V pieces;
    };
    // A text with n separators gives n + 1 pieces, so empty text gives one empty piece.
    for (const Case& c : {Case{"", V{""}}, Case{"a,", V{"a", ""}}, Case{"a,,b", V{"a", "", "b"}},
                          Case{",", V{"", ""}}, Case{"abc", V{"abc"}}}) {
        EXPECT_EQ(split(c.text, ','), c.pieces) << c.text;
    }
}

TEST(Strings, DeleteSpaceRemovesAsciiTabAndFullWidthSpaces) {
    // The literal is cut in two because a hex escape takes every hex digit that follows, so \x80
    // would swallow the 2.
    std::string s = "1, \xE3\x80\x80" "2\t3";
    deleteSpace(s);
    EXPECT_EQ(s, "1,23");
    // Other three-byte characters that share the lead byte survive.
    std::string kana = "\xE3\x81\x82 x";
    deleteSpace(kana);
    EXPECT_EQ(kana, "\xE3\x81\x82x");
}

TEST(Strings, ReplaceResumesAfterTheInsertedText) {
    EXPECT_EQ(ddStringReplaceAbyB("a+b+c", "+", "%2B"), "a%2Bb%2Bc");
    // Searching the inserted text again would find another "a" each time and never end.
    EXPECT_EQ(ddStringReplaceAbyB("aa", "a", "aa"), "aaaa");
    EXPECT_EQ(ddStringReplaceAbyB("xyz", "q", "r"), "xyz");
}

TEST(Device, FixedAnswers) {
    EXPECT_FALSE(ddIsHardwareOld());
    EXPECT_TRUE(ddIsLocalizeJapan());
    EXPECT_EQ(ddGetLocal(), "ja");
    EXPECT_TRUE(ddIsBinaryJapan());
    EXPECT_FALSE(ddIsPad());
    EXPECT_FALSE(ddIsPhone5());
    ddMemoryCollect(8);
}

}  // namespace
