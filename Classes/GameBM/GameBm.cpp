/*
 * Turns chart rows into live notes as the music advances, and decides when the stage ends. In
 * play, mNext walks forward through the table: the gap to the previous row is worked out first,
 * because creating a note uses it to choose the side. In the viewer, time can jump either way, so
 * the whole table is compared with the play time each frame instead. Retimed rows gather in
 * mAdjusted and reach the table after a test play without misses. The terminating row stops both
 * walks, and its parameter counts the adjustments saved so far.
 */
#include "Classes/GameBM/GameBm.h"

#include <algorithm>
#include <cstdio>

#include "Classes/DDSystem/RuraZizoredor.h"
#include "Classes/DDSystem/ddAudio.h"
#include "Classes/DDSystem/ddPlayLinks.h"
#include "Classes/DDSystem/ddRandom.h"
#include "Classes/DDSystem/ddSystem.h"
#include "Classes/Game/ddGame.h"
#include "Classes/GameBM/Note/bmNoteCalib.h"
#include "Classes/GameBM/Note/bmNoteFlick.h"
#include "Classes/GameBM/Note/bmNoteTap.h"
#include "Classes/GameBM/Note/bmNoteTrace.h"
#include "Classes/GameBM/Score/Score.h"
#include "Classes/GameBM/bmBaseLine.h"
#include "Classes/data/EditData.h"
#include "engine/action/Action.h"

GameBm* GameBm::sThis = nullptr;

namespace {

DS_STAGE currentStage() {
    return RuraZizoredor::ddmThis ? RuraZizoredor::ddmThis->ddStage() : 0;
}

}  // namespace

void GameBm::bmFadeOutMusic() {
    DDMusicPlayer* mu = DDMusicPlayer::sMU;
    // The callback may run after the fade, when the player could be gone or replaced, so the
    // captured pointer is compared with the current singleton before it is used.
    auto stopClock = [mu] {
        if (mu && DDMusicPlayer::sMU == mu) mu->muStop();
    };
    ddPlayLinks().fadeOutVideo(GameBm::kFadeOutSec, stopClock);
}

// Gives the share of a hit's offset that goes into the chart: 1/3 for counts 0 and 1, 1/4 for 2,
// 1/5 for 3 and 1/6 from 4 on. Negative counts also give 1/3.
float GameBm::bmAdjustWeight(int adjustments) {
    // The count comes from the chart's text: compared before adding, so that no count overflows.
    const int k = adjustments >= 4 ? 6 : adjustments + 2;
    return k < 3 ? 1.0f / 3.0f : 1.0f / float(k);
}

unsigned GameBm::bmRandomSeed(const NoteData* notes, int length) {
    return unsigned(length) + unsigned(notes[0].mType) + unsigned(notes[0].mP) + 3735146552u;
}

GameBm::GameBm() : DSAction(DA_SCHEDULER) {
    DD_ABORT_IF(sThis != nullptr, "duplicate");
    sThis = this;
    gMusicStart();
    mSpeed = gHiSpeedCo * kSpeedBase;
    mNotes = gVazadeData();
    mLength = gVazadeLength(mNotes);
    mAdjustWeight = bmAdjustWeight(mNotes[mLength - 1].paramLow());
    mAdjusted.assign(mNotes, mNotes + mLength);
    gGameRandSetSeed(bmRandomSeed(mNotes, mLength));
    new BMBaseLine();
    new Score();
}

GameBm::~GameBm() {
    DD_ABORT_IF(sThis != this, "disappear");
    sThis = nullptr;
}

bool GameBm::didGameFinish() const {
    const Score* score = Score::sThis;
    // Both tests are needed: the counts also agree in a pause between notes, and the table can be
    // used up while notes still wait for judgement.
    return score && score->mCreated == score->mJudged && mNotes[mNext].mType == NOTE_TYPE_TERMINATE;
}

int GameBm::daAction() {
    const DS_STAGE stage = currentStage();
    const float t = BMNoteBase::ntPlayTime();
    if (stage == DS_STAGE_VIEWER) {
        bmProduceNotesInTime(t, mNotes);
    } else if (mNotes[mNext].mType != NOTE_TYPE_TERMINATE) {
        // Computed in double and 64 bits so that adding the look-ahead neither loses milliseconds
        // nor overflows. The loop creates each row already due, so one slow frame doesn't leave
        // notes behind.
        const int64_t limit = int64_t(double(t) * 1000) + kLookAheadMs;
        while (limit >= mNotes[mNext].mT) {
            bmUpdateNoteDelta();
            mNext = bmCreateNote(mNext) + 1;
            if (mNotes[mNext].mType == NOTE_TYPE_TERMINATE) break;
        }
    }
    if (!mFinished && didGameFinish()) {
        if (mEndCounter++ >= kEndFrames - 1) bmEndOfChart(stage);
    }
    Score* score = Score::sThis;
    if (score && score->mGauge <= 0) {
        mFinished = true;
        ddPlayLinks().deletePauseButton();
        ddPlayLinks().makeGameOver();
    }
    return 1;
}

void GameBm::bmEndOfChart(int stage) {
    DDMusicPlayer* mu = DDMusicPlayer::sMU;
    switch (stage) {
        case DS_STAGE_VIEWER:
            if (mu) mu->muStop();
            break;
        case DS_STAGE_CALIBRATION:
            // Calibration loops until the player leaves.
            if (mu) {
                mu->muSeek(0);
                mu->muPlay();
            }
            mEndCounter = 0;
            mNext = 0;
            if (Score::sThis) Score::sThis->scResetCounters();
            break;
        default:
            mFinished = true;
            if (stage == DS_STAGE_TEST_PLAY && Score::sThis && Score::sThis->mCount[EVAL_MISS] == 0) adjustSave();
            bmFadeOutMusic();
            ddPlayLinks().endScreen(1);
            break;
    }
}

void GameBm::bmUpdateNoteDelta() {
    // Row 0 is compared with itself, so the row before the table isn't read.
    const int i = mNext, p = std::max(i - 1, 0);
    mDeltaT = gVazadeDifference(mNotes[p].mT, mNotes[i].mT);
    mDeltaP = gVazadeDifference(mNotes[p].mP, mNotes[i].mP);
}

void GameBm::bmCommand(const NoteData& row, int stage) {
    DD_ABORT_IF(row.mP != kVazadeCommandBaseLine, "COMMAND %d", row.mP);
    if ((!gFixedBar() || stage == DS_STAGE_TUTORIAL) && BMBaseLine::sThis) BMBaseLine::sThis->blSetPosition(row.paramLow(), false);
}

// Returns the last row it used, from which the caller goes on: a trace at row 10 with mCount 4
// returns 13. Reference rows have no case here and abort, so the table must be flat.
int GameBm::bmCreateNote(int i) {
    const DS_STAGE stage = currentStage();
    const BMBaseLine* line = BMBaseLine::sThis;
    // The side changes after a gap of 500 ms or more, so notes close together share one. With rows
    // at 1000, 1300 and 1900, the second keeps the side and the third switches it. Recording,
    // calibration and a base line off centre reset it.
    if (stage == DS_STAGE_RECORD || stage == DS_STAGE_CALIBRATION || !line || !line->blIsCenter()) {
        mFlip = false;
    } else if (mDeltaT >= 500) {
        mFlip = !mFlip;
    }
    if (line) {
        switch (line->blCurrent()) {
            case 8:
                // At the top the line's translation y decides: notes come from below.
                if (line->blLineTransform().m[13] > -0.2f * gScrH) mFlip = true;
                break;
            case 6:
            case 7:
                DD_ABORT_IF(true, "true");
                break;
            default:
                break;
        }
    }
    NoteData& row = mNotes[i];
    switch (row.mType) {
        case NOTE_TYPE_TAP:
            if (stage == DS_STAGE_CALIBRATION)
                new BMNoteCalib(i, row);
            else
                new BMNoteTap(i, row);
            return i;
        case NOTE_TYPE_FLICK:
            new BMNoteFlick(i, row);
            return i;
        case NOTE_TYPE_TRACE: {
            const BMNoteTrace* trace = new BMNoteTrace(i, row);
            return i + trace->mCount - 1;
        }
        case NOTE_TYPE_CURVE:
            new BMNoteCurve(i, row);
            return i;
        case NOTE_TYPE_TAP_SPEED:
            new BMNoteTapSpeed(i, row);
            return i;
        case NOTE_TYPE_TAP_FREEZE:
            new BMNoteTapFreeze(i, row);
            return i;
        case NOTE_TYPE_TAP_RADIATE:
            new BMNoteTapRadiate(i, row);
            return i;
        case NOTE_TYPE_TAP_SHARP:
            new BMNoteTapSharp(i, row);
            return i;
        case NOTE_TYPE_TAP_SPAWN:
            new BMNoteTapSpawn(i, row);
            return i;
        case NOTE_TYPE_COMMAND:
            bmCommand(row, stage);
            return i;
        default:
            DD_ABORT_IF(true, "mNotes[ %d ].mType = %d", i, row.mType);
            return i;
    }
}

// Moves a row part of the way towards the hit: with weight 1/3, a note at 10.000 s hit at 10.090 s
// lands near 10.030 s. It starts from mNotes, which stays unchanged during play, so a second call
// for a row replaces the first result. Hits a second or more away abort.
void GameBm::adjustNote(int index, int hitMs) {
    DD_ABORT_IF(currentStage() == DS_STAGE_RECORD, "rec mode");
    const float chartSec = float(mNotes[index].mT) / 1000, hitSec = float(hitMs) / 1000;
    const float d = hitSec - chartSec;
    DD_ABORT_IF(d * d >= 1.0f, "d sec = %f", double(d));
    const float w = mAdjustWeight;
    mAdjusted[index].mT = int((hitSec * w + chartSec * (1 - w)) * 1000);
}

void GameBm::adjustSave() {
    std::printf("adjustSave() co=%f \n", double(mAdjustWeight));
    for (int i = 0; i < mLength; ++i) {
        const NoteData& a = mAdjusted[i];
        const NoteData& c = mNotes[i];
        std::printf("Type%d mT%d->%d(%+5.3f sec) mP%d %lld \n", c.mType, c.mT, a.mT, (double(a.mT) - c.mT) / 1000,
                    c.mP, static_cast<long long>(c.mParam));
    }
    std::copy(mAdjusted.begin(), mAdjusted.end(), mNotes);
    // Raised before encoding, so the saved chart carries the new count and the next GameBm built
    // from it may use a smaller weight. The copy in mAdjusted is kept equal.
    mNotes[mLength - 1].mParam += 1;
    mAdjusted[mLength - 1].mParam = mNotes[mLength - 1].mParam;
    EditData::setVazade(gVazadeEncode(mNotes));
}

void GameBm::bmProduceNotesInTime(float t, NoteData* notes) {
    int oldCommand = -1, currentCommand = -1;
    auto keep = [&](int index, float diff) -> int {
        BMNoteBase* live = BMNoteBase::ntFind(index);
        if (diff * diff >= 12.25f) {
            delete live;
        } else if (diff * diff <= 9.0f && !live) {
            mDeltaT = gVazadeDifference(notes[std::max(index - 1, 0)].mT, notes[index].mT);
            mDeltaP = gVazadeDifference(notes[std::max(index - 1, 0)].mP, notes[index].mP);
            return bmCreateNote(index);
        }
        return index;
    };
    int i = 0;
    for (; notes[i].mType != NOTE_TYPE_TERMINATE; ++i) {
        const NoteData& row = notes[i];
        const float T = float(row.mT) / 1000;
        const float diff = T - t;
        if (gVazadeIsSingleNote(row.mType)) {
            i = keep(i, diff);
            continue;
        }
        switch (row.mType) {
            case NOTE_TYPE_TRACE: {
                const int last = BMNoteTrace::bmTraceLastRow(notes, i);
                // Distance is measured to the nearest moment of the trace. For one from 10 to 14
                // s, t = 12 gives 0 and t = 18 gives -4, which drops it. The walk then skips to
                // the last point, whether or not a note was made.
                const float duration = float(int64_t(notes[last].mT) - row.mT) / 1000;
                const float clamped = std::clamp(t - T, 0.0f, duration);
                keep(i, T + clamped - t);
                i = last;
                break;
            }
            case NOTE_TYPE_TRACE_REF:
                break;
            case NOTE_TYPE_COMMAND:
                DD_ABORT_IF(row.mP != kVazadeCommandBaseLine, "COMMAND %d", row.mP);
                // A command more than 5 s old has finished its glide; one from the last 5 s is
                // still gliding, and future ones are ignored. Later rows overwrite earlier ones,
                // leaving the newest of each kind.
                if (diff < -5)
                    oldCommand = i;
                else if (diff <= 0)
                    currentCommand = i;
                break;
            default:
                DD_ABORT_IF(true, "NOTE_TYPE %d", row.mType);
        }
    }
    BMBaseLine* line = BMBaseLine::sThis;
    if (!line) return;
    // The finished command supplies the start of the glide. With place 3 at 10 s and place 8 at 20
    // s, t = 22 sets a move from 3 to 8 between 20 and 25 s.
    if (oldCommand >= 0 && currentCommand >= 0) {
        const float start = float(notes[currentCommand].mT) / 1000;
        line->blSetPosition(notes[oldCommand].paramLow(), start, notes[currentCommand].paramLow(), start + 5);
    } else if (oldCommand >= 0) {
        line->blSetPosition(notes[oldCommand].paramLow(), 0, notes[oldCommand].paramLow(), 0);
    } else if (currentCommand >= 0) {
        const float start = float(notes[currentCommand].mT) / 1000;
        line->blSetPosition(0, start, notes[currentCommand].paramLow(), start + 5);
    }
}
