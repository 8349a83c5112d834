/*
 * Pins down the built-in chart gHelloVazade: its exact make-up, the rules its rows follow, when
 * each kind of note first appears, and that it comes back unchanged from text. The tests walk the
 * same 263 rows, where indexes 0 to 261 are chart rows and 262 is the terminator. Looking one row
 * ahead from index 261 therefore still stays inside the chart. Editing the chart means updating
 * the counts and times written out here.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "Classes/GameBM/bmVazade.h"
#include "chart_test_util.h"

namespace {

const int kLaneCentres[] = {76, 230, 384, 537, 691};

bool isLaneCentre(int p) {
    for (int c : kLaneCentres) {
        if (p == c) return true;
    }
    return false;
}

TEST(HelloVazade, HasTheTutorialMakeUp) {
    const NoteData* rows = gHelloVazade;
    ASSERT_EQ(gVazadeLength(rows), 263);
    std::map<int, int> byType;
    int traces = 0;
    for (int i = 0; i < 262; ++i) {
        ++byType[rows[i].mType];
        // Only the end row of a trace has a nonzero mParam, so this counts whole traces, not their
        // points.
        if (rows[i].mType == NOTE_TYPE_TRACE && rows[i].mParam != 0) ++traces;
    }
    EXPECT_EQ(byType, (std::map<int, int>{{NOTE_TYPE_TAP, 60},
                                          {NOTE_TYPE_FLICK, 10},
                                          {NOTE_TYPE_TRACE, 166},
                                          {NOTE_TYPE_CURVE, 10},
                                          {NOTE_TYPE_TAP_SPEED, 7},
                                          {NOTE_TYPE_TAP_FREEZE, 8},
                                          {NOTE_TYPE_COMMAND, 1}}));
    EXPECT_EQ(traces, 6);
    // This terminator carries mParam 1, so it differs from a default NoteData.
    EXPECT_EQ(rows[262], (NoteData{NOTE_TYPE_TERMINATE, 0, 0, 1}));
    EXPECT_EQ(rows[0].mT, 3847);
    EXPECT_EQ(rows[261].mT, 90423);
    for (int i = 0; i < 262; ++i) {
        if (rows[i].mType == NOTE_TYPE_COMMAND) {
            EXPECT_EQ(rows[i], (NoteData{NOTE_TYPE_COMMAND, 79400, 0, 3}));
        }
    }
    // A trace counts as one note however many points it has, and the command is not counted: 60 +
    // 10 + 6 + 10 + 7 + 8 makes 101, against 262 rows.
    EXPECT_EQ(gVazadeNoteCount(rows), 60 + 10 + 6 + 10 + 7 + 8);
}

// A chart every path plays: in time order, playable, nothing the editor would drop, traces that
// end, and every note but the dragged trace points on a lane centre.
TEST(HelloVazade, IsAWellFormedChart) {
    const NoteData* rows = gHelloVazade;
    EXPECT_TRUE(gVazadeFindUnplayable(rows).empty());
    std::vector<NoteData> kept;
    for (int i = 0; i < 262; ++i) {
        const NoteData& r = rows[i];
        if (i > 0) {
            EXPECT_GE(r.mT, rows[i - 1].mT) << "row " << i;
        }
        // Trace points are left out because they may lie close together, but they still join kept,
        // so later notes are compared with them. A negative result means that no near row was
        // found.
        if (r.mType != NOTE_TYPE_TRACE) {
            EXPECT_LT(gVazadeFindNearDuplicate(kept.data(), static_cast<int>(kept.size()), r), 0)
                << "row " << i;
            if (r.mType != NOTE_TYPE_COMMAND) {
                EXPECT_TRUE(isLaneCentre(r.mP)) << "row " << i;
            }
        }
        EXPECT_TRUE(r.mP >= 0 && r.mP <= NOTE_W) << "row " << i;
        // A point that does not end its trace must be followed by another trace row. If the last
        // chart row were such a point, the terminator behind it would fail this check.
        if (r.mType == NOTE_TYPE_TRACE && r.mParam == 0) {
            EXPECT_EQ(rows[i + 1].mType, NOTE_TYPE_TRACE);
        }
        kept.push_back(r);
    }
    // Loading the chart sets the total time, which is the time of the last row, 90423 ms, in
    // seconds.
    gSetVazade(rows);
    EXPECT_FLOAT_EQ(gVazadeTotalTimeSec, 90.423f);
}

// Each kind of note starts after the hint that introduces it and no earlier.
TEST(HelloVazade, TeachesEachKindAfterItsHint) {
    const NoteData* rows = gHelloVazade;
    std::map<std::string, int> firstMs;
    // Keeps only the first time given for a kind; as the rows are in time order, that is the
    // earliest.
    auto first = [&](const std::string& kind, int t) {
        if (!firstMs.count(kind)) firstMs[kind] = t;
    };
    for (int i = 0; i < 262; ++i) {
        const NoteData& r = rows[i];
        switch (r.mType) {
            case NOTE_TYPE_FLICK:
                first("flick", r.mT);
                break;
            case NOTE_TYPE_CURVE:
                first("curve", r.mT);
                break;
            case NOTE_TYPE_TAP_SPEED:
                first("speed", r.mT);
                break;
            case NOTE_TYPE_TAP_FREEZE:
                first("freeze", r.mT);
                break;
            case NOTE_TYPE_TRACE: {
                // Runs to the end row and compares its position with the first point: equal means
                // hold, different means drag. Setting i to the end row keeps the remaining points
                // from being taken for new traces. The search has no bound of its own and relies
                // on each trace having an end row.
                int end = i;
                while (rows[end].mParam == 0) ++end;
                first(rows[end].mP == r.mP ? "hold" : "drag", r.mT);
                i = end;
                break;
            }
            case NOTE_TYPE_TAP:
                // Two taps at the same time stand next to each other in the chart, so looking at
                // the following row is enough.
                if (rows[i + 1].mType == NOTE_TYPE_TAP && rows[i + 1].mT == r.mT) first("together", r.mT);
                break;
            default:
                break;
        }
    }
    const std::map<std::string, int> hintMs = {{"flick", 11000}, {"hold", 25000},     {"drag", 33000},
                                               {"curve", 39000}, {"together", 46000}, {"speed", 53000},
                                               {"freeze", 60000}};
    for (const auto& [kind, hint] : hintMs) {
        // Stops here for a missing kind, because the lookup below would otherwise insert it with
        // time 0.
        ASSERT_TRUE(firstMs.count(kind)) << kind;
        EXPECT_GE(firstMs[kind], hint) << kind;
        EXPECT_LE(firstMs[kind], hint + 3000) << kind;
    }
    // After the bar has moved to the centre, notes come with gaps of half a second or more, which
    // turns them to come from below in turn.
    int previous = 0;
    // previous follows all rows, so the first one after 84000 ms is measured against the row
    // before it. Two notes at the same time would fail here, having a gap of 0.
    for (int i = 0; i < 262; ++i) {
        if (rows[i].mT > 84000) {
            EXPECT_GE(rows[i].mT - previous, 500) << "row " << i;
        }
        previous = rows[i].mT;
    }
}

TEST(HelloVazade, SurvivesEncodingAndDecoding) {
    const std::string text = gVazadeEncode(gHelloVazade);
    // Decoding fills the global table and returns the row count with the terminator, so the loop
    // compares that row and its mParam too.
    ASSERT_EQ(gVazadeDecode(text), 263);
    for (int i = 0; i < 263; ++i) ASSERT_EQ(gVazadeData()[i], gHelloVazade[i]) << "row " << i;
}

}  // namespace
