// Recording a chart by touching along with the video, and the editor model's operations, on the
// real recording stage with the simulated video page.
#include <algorithm>
#include <cmath>
#include <utility>

#include "Classes/Game/Menu/menuView.h"
#include "Classes/GameBM/Edit/EditUI.h"
#include "Classes/GameBM/Edit/GameBmEdit.h"
#include "Classes/GameBM/Note/bmNoteCatcher.h"
#include "Classes/GameBM/PopUpTutorial.h"
#include "Classes/data/EditData.h"
#include "engine/backends/headless/RecordingAudio.h"
#include "stages/StageFixture.h"

namespace {
const char* const kRefusedSound = "playEffect game/se/SE_Select.wav";

int refusedSounds(engine::headless::HeadlessHost& host) {
    const auto& calls = host.getAudio().calls();
    return int(std::count_if(calls.begin(), calls.end(),
                             [](const std::string& c) { return c.rfind(kRefusedSound, 0) == 0; }));
}

// The editor's rows before the terminating row.
std::vector<NoteData> rows() {
    GameBmEdit* edit = GameBmEdit::current();
    if (!edit) return {};
    return std::vector<NoteData>(edit->mNotes, edit->mNotes + edit->mLength - 1);
}
}  // namespace

class RecordStage : public StageFixture {
  protected:
    // A recording of a new chart on a video of `seconds`, run until the play time reaches `from`.
    void record(double seconds = 40, float from = 1.0f, const std::string& chart = "") {
        start(DS_STAGE_RECORD, chart, seconds);
        ASSERT_TRUE(runUntil([from] { return playing() && playTime() >= from; }, 60 * 20));
        ASSERT_NE(GameBmEdit::current(), nullptr);
    }
    // One touch: down, moved by (dx, dy) over `moveFrames`, released after `holdFrames`.
    void touch(float x, float y, float dx, float dy, int moveFrames, int holdFrames, int finger = 0) {
        fieldTouch(InputEvent::Kind::TOUCH_DOWN, x, y, finger);
        frame();
        for (int i = 1; i <= holdFrames; ++i) {
            const float share = moveFrames > 0 ? std::min(1.0f, float(i) / float(moveFrames)) : 1.0f;
            fieldTouch(InputEvent::Kind::TOUCH_MOVE, x + dx * share, y + dy * share, finger);
            frame();
        }
        fieldTouch(InputEvent::Kind::TOUCH_UP, x + dx, y + dy, finger);
        frame(2);
    }
};

TEST_F(RecordStage, TapsLandOnTheLaneCentres) {
    record();
    struct Case {
        float x;
        int position;
    };
    const Case cases[] = {{10, 76}, {60, 76}, {109.6f, 230}, {120, 230}, {160, 384}, {210.4f, 537}, {300, 691}};
    for (const Case& c : cases) {
        touch(c.x, 240, 0, 0, 0, 2);
        frame(10);
    }
    const std::vector<NoteData> got = rows();
    ASSERT_EQ(got.size(), std::size(cases));
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].mType, NOTE_TYPE_TAP) << "x " << cases[i].x;
        EXPECT_EQ(got[i].mP, cases[i].position) << "x " << cases[i].x << " i " << i;
        if (i > 0) {
            EXPECT_GT(got[i].mT, got[i - 1].mT);
        }
    }
}

TEST_F(RecordStage, AQuickSwipeIsAFlickInItsDirectionAndASlowOneATap) {
    record();
    struct Case {
        float dx, dy;
        int holdFrames;
        int type, direction;
    };
    // 40 units in 0.1 s is past the fourteenth of the screen width; released after 0.25 s it is a tap.
    const Case cases[] = {{40, 0, 6, NOTE_TYPE_FLICK, 1},  {-40, 0, 6, NOTE_TYPE_FLICK, 3},
                          {0, -40, 6, NOTE_TYPE_FLICK, 0}, {0, 40, 6, NOTE_TYPE_FLICK, 2},
                          {12, 0, 6, NOTE_TYPE_TAP, 0},    {40, 0, 15, NOTE_TYPE_TAP, 0}};
    for (const Case& c : cases) {
        touch(150, 240, c.dx, c.dy, 3, c.holdFrames);
        frame(20);
    }
    const std::vector<NoteData> got = rows();
    ASSERT_EQ(got.size(), std::size(cases));
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].mType, cases[i].type) << "case " << i;
        EXPECT_EQ(got[i].mParam, cases[i].direction) << "case " << i;
        EXPECT_EQ(got[i].mP, 384) << "case " << i;
    }
}

TEST_F(RecordStage, AHeldDragIsATraceOfAtMostTheArraysPointsEndedByItsLastRow) {
    record();
    struct Case {
        int holdFrames;
        float dx;
    };
    // One second across the field, the second time held on far longer than a trace may grow: the
    // path stops growing then, refused once with the select sound.
    const Case cases[] = {{60, 200}, {360, 200}};
    const int sounds = refusedSounds(*host);
    for (const Case& c : cases) {
        touch(60, 240, c.dx, 0, 60, c.holdFrames);
        frame(30);
    }
    EXPECT_EQ(refusedSounds(*host), sounds + 1);
    const std::vector<NoteData> got = rows();
    ASSERT_EQ(got.size(), std::size(cases));
    for (size_t i = 0; i < got.size(); ++i) {
        ASSERT_EQ(got[i].mType, NOTE_TYPE_TRACE_REF);
        const NoteData* points = got[i].traceRef();
        int count = 0;
        while (count < kVazadeTracePointMax && points[count].mParam == 0) ++count;
        ASSERT_LT(count, kVazadeTracePointMax) << "a trace ends with a marked row";
        ++count;
        EXPECT_GE(count, 3);
        EXPECT_EQ(points[0].mT, got[i].mT);
        EXPECT_EQ(points[0].mP, 76);
        EXPECT_EQ(points[count - 1].mP, 691) << "the path ends where the finger was lifted";
        for (int k = 1; k < count; ++k) {
            EXPECT_EQ(points[k].mType, NOTE_TYPE_TRACE);
            EXPECT_GE(points[k].mT, points[k - 1].mT);
        }
    }
}

TEST_F(RecordStage, TouchesTooEarlyTooDenseOrOnTheControlsRecordNothing) {
    start(DS_STAGE_RECORD, "", 40);
    ASSERT_TRUE(runUntil([] { return playing() && playTime() >= 0.05f; }, 60 * 20));
    const int before = refusedSounds(*host);
    touch(160, 240, 0, 0, 0, 1);
    EXPECT_TRUE(rows().empty()) << "before 0.5 s";
    EXPECT_EQ(refusedSounds(*host), before + 1);
    ASSERT_TRUE(runUntil([] { return playTime() >= 1.0f; }, 120));
    // The top and bottom tenths are the editor's: no note, no refusal.
    touch(160, gScrTopY + 20, 0, 0, 0, 1);
    touch(160, gScrTopY + gScrH - 20, 0, 0, 0, 1);
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(refusedSounds(*host), before + 1);
    // 48 notes within three seconds, then the 49th is refused.
    for (int i = 0; i < 48; ++i) {
        fieldTouch(InputEvent::Kind::TOUCH_DOWN, 160, 240, i % 2);
        frame();
        fieldTouch(InputEvent::Kind::TOUCH_UP, 160, 240, i % 2);
        frame();
    }
    ASSERT_EQ(rows().size(), 48u);
    touch(160, 240, 0, 0, 0, 1);
    EXPECT_EQ(rows().size(), 48u);
    EXPECT_EQ(refusedSounds(*host), before + 2);
}

TEST_F(RecordStage, TheRecordingPausesTwoSecondsBeforeTheVideosEnd) {
    record(6, 3.5f);
    float last = 0;
    ASSERT_TRUE(runUntil(
        [&last] {
            if (!paused()) last = DDMusicPlayer::sMU->mTime;
            return paused();
        },
        60));
    EXPECT_GE(last, 3.95f) << "the clock's last time before the pause";
    EXPECT_LT(last, 4.0f);
    EXPECT_NE(MNView::sThis, nullptr) << "the editor's pause screen is open";
}

// The editor model on a chart: ten taps a second apart from 18 s, and a trace of five points.
class EditModel : public RecordStage {
  protected:
    static std::string chart(int lastTapMs) {
        std::string text;
        for (int i = 0; i < 9; ++i) text += "1 " + std::to_string(18000 + i * 1000) + " 384 0\n";
        text += "4 10000 76 0\n4 10100 230 0\n4 10200 384 0\n4 10300 537 0\n4 10400 691 1\n";
        // The rows in time order: the trace first.
        text = text.substr(text.find("4 10000")) + text.substr(0, text.find("4 10000"));
        return text + "1 " + std::to_string(lastTapMs) + " 76 0\n0 0 0 0\n";
    }
};

TEST_F(EditModel, TracesFoldIntoOneRowAndSavingExpandsThemAgain) {
    record(40, 1.0f, chart(27000));
    GameBmEdit* edit = GameBmEdit::current();
    ASSERT_EQ(edit->mLength, 12) << "a trace and ten taps, and the terminating row";
    EXPECT_EQ(edit->mNotes[0].mType, NOTE_TYPE_TRACE_REF);
    ASSERT_TRUE(edit->saveQualify());
    ASSERT_TRUE(edit->saveNotes());
    EXPECT_EQ(EditData::getVazade(), chart(27000)) << "saved as it was read";
    EXPECT_EQ(EditData::getVid(), "stage-test");
    EXPECT_EQ(EditData::getClearRank(), 0);
    EXPECT_EQ(edit->mLength, 12) << "editing goes on with the trace folded again";
}

TEST_F(EditModel, AChartTooShortOrWithTooFewRowsIsNotSaved) {
    record(40, 1.0f, chart(26999));
    GameBmEdit* edit = GameBmEdit::current();
    EXPECT_TRUE(edit->saveQualifyNote(edit->mLength));
    EXPECT_FALSE(edit->saveQualifyTime(edit->mLength)) << "ends at 26.999 s";
    EXPECT_FALSE(edit->saveQualify());
    // Rows removed down to ten (the terminating row included): saveNotes refuses.
    while (edit->mLength > 10) edit->removeNote(edit->mLength - 2);
    EditData::setVazade("kept");
    EXPECT_FALSE(edit->saveNotes());
    EXPECT_EQ(EditData::getVazade(), "kept");
}

TEST_F(EditModel, InsertRemoveAndChangeKeepTheTimeOrderAndTheIndices) {
    record(40, 1.0f, chart(27000));
    GameBmEdit* edit = GameBmEdit::current();
    struct Insert {
        int t, expectIndex, expectT;
    };
    // Clamped to 0.5 s at the start and to the video's end less 2 s; equal times go after.
    const Insert inserts[] = {{200, 0, 500}, {18000, 3, 18000}, {39500, 13, 38000}, {10000, 2, 10000}};
    for (const Insert& c : inserts) {
        const int index = edit->appendNote(NoteData{NOTE_TYPE_TAP, c.t, 230, 0});
        EXPECT_EQ(index, c.expectIndex) << "at " << c.t;
        EXPECT_EQ(edit->mNotes[index].mT, c.expectT) << "at " << c.t;
    }
    for (int i = 1; i < edit->mLength - 1; ++i) EXPECT_LE(edit->mNotes[i - 1].mT, edit->mNotes[i].mT);
    EXPECT_EQ(edit->mNotes[edit->mLength - 1].mType, NOTE_TYPE_TERMINATE);
    // Catchers follow their rows: the row at 0.5 s goes, the one at 2 s takes its index.
    const int second = edit->appendNote(NoteData{NOTE_TYPE_TAP, 2000, 230, 0});
    ASSERT_EQ(second, 1);
    BMNoteCatcher* follows = edit->catcherAt(1);
    ASSERT_NE(follows, nullptr);
    edit->removeNote(0);
    EXPECT_EQ(edit->catcherAt(0), follows);
    EXPECT_EQ(follows->mIndex, 0);
    EXPECT_EQ(edit->catcherAt(1), nullptr) << "the trace 8 s away has none";
    edit->removeNote(0);
    EXPECT_EQ(edit->mNotes[0].mType, NOTE_TYPE_TRACE_REF);
    // A change keeps the time; the flick shows its own picture.
    NoteData flick = edit->mNotes[2];
    flick.mType = NOTE_TYPE_FLICK;
    flick.mParam = 3;
    edit->changeNote(2, flick, true);
    EXPECT_EQ(edit->mNotes[2].mType, NOTE_TYPE_FLICK);
    // Removing the trace frees its points; the next row takes its index.
    const int next = edit->mNotes[1].mT;
    edit->removeNote(0);
    EXPECT_EQ(edit->mNotes[0].mT, next);
}

// What the editor screen never offers: each would break the order or the terminating row. (The
// abort's message goes to the crash report only, so the death is what is checked.)
TEST_F(EditModel, MovingARowInTimeOrOutOfOrderOrRemovingTheEndIsFatal) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    record(40, 1.0f, chart(27000));
    GameBmEdit* edit = GameBmEdit::current();
    NoteData later = edit->mNotes[1];
    later.mT += 1;
    EXPECT_DEATH(edit->changeNote(1, later, false), "");
    EXPECT_DEATH(edit->appendNote(1, NoteData{NOTE_TYPE_TAP, 30000, 384, 0}, nullptr), "");
    EXPECT_DEATH(edit->appendNote(edit->mLength, NoteData{NOTE_TYPE_TAP, 30000, 384, 0}, nullptr), "");
    EXPECT_DEATH(edit->removeNote(edit->mLength - 1), "");
}

TEST_F(EditModel, ABaseLineCommandBesideANoteSurvivesTheSave) {
    record(40, 1.0f, chart(27000));
    GameBmEdit* edit = GameBmEdit::current();
    // Commands hold 0 where notes hold a position: a note near the left edge lies within the
    // near-duplicate distance of a command 50 ms from it, before it or after it.
    const NoteData added[] = {{NOTE_TYPE_TAP, 20000, 40, 0},
                              {NOTE_TYPE_COMMAND, 20050, kVazadeCommandBaseLine, 3},
                              {NOTE_TYPE_COMMAND, 23000, kVazadeCommandBaseLine, 8},
                              {NOTE_TYPE_TAP, 23050, 10, 0}};
    for (const NoteData& row : added) ASSERT_GE(edit->appendNote(row), 0);
    ASSERT_TRUE(edit->saveNotes());
    const std::string text = EditData::getVazade();
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 20) << text;
    for (const char* line : {"1 20000 40 0\n30 20050 0 3\n", "30 23000 0 8\n1 23050 10 0\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "in\n" << text;
}

// The editor's screen: stopping, a note's pad, adding a tap, saving and cancelling.
class EditScreen : public EditModel {
  protected:
    // Beside the button's centre: a point exactly on a region's centre counts as outside.
    void stopButton() { fieldTap(21, gScrTopY + 21); }
    // The index of the row at a time.
    static int rowAt(int ms) {
        const GameBmEdit* edit = GameBmEdit::current();
        for (int i = 0; i < edit->mLength - 1; ++i) {
            if (edit->mNotes[i].mT == ms) return i;
        }
        return -1;
    }
    // The field point where row index is drawn now.
    engine::Vec2 rowPoint(int index) {
        const NoteData& row = GameBmEdit::current()->mNotes[index];
        return engine::Vec2(float(row.mP) * 0.328125f + 34, EditUI::sThis->calcNoteTtoScreenY(row.mT, playTime()));
    }
    void shot(const std::string& name) {
        const std::string path = ::testing::TempDir() + name;
        EXPECT_TRUE(host->saveScreenshot(path));
        std::printf("screenshot %s\n", path.c_str());
    }
};

TEST_F(EditScreen, ThePadChangesATouchedNoteAndEmptyFieldGetsATap) {
    record(40, 17.0f, chart(27000));
    frame(20);
    shot("qm_editor_recording.png");
    stopButton();
    ASSERT_TRUE(paused());
    ASSERT_NE(EditUI::sThis, nullptr);
    frame(30);
    GameBmEdit* edit = GameBmEdit::current();
    // The tap at 18 s sits above the line now.
    const int tap = 1;
    ASSERT_EQ(edit->mNotes[tap].mT, 18000);
    const engine::Vec2 at = rowPoint(tap);
    fieldTap(at.x + 3, at.y + 3);
    ASSERT_EQ(EditUI::sThis->mState, EditUI::kStatePad);
    frame(5);
    shot("qm_editor_pad.png");
    // The flick-right button turns the tap into a flick to the right at the same time.
    const engine::Vec2 right = EditUI::sThis->mButtons[5];
    fieldTap(right.x + 2, right.y + 2);
    EXPECT_EQ(edit->mNotes[tap].mType, NOTE_TYPE_FLICK);
    EXPECT_EQ(edit->mNotes[tap].mParam, 1);
    EXPECT_EQ(edit->mNotes[tap].mT, 18000);
    // A press outside the pad closes it; a tap on empty field adds a tap there.
    fieldTap(60, gScrTopY + 80);
    EXPECT_EQ(EditUI::sThis->mState, EditUI::kStateNone);
    const int before = edit->mLength;
    const int expectMs = EditUI::sThis->calcScreenPtoNoteTP(engine::Vec2(260, 200), playTime()).mT;
    fieldTap(260, 200);
    ASSERT_EQ(edit->mLength, before + 1);
    const int added = rowAt(expectMs);
    ASSERT_GE(added, 0);
    EXPECT_EQ(edit->mNotes[added].mType, NOTE_TYPE_TAP);
    EXPECT_EQ(edit->mNotes[added].mP, 691) << "snapped to the lane";
    // The delete button removes the touched note.
    const engine::Vec2 flick = rowPoint(rowAt(18000));
    fieldTap(flick.x + 3, flick.y + 3);
    ASSERT_EQ(EditUI::sThis->mState, EditUI::kStatePad);
    const engine::Vec2 del = EditUI::sThis->mButtons[EditUI::kBtnDelete];
    fieldTap(del.x + 2, del.y + 2);
    EXPECT_EQ(edit->mLength, before);
    EXPECT_EQ(rowAt(18000), -1);
    EXPECT_GE(rowAt(expectMs), 0);
}

TEST_F(EditScreen, SaveStoresTheChartAndEndsTheStageCancelEndsItWithoutSaving) {
    struct Case {
        float buttonX;
        bool saves;
    };
    for (const Case c : {Case{96, false}, Case{224, true}}) {
        EditData::setVazade("before");
        record(40, 2.0f, chart(27000));
        stopButton();
        frame(30);
        fieldTap(c.buttonX + 1, gScrH + gScrTopY - 24);
        ASSERT_TRUE(runUntil([this] { return ended(); }, 180)) << "button at " << c.buttonX;
        EXPECT_EQ(RuraZizoredorScene::lastHandOver().status, 5);
        EXPECT_EQ(EditData::getVazade() != "before", c.saves) << "button at " << c.buttonX;
        drop();
    }
}

TEST_F(EditScreen, DraggingMovesANoteInTimeAndLaneAndOffTheSideDeletesIt) {
    record(40, 17.0f, chart(27000));
    stopButton();
    frame(30);
    GameBmEdit* edit = GameBmEdit::current();
    const int rows = edit->mLength;
    // Held, then dragged 60 units down and to the rightmost lane: earlier and in lane 4.
    const engine::Vec2 at = rowPoint(rowAt(18000));
    const engine::Vec2 to(262, at.y + 60);
    const int expectMs = EditUI::sThis->calcScreenPtoNoteTP(engine::Vec2(to.x, to.y - 16), playTime()).mT;
    EXPECT_FALSE(EditUI::sThis->mHintDragged);
    touch(at.x + 3, at.y + 3, to.x - at.x - 3, to.y - at.y - 3, 20, 30);
    EXPECT_TRUE(EditUI::sThis->mHintDragged) << "the hint of a drag";
    EXPECT_EQ(rowAt(18000), -1);
    ASSERT_GE(rowAt(expectMs), 0) << "moved to " << expectMs;
    EXPECT_EQ(edit->mNotes[rowAt(expectMs)].mP, 691);
    EXPECT_EQ(edit->mLength, rows);
    for (int i = 1; i < edit->mLength - 1; ++i) EXPECT_LE(edit->mNotes[i - 1].mT, edit->mNotes[i].mT);
    // Dragged off the left edge and released: deleted.
    const engine::Vec2 moved = rowPoint(rowAt(expectMs));
    touch(moved.x + 3, moved.y + 3, 8 - moved.x - 3, 0, 20, 30);
    EXPECT_EQ(edit->mLength, rows - 1);
    EXPECT_EQ(rowAt(expectMs), -1);
}

TEST_F(EditScreen, ATraceMovesAsAWholeAndStopsAtTheOuterLanes) {
    record(40, 10.0f, chart(27000));
    stopButton();
    frame(30);
    GameBmEdit* edit = GameBmEdit::current();
    ASSERT_EQ(edit->mNotes[0].mType, NOTE_TYPE_TRACE_REF);
    const NoteData before = edit->mNotes[0];
    const engine::Vec2 at = rowPoint(0);
    // Up by 35 units and far to the right: the trace already reaches lane 4. The note follows the
    // point 16 units above the finger.
    const int expectMs =
        EditUI::sThis->calcScreenPtoNoteTP(engine::Vec2(at.x, at.y + 3 - 35 - 16), playTime()).mT;
    touch(at.x + 3, at.y + 3, 150, -35, 20, 30);
    const NoteData after = edit->mNotes[0];
    ASSERT_EQ(after.mType, NOTE_TYPE_TRACE_REF);
    const int dt = after.mT - before.mT;
    EXPECT_EQ(after.mT, expectMs);
    EXPECT_GT(dt, 0);
    const int positions[] = {76, 230, 384, 537, 691};
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(after.traceRef()[k].mP, positions[k]) << "point " << k;
        EXPECT_EQ(after.traceRef()[k].mT, 10000 + 100 * k + dt) << "point " << k;
    }
    EXPECT_EQ(after.traceRef()[4].mParam, 1);
}

TEST_F(EditScreen, TheBaseLinePadAddsACommandAndRefusesOneWithinFiveSeconds) {
    record(40, 17.0f, chart(27000));
    stopButton();
    frame(30);
    GameBmEdit* edit = GameBmEdit::current();
    const int rows = edit->mLength;
    fieldTap(150, 241);
    frame(12);
    ASSERT_TRUE(EditUI::sThis->mBarPadOpen);
    shot("qm_editor_line_pad.png");
    const engine::Vec2 centre = EditUI::sThis->mBarButtons[3];
    fieldTap(centre.x + 2, centre.y + 2);
    ASSERT_EQ(edit->mLength, rows + 1);
    int command = -1;
    for (int i = 0; i < edit->mLength - 1; ++i) {
        if (edit->mNotes[i].mType == NOTE_TYPE_COMMAND) command = i;
    }
    ASSERT_GE(command, 0);
    EXPECT_EQ(edit->mNotes[command].mParam, 3);
    EXPECT_NEAR(edit->mNotes[command].mT, int(playTime() * 1000), 50);
    // Closed by a press on the field; a second command so close is refused with the select sound.
    fieldTap(60, gScrTopY + 80);
    shot("qm_editor_line_command.png");
    const int sounds = refusedSounds(*host);
    fieldTap(150, 241);
    frame(12);
    EXPECT_FALSE(EditUI::sThis->mBarPadOpen);
    EXPECT_EQ(refusedSounds(*host), sounds + 1);
    EXPECT_EQ(edit->mLength, rows + 1);
}

// The timeline in the header and a drag on the empty field move through time; the chart stays as
// it is, the video follows and the notes near the new time are shown.
class EditSeek : public EditScreen {
  protected:
    // A finger held on the timeline at a share of it for `frames` frames.
    void holdTimeline(float share, int frames) {
        const float x = 48 + EditUI::sThis->timelineWidth() * share, y = gScrTopY + 19;
        fieldTouch(InputEvent::Kind::TOUCH_DOWN, x, y);
        frame(frames);
        fieldTouch(InputEvent::Kind::TOUCH_UP, x, y);
        frame();
    }
    // The rows that have a catcher, by time.
    static std::vector<int> shownTimes() {
        const GameBmEdit* edit = GameBmEdit::current();
        std::vector<int> times;
        for (int i = 0; i < edit->mLength - 1; ++i) {
            if (edit->catcherAt(i)) times.push_back(edit->mNotes[i].mT);
        }
        return times;
    }
    static std::vector<std::pair<int, int>> chartRows() {
        std::vector<std::pair<int, int>> out;
        for (const NoteData& row : rows()) out.emplace_back(row.mT, row.mP);
        return out;
    }
};

TEST_F(EditSeek, HoldingTheTimelinePausesAndSeeksTheVideoAndTheNotesFollow) {
    record(120, 2.0f, chart(27000));
    const auto before = chartRows();
    // Three frames on the timeline do nothing.
    const float was = playTime();
    holdTimeline(0.5f, 3);
    EXPECT_FALSE(paused());
    EXPECT_LT(playTime(), was + 0.2f);
    struct Case {
        float share, sec;
        std::vector<int> shown;
        const char *elapsed, *remaining;
    };
    // Forward, back, and to the end (kept two seconds short of it).
    const Case cases[] = {{0.2f, 24, {22000, 23000, 24000, 25000, 26000, 27000}, "00:24", "01:36"},
                          {0.085f, 10.2f, {10000}, "00:10", "01:50"},
                          {1.0f, 118, {}, "01:58", "00:02"}};
    for (const Case& c : cases) {
        holdTimeline(c.share, 5);
        ASSERT_TRUE(paused()) << c.share;
        EXPECT_NE(MNView::sThis, nullptr) << "the pause screen is open";
        EXPECT_NEAR(playTime(), c.sec, 0.1f) << c.share;
        ASSERT_TRUE(runUntil([&c] { return std::fabs(SimulatedYoutubePage::current()->position() - c.sec) < 0.1; }, 60))
            << "the video follows to " << c.sec << ", at " << SimulatedYoutubePage::current()->position();
        frame(2);
        EXPECT_EQ(shownTimes(), c.shown) << c.share;
        EXPECT_EQ(EditUI::sThis->elapsedText(), c.elapsed);
        EXPECT_EQ(EditUI::sThis->remainingText(), c.remaining);
        EXPECT_EQ(chartRows(), before) << "seeking leaves the chart as it was";
    }
}

TEST_F(EditSeek, DraggingTheEmptyFieldScrollsForwardAndBackAddingNothing) {
    record(120, 2.0f, chart(27000));
    stopButton();
    frame(5);
    const auto before = chartRows();
    // 100 units down over 20 frames: five units a frame, each 1.5 / 174.5 s of a unit.
    const float from = playTime();
    touch(60, 290, 0, 100, 20, 25);
    const float forward = playTime();
    EXPECT_NEAR(forward - from, 100 * 1.5f / GameBm::kSpeedBase, 0.1f);
    EXPECT_NEAR(SimulatedYoutubePage::current()->position(), forward, 0.1);
    touch(60, 390, 0, -100, 20, 25);
    EXPECT_NEAR(playTime(), from, 0.1f) << "and back up";
    EXPECT_EQ(chartRows(), before);
    EXPECT_TRUE(paused());
}

namespace {
// The hint pop-ups on show: bubbles and their lines of text.
int hintPops() {
    int n = 0;
    for (DVDraw* d = DSVision::dvmThis->dvFirst(DV_CARD_TEX_RECT); d; d = d->dvdNext()) {
        if (dynamic_cast<DVDTexRectPop*>(d)) ++n;
    }
    return n;
}
}  // namespace

TEST_F(EditSeek, EachHintShowsOnceForItsTimeAndTheSavingHintOnlyPastNinetySeconds) {
    struct Case {
        int lastTapMs;
        bool savable;
    };
    for (const Case c : {Case{27000, true}, Case{26999, false}}) {
        record(120, 2.0f, chart(c.lastTapMs));
        EXPECT_EQ(hintPops(), 0);
        // The first pause: the editing hint, a bubble and one line, gone after its 240 frames.
        stopButton();
        EXPECT_EQ(hintPops(), 2);
        frame(5);
        if (c.savable) shot("qm_editor_pause_hint.png");
        frame(245);
        EXPECT_EQ(hintPops(), 0);
        // The first resume: the recording hint in two lines.
        holdTimeline(84.0f / 120, 6);
        stopButton();
        ASSERT_FALSE(paused());
        EXPECT_EQ(hintPops(), 3);
        frame(5);
        if (c.savable) shot("qm_editor_resume_hint.png");
        frame(245);
        // The saving hint once the play time passes 90 s, for a chart that can be saved.
        ASSERT_TRUE(runUntil([] { return playTime() > 89.9f; }, 200));
        EXPECT_EQ(hintPops(), 0);
        ASSERT_TRUE(runUntil([] { return playTime() > 90.1f; }, 30));
        frame(20);
        EXPECT_EQ(hintPops(), c.savable ? 2 : 0) << c.lastTapMs;
        if (c.savable) shot("qm_editor_save_hint.png");
        frame(240);
        // Pausing and resuming again, and passing 90 s again, show nothing more.
        stopButton();
        holdTimeline(85.0f / 120, 6);
        stopButton();
        ASSERT_TRUE(runUntil([] { return playTime() > 91; }, 60 * 8));
        EXPECT_EQ(hintPops(), 0) << c.lastTapMs;
        drop();
    }
}

TEST_F(EditScreen, ThePadTurnsATraceIntoOneNoteAtItsFirstPoint) {
    record(40, 10.0f, chart(27000));
    stopButton();
    frame(30);
    GameBmEdit* edit = GameBmEdit::current();
    const int rows = edit->mLength;
    ASSERT_EQ(edit->mNotes[0].mType, NOTE_TYPE_TRACE_REF);
    const engine::Vec2 at = rowPoint(0);
    fieldTap(at.x + 3, at.y + 3);
    ASSERT_EQ(EditUI::sThis->mState, EditUI::kStatePad);
    const engine::Vec2 down = EditUI::sThis->mButtons[6];
    fieldTap(down.x + 2, down.y + 2);
    EXPECT_EQ(edit->mLength, rows);
    EXPECT_EQ(edit->mNotes[0].mType, NOTE_TYPE_FLICK);
    EXPECT_EQ(edit->mNotes[0].mParam, 2) << "down";
    EXPECT_EQ(edit->mNotes[0].mT, 10000);
    EXPECT_EQ(edit->mNotes[0].mP, 76);
    ASSERT_TRUE(edit->saveNotes());
    EXPECT_EQ(EditData::getVazade().rfind("2 10000 76 2\n1 18000 384 0\n", 0), 0u) << EditData::getVazade();
}

TEST_F(EditSeek, AChartAtTheRowLimitRefusesEveryNewTouchWithTheRedMark) {
    // 32768 taps 50 ms apart (a live play never has too many at once), all before 1640 s.
    std::string text;
    text.reserve(size_t(GameBmEdit::kCatcherSlots) * 16);
    for (int i = 0; i < GameBmEdit::kCatcherSlots; ++i) text += "1 " + std::to_string(1000 + 50 * i) + " 384 0\n";
    text += "0 0 0 0\n";
    record(1700, 1.0f, text);
    GameBmEdit* edit = GameBmEdit::current();
    ASSERT_EQ(edit->mLength - 1, GameBmEdit::kCatcherSlots) << "the whole chart is kept";
    holdTimeline(1660.0f / 1700, 6);
    stopButton();
    ASSERT_TRUE(runUntil([] { return playing() && playTime() > 1660.5f; }, 120));
    const int sounds = refusedSounds(*host);
    touch(160, 240, 0, 0, 0, 2);
    EXPECT_EQ(edit->mLength - 1, GameBmEdit::kCatcherSlots);
    EXPECT_EQ(refusedSounds(*host), sounds + 1) << "refused with the select sound";
    // A tap on the editor's empty field is refused the same way.
    stopButton();
    frame(5);
    fieldTap(60, 300);
    EXPECT_EQ(edit->mLength - 1, GameBmEdit::kCatcherSlots);
    EXPECT_EQ(refusedSounds(*host), sounds + 2);
}
