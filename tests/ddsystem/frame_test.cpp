/*
 * Checks the per-frame passes over actors and drawables, and the colour easing beside them.
 * Scripted objects enter the list of their category or card as they are constructed, and a pass
 * then calls them back. Each callback and destructor appends to one shared journal, so comparing
 * the journal with an expected list checks call order and moment of deletion together. The lists
 * and the journal outlive a single test, so the fixtures reset them. Objects come from bare new
 * and belong to the lists, which delete them by result or on dispose.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Classes/DDSystem/ddColor.h"
#include "Classes/DDSystem/ddPlayLinks.h"
#include "Classes/DDSystem/dsAction.h"
#include "Classes/DDSystem/dvVision.h"
#include "engine/core/Log.h"

namespace {

// Records every call in one shared journal; the behaviour of each call is scripted.
std::vector<std::string> gJournal;

struct ScriptedActor : DSAction {
    // The default result of 1 keeps the actor listed after its action; any other value tried below
    // gets it deleted in the same pass.
    ScriptedActor(DA_ACTOR category, std::string name, int result = 1)
        : DSAction(category), mName(std::move(name)), mResult(result) {}
    ~ScriptedActor() override { gJournal.push_back("~" + mName); }
    int daAction() override {
        gJournal.push_back(mName);
        // The hook runs after the name is journalled and before the result is returned, so
        // whatever it deletes shows up between the actor's own entry and its own "~" entry.
        if (mOnAction) mOnAction();
        return mResult;
    }
    std::string mName;
    int mResult;
    std::function<void()> mOnAction;
};

class ActorFrame : public testing::Test {
  protected:
    void SetUp() override {
        DSAction::daActionInitial();
        gJournal.clear();
    }
    void TearDown() override {
        // Disposing writes to the log, so the capture must exist before the call and last until it
        // returns.
        engine::LogCapture quiet;
        DSAction::daActionDispose();
    }
    static int count(DA_ACTOR category) {
        int n = 0;
        // Follows the live list from its head until daNext gives null, so an empty category counts
        // 0.
        for (DSAction* a = DSAction::daFirst(category); a; a = a->daNext()) ++n;
        return n;
    }
};

TEST_F(ActorFrame, OnlyResultOneKeepsTheActor) {
    struct Case {
        int result;
        bool kept;
    };
    for (Case c : {Case{1, true}, Case{0, false}, Case{2, false}, Case{-1, false}}) {
        SCOPED_TRACE(c.result);
        new ScriptedActor(4, "a", c.result);
        DSAction::daActionProcess(4);
        EXPECT_EQ(count(4), c.kept ? 1 : 0);
        // The second pass tells kept from deleted: result 1 journals "a" again, while result 2 has
        // already given "a", "~a" and adds nothing.
        DSAction::daActionProcess(4);
        EXPECT_EQ(gJournal,
                  (c.kept ? std::vector<std::string>{"a", "a"} : std::vector<std::string>{"a", "~a"}));
        gJournal.clear();
        engine::LogCapture quiet;
        // Removes the actor that result 1 left behind, so the next case starts with category 4
        // empty; the clear after it drops the "~a" this causes.
        DSAction::daActionDispose();
        gJournal.clear();
    }
}

// While a runs, its neighbour b is deleted, yet the pass must go on to c. A next pointer taken
// before a's action and not updated would point at freed memory.
TEST_F(ActorFrame, DeletingTheNextActorDuringThePassSkipsIt) {
    auto* a = new ScriptedActor(2, "a");
    auto* b = new ScriptedActor(2, "b");
    new ScriptedActor(2, "c");
    a->mOnAction = [b] { delete b; };
    DSAction::daActionProcess(2);
    EXPECT_EQ(gJournal, (std::vector<std::string>{"a", "~b", "c"}));
    EXPECT_EQ(count(2), 2);
}

TEST_F(ActorFrame, DeletingAnEarlierActorAndItselfByResult) {
    auto* a = new ScriptedActor(3, "a");
    auto* b = new ScriptedActor(3, "b", 0);
    new ScriptedActor(3, "c");
    // b deletes a in mid-action and then returns 0, so "~a" comes before "~b" and the pass still
    // has to find c after both neighbouring nodes have gone.
    b->mOnAction = [a] { delete a; };
    DSAction::daActionProcess(3);
    EXPECT_EQ(gJournal, (std::vector<std::string>{"a", "b", "~a", "~b", "c"}));
    ASSERT_EQ(count(3), 1);
    EXPECT_EQ(static_cast<ScriptedActor*>(DSAction::daFirst(3))->mName, "c");
}

TEST_F(ActorFrame, ActorsCreatedDuringThePassRunInItUnlessMadeByTheLast) {
    auto* a = new ScriptedActor(4, "a");
    new ScriptedActor(4, "b");
    a->mOnAction = [a] {
        // Makes the hook fire once. Assigning null also destroys the lambda being run, so nothing
        // after this line may read its capture; the same goes for the other hooks that clear
        // themselves.
        a->mOnAction = nullptr;
        auto* late = new ScriptedActor(4, "fromA");
        // The newcomer is last when it runs, so what it creates waits for the next pass.
        late->mOnAction = [late] {
            late->mOnAction = nullptr;
            new ScriptedActor(4, "fromLast");
        };
    };
    DSAction::daActionProcess(4);
    // fromA joins the end of the list while a runs, so the pass meets it after b; fromLast is made
    // when no actor is left to visit.
    EXPECT_EQ(gJournal, (std::vector<std::string>{"a", "b", "fromA"}));
    gJournal.clear();
    DSAction::daActionProcess(4);
    EXPECT_EQ(gJournal, (std::vector<std::string>{"a", "b", "fromA", "fromLast"}));
}

TEST_F(ActorFrame, EmptyCategoriesAreSkippedAndOthersUntouched) {
    new ScriptedActor(4, "four");
    DSAction::daActionProcess(1);
    DSAction::daActionProcess(5);
    EXPECT_TRUE(gJournal.empty());
}

TEST_F(ActorFrame, DisposeDeletesAllCategoriesInOrderEvenWhenDestructorsDeleteOthers) {
    struct Chained : ScriptedActor {
        using ScriptedActor::ScriptedActor;
        // This body runs before the base destructor journals, so the victim's "~seven-b" precedes
        // "~seven". Dispose must cope with the following actor vanishing while it deletes the
        // current one.
        ~Chained() override { delete mVictim; }
        DSAction* mVictim = nullptr;
    };
    auto* first = new Chained(7, "seven");
    auto* second = new ScriptedActor(7, "seven-b");
    first->mVictim = second;
    // Created after the category 7 pair but deleted before it: dispose goes by category number,
    // not by age.
    new ScriptedActor(0, "zero");
    new ScriptedActor(9, "nine");
    engine::LogCapture log;
    DSAction::daActionDispose();
    EXPECT_EQ(gJournal, (std::vector<std::string>{"~zero", "~seven-b", "~seven", "~nine"}));
    EXPECT_TRUE(log.contains("DSAction::daActionDispose"));
    EXPECT_TRUE(log.contains("\tDA_ACTOR = 9"));
    for (int c = 0; c < DA_ACTOR_MAX; ++c) EXPECT_EQ(count(c), 0);
}

TEST(ActorFrameDeathTest, CategoryOutsideTheTableIsFatal) {
    // The death check runs its statement in a child process, so the actor lists of the test
    // process are untouched.
    EXPECT_DEATH(DSAction::daActionProcess(10), "DA_ACTOR 10");
}

// Drawables.
struct ScriptedDraw : DVDraw {
    ScriptedDraw(DV_CARD card, std::string name, int result = 1)
        : DVDraw(card), mName(std::move(name)), mResult(result) {}
    ~ScriptedDraw() override { gJournal.push_back("~" + mName); }
    // Intro and outro are journalled with the drawable's name, which shows which drawable of a
    // card was asked to set it up and close it.
    void dvdIntro() override { gJournal.push_back("intro " + mName); }
    int dvdDraw() override {
        gJournal.push_back(mName);
        if (mOnDraw) mOnDraw();
        return mResult;
    }
    void dvdOutro() override { gJournal.push_back("outro " + mName); }
    std::string mName;
    int mResult;
    std::function<void()> mOnDraw;
};

class DrawFrame : public testing::Test {
  protected:
    void SetUp() override {
        gJournal.clear();
        mVision.dvVisionInitial();
    }
    // Deletes what a test left on the cards while the vision still exists; the member itself is
    // destroyed only afterwards.
    void TearDown() override { mVision.dvVisionDispose(); }
    DSVision mVision;
};

TEST_F(DrawFrame, NewestFirstAndOnlyTheHeadSetsUpTheCard) {
    new ScriptedDraw(28, "A");
    new ScriptedDraw(28, "B");
    new ScriptedDraw(13, "bg");
    mVision.dvVisionProcess();
    // Card 13 precedes 28 although its drawable was made last. Within card 28 the newest, B, is
    // the head, so A is drawn without an intro or outro of its own.
    EXPECT_EQ(gJournal,
              (std::vector<std::string>{"intro bg", "bg", "outro bg", "intro B", "B", "A", "outro B"}));
}

TEST_F(DrawFrame, RetiredDrawableIsDeletedAfterItsCardsOutro) {
    new ScriptedDraw(30, "old");
    new ScriptedDraw(30, "ending", 0);
    new ScriptedDraw(31, "next card");
    mVision.dvVisionProcess();
    // A result of 0 does not delete at once: the head is still needed for the outro after "old"
    // has drawn. The deletion then comes before the next card's intro.
    EXPECT_EQ(gJournal, (std::vector<std::string>{"intro ending", "ending", "old", "outro ending", "~ending",
                                                  "intro next card", "next card", "outro next card"}));
    gJournal.clear();
    mVision.dvVisionProcess();
    EXPECT_EQ(gJournal, (std::vector<std::string>{"intro old", "old", "outro old", "intro next card",
                                                  "next card", "outro next card"}));
}

TEST_F(DrawFrame, DrawableCreatedWhileItsCardDrawsWaitsForTheNextFrame) {
    auto* a = new ScriptedDraw(40, "a");
    a->mOnDraw = [a] {
        a->mOnDraw = nullptr;
        new ScriptedDraw(40, "late");
    };
    mVision.dvVisionProcess();
    EXPECT_EQ(gJournal, (std::vector<std::string>{"intro a", "a", "outro a"}));
    gJournal.clear();
    mVision.dvVisionProcess();
    // The newcomer went in front of a, so in the second frame it is the head and takes over intro
    // and outro.
    EXPECT_EQ(gJournal, (std::vector<std::string>{"intro late", "late", "a", "outro late"}));
}

TEST_F(DrawFrame, ActorAndDrawableDiesFromEitherListAndLeavesBoth) {
    struct Both : DSAction, DVDraw {
        Both() : DSAction(7), DVDraw(52) {}
        int daAction() override { return mAlive; }
        int dvdDraw() override { return 1; }
        int mAlive = 1;
    };
    // This fixture prepares only the vision, so the actor lists must be set up here before an
    // actor is made.
    DSAction::daActionInitial();
    auto* both = new Both();
    both->mAlive = 0;
    // The pass deletes the object through its actor side; destroying it runs both base
    // destructors, which takes it off card 52 as well.
    DSAction::daActionProcess(7);
    EXPECT_EQ(DSAction::daFirst(7), nullptr);
    EXPECT_EQ(mVision.dvFirst(52), nullptr);
}

TEST_F(DrawFrame, DisposeEmptiesEveryCard) {
    new ScriptedDraw(0, "first");
    new ScriptedDraw(71, "last");
    mVision.dvVisionDispose();
    EXPECT_EQ(gJournal, (std::vector<std::string>{"~first", "~last"}));
    EXPECT_EQ(mVision.dvFirst(71), nullptr);
}

TEST_F(DrawFrame, SetupDrawablesAreMadeFirstAndDrawnLastInTheirCards) {
    ddPlayLinks().cardSetup = [] { new ScriptedDraw(18, "2D blended set-up"); };
    // SetUp has already initialised the vision with the default hook; this second call runs the
    // new one, so its drawable is on the card before the sprite.
    mVision.dvVisionInitial();
    // The links are global, so the default is taken from a fresh DDPlayLinks and put back for
    // later tests.
    ddPlayLinks().cardSetup = DDPlayLinks().cardSetup;
    new ScriptedDraw(18, "sprite");
    mVision.dvVisionProcess();
    EXPECT_EQ(gJournal,
              (std::vector<std::string>{"intro sprite", "sprite", "2D blended set-up", "outro sprite"}));
}

TEST(DrawFrameDeathTest, SecondVisionAndForeignDestructionAreFatal) {
    DSVision vision;
    EXPECT_DEATH(DSVision second, "duplicate");
    // Clearing dvmThis lets a second vision be built without the duplicate check firing. Pointing
    // it back at the first makes the second one's destructor find a stranger registered. This
    // happens in the child process, so the real pointer stays intact.
    EXPECT_DEATH(
        {
            DSVision::dvmThis = nullptr;
            DSVision other;
            DSVision::dvmThis = &vision;
            other.~DSVision();
        },
        "disappear");
}

TEST(DrawFrameDeathTest, MoreThan512RetiredInOneCardIsFatal) {
    DSVision vision;
    // 513 is the first count over the limit of 512; result 0 makes every drawable retire in the
    // same frame.
    EXPECT_DEATH(
        {
            for (int i = 0; i < 513; ++i) new ScriptedDraw(30, "x", 0);
            vision.dvVisionProcess();
        },
        "card 30 retires over 512");
}

// Colours.
TEST(DDColorTest, ChannelsSitRedHighAlphaLow) {
    DDColor c(0x11, 0x22, 0x33, 0x44);
    // Red takes the top byte and alpha the lowest: 0x11 << 24 | 0x22 << 16 | 0x33 << 8 | 0x44.
    EXPECT_EQ(c.mValue, 0x11223344u);
    EXPECT_EQ(c.r(), 0x11);
    EXPECT_EQ(c.a(), 0x44);
}

TEST(DDColorTest, CorrectHalvesTheDistanceAndReachesTheTargetIn8Steps) {
    DDColor c(255, 0, 255, 10);
    const DDColor target(0, 255, 0, 10);
    std::vector<int> reds;
    for (int i = 0; i < 8; ++i) {
        c = DDColor::correct(c, target, 0.5f);
        reds.push_back(c.r());
    }
    // Falling values drop the fraction: 255 halves to 127.5 and gives 127, and the last 1 becomes
    // 0.
    EXPECT_EQ(reds, (std::vector<int>{127, 63, 31, 15, 7, 3, 1, 0}));
    // Also covers green, which rises from 0 to 255. Rounding its value down at each step would end
    // at 254 after 127, 191, 223, 239, 247, 251 and 253.
    EXPECT_EQ(c.mValue, target.mValue);
}

TEST(DVFBColorTest, EasesTheFrameBufferColourTowardsTheTarget) {
    DSAction::daActionInitial();
    dvFrameBufferSetColor(0xFF0000FF);
    auto* fb = new DVFBColor();
    // The new object starts from the frame buffer colour set just before, so that call has to come
    // first.
    EXPECT_EQ(fb->mCurrent.mValue, 0xFF0000FFu);
    fb->mTarget = DDColor(0x000000FF);
    DSAction::daActionProcess(0);
    // One pass of category 0 takes red from 0xFF to 0x7F; the seven passes below complete the
    // eight steps needed to reach 0.
    EXPECT_EQ(dvFrameBufferColor(), 0x7F0000FFu);
    for (int i = 0; i < 7; ++i) DSAction::daActionProcess(0);
    EXPECT_EQ(dvFrameBufferColor(), 0x000000FFu);
    engine::LogCapture quiet;
    DSAction::daActionDispose();
    EXPECT_EQ(DVFBColor::sThis, nullptr);
}

}  // namespace
