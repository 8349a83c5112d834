/*
 * Runs one short chart, given as text, under autoplay and checks that every note is judged perfect
 * and the play ends.
 */
#include <gtest/gtest.h>

#include "Classes/GameBM/GameBm.h"
#include "Classes/GameBM/Note/bmNoteBase.h"
#include "Classes/GameBM/Score/Score.h"
#include "Classes/GameBM/Stage/bmPlayHarness.h"
#include "engine/core/Log.h"

TEST(Smoke, AutoplayHitsTaps) {
    engine::LogCapture log;
    BMPlayHarness::Options o;
    BMPlayHarness h("1 2000 384 0\n1 3000 100 0\n2 4000 384 1\n4 5000 384 0\n4 5500 300 0\n4 6000 384 1\n0 6000 0 0\n", o);
    h.setAutoplay(true);
    h.stepUntil(12);
    Score* s = h.score();
    // The three rows of type 4 join into one trace and the closing type 0 row is no note.
    EXPECT_EQ(s->mTotal, 4);
    EXPECT_EQ(s->mCreated, 4);
    EXPECT_EQ(s->mJudged, 4);
    EXPECT_EQ(s->mCount[EVAL_PERFECT], 4) << s->mCount[0] << s->mCount[1] << s->mCount[2];
    EXPECT_EQ(h.endStatus(), 1);
}
