/*
 * Keeps the chart table editable in place while new touches are recorded into it, replacing the
 * per-frame note creation of the base class. Each frame refreshes the catchers around the play
 * time; the same pass yields the index where a note played now belongs, which the touch recorder
 * uses for its inserts. mNotes, mLength and mCatchers change together: slot i shows row i, and
 * mLength counts the terminating row, which stays last. Reference rows own arrays of trace points,
 * so catchers are deleted before the arrays, and saving has to unfold the table, encode it and
 * fold it again.
 */
#include "Classes/GameBM/Edit/GameBmEdit.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Classes/DDSystem/RuraZizoredor.h"
#include "Classes/DDSystem/ddAudio.h"
#include "Classes/DDSystem/ddPlayLinks.h"
#include "Classes/DDSystem/ddScreen.h"
#include "Classes/DDSystem/ddSystem.h"
#include "Classes/Game/Effect/effOXLauncher.h"
#include "Classes/GameBM/Note/bmNoteBase.h"
#include "Classes/GameBM/Note/bmNoteCatcher.h"
#include "Classes/GameBM/VazadeData.h"
#include "Classes/GameBM/bmBaseLine.h"
#include "Classes/data/EditData.h"
#include "engine/audio/AudioEngine.h"

namespace {
const char* const kRefusedSound = "game/se/SE_Select.wav";
// The refused mark sits this far above the finger.
constexpr float kMarkAbove = 64;
// A base line command counts as present through its glide.
constexpr float kCommandGlideSec = 5;

void assertRecording() {
    const DS_STAGE stage = RuraZizoredor::ddmThis ? RuraZizoredor::ddmThis->ddStage() : 0;
    DD_ABORT_IF(stage != DS_STAGE_RECORD, "play mode");
}

// The last point of a reference row's trace.
const NoteData& lastPoint(const NoteData& ref) {
    const NoteData* points = ref.traceRef();
    // The last point is the first with a non-zero parameter. An array without that mark ends at
    // its final slot, so the scan stays inside the allocation.
    int k = 0;
    while (k + 1 < kVazadeTracePointMax && points[k].mParam == 0) ++k;
    return points[k];
}
}  // namespace

GameBmEdit* GameBmEdit::current() {
    return dynamic_cast<GameBmEdit*>(GameBm::sThis);
}

GameBmEdit::GameBmEdit(VazadeData* record) : GameBm(), mCatchers(kCatcherSlots, nullptr), mRecord(record) {
    mNotes = gVazadeData();
    mNext = 0;
    mLength = gVazadeLength(mNotes);
    mEmpty = mNotes[0].mType == NOTE_TYPE_TERMINATE;
    if (BMBaseLine::sThis) BMBaseLine::sThis->blSetEditPos();
    if (!mEmpty) foldTraces();
}

GameBmEdit::~GameBmEdit() {
    // Catchers show the trace arrays freed below, so they go first. The parameter 1 written into a
    // leftover row marks its point as the end of the trace.
    deleteCatchers();
    // The trace arrays go with the editor; what stays in the table reads as one-point traces.
    for (int i = 0; i < mLength - 1; ++i) {
        NoteData& row = mNotes[i];
        if (row.mType != NOTE_TYPE_TRACE_REF) continue;
        delete[] row.traceRef();
        row = NoteData{NOTE_TYPE_TRACE, row.mT, row.mP, 1};
    }
}

void GameBmEdit::refuseTouch(float x, float y) {
    EOXLauncher::gLaunch(OX_REFUSED, DCvec(x, y - kMarkAbove, 0), EOXLauncher::sCo);
    engine::AudioEngine::getInstance().playEffect(kRefusedSound);
}

void GameBmEdit::pauseRecording() {
    if (!DDStroke::dsmThis || DDStroke::dsmThis->mPause) return;
    DDStroke::dsmThis->mPause = true;
    if (DDMusicPlayer::sMU) DDMusicPlayer::sMU->muPause();
}

void GameBmEdit::deleteCatchers() {
    for (BMNoteCatcher*& c : mCatchers) {
        delete c;
        c = nullptr;
    }
}

// Compacts the table in place: a trace of any length becomes one row, so out can't overtake i and
// unread rows aren't overwritten. A tap, a trace of three points and the terminating row go from
// mLength 5 to 3. The inner loop leaves i on the last point it took, so the rest of an over-long
// trace becomes a further reference row.
void GameBmEdit::foldTraces() {
    int out = 0;
    for (int i = 0; i < mLength - 1; ++i) {
        NoteData row = mNotes[i];
        if (row.mType == NOTE_TYPE_TRACE) {
            NoteData* points = gVazadeNewTraceRef();
            int k = 0;
            for (;; ++i) {
                points[k++] = mNotes[i];
                if (mNotes[i].mParam != 0 || i + 1 >= mLength - 1) break;
                // A longer trace than an array holds ends at its last point that fits.
                if (k == kVazadeTracePointMax) break;
            }
            // Needed where the copy stopped at the table's end or at a full array, since that
            // point may carry no end mark and lastPoint looks for one.
            points[k - 1].mParam = 1;
            row = NoteData{NOTE_TYPE_TRACE_REF, points[0].mT, points[0].mP, 0};
            row.setTraceRef(points);
        }
        mNotes[out++] = row;
    }
    mNotes[out] = mNotes[mLength - 1];
    mLength = out + 1;
    DD_ABORT_IF(mLength != gVazadeLength(mNotes), "diz再編集REF化エラー %d:%d", mLength, gVazadeLength(mNotes));
}

float GameBmEdit::videoLengthSec() const {
    return mRecord ? float(mRecord->youtube_duration) : ddPlayLinks().recordDuration();
}

int GameBmEdit::latestMs() const {
    return int((videoLengthSec() - kEndMarginSec) * 1000);
}

BMNoteCatcher* GameBmEdit::catcherAt(int index) const {
    return index >= 0 && index < kCatcherSlots ? mCatchers[index] : nullptr;
}

int GameBmEdit::produceCatcherInTime(float t) {
    const int ms = int(t * 1000);
    int next = 0;
    for (int i = 0; i < mLength - 1; ++i) {
        const NoteData& row = mNotes[i];
        const float T = float(row.mT) / 1000;
        float d = 0;
        if (gVazadeIsSingleNote(row.mType) || row.mType == NOTE_TYPE_TRACE) {
            d = T - t;
        } else if (row.mType == NOTE_TYPE_COMMAND) {
            // Clamping t into the row's span gives distance 0 inside it and the distance to the
            // nearer end outside. For a command at 10 s, t = 12 gives 0 and t = 18.2 gives 15 -
            // 18.2 = -3.2.
            d = std::clamp(t, T, T + kCommandGlideSec) - t;
        } else if (row.mType == NOTE_TYPE_TRACE_REF) {
            d = std::clamp(t, T, std::max(T, float(lastPoint(row).mT) / 1000)) - t;
        } else {
            DD_ABORT_IF(true, "type %d", row.mType);
        }
        if (row.mT <= ms) next = i + 1;
        if (i >= kCatcherSlots) continue;
        BMNoteCatcher*& c = mCatchers[i];
        // Squaring drops the sign, so the limits are 3.5 s and 3 s. Between them a catcher stays
        // as it is, which keeps small moves of t around one limit from deleting and rebuilding it
        // repeatedly.
        if (d * d >= 12.25f) {
            delete c;
            c = nullptr;
        } else if (d * d <= 9.0f && !c) {
            c = new BMNoteCatcher(i, mNotes[i]);
        }
    }
    return std::min(next, mLength - 1);
}

bool GameBmEdit::recordAllowed(float t, int next) const {
    if (next >= kCatcherSlots) {
        std::printf("音符おおすぎ バッファオーバー\n");
        return false;
    }
    if (t < kRecordFromSec) return false;
    const int ms = int(t * 1000);
    // With 48 rows before the new one, mNotes[0] must be at least 3000 ms older. With 47 or fewer
    // the look-back would start before the table, so the touch passes. A folded trace counts as
    // one row.
    return next <= kDenseNotes - 1 || ms - mNotes[next - kDenseNotes].mT >= kDenseMs;
}

int GameBmEdit::daAction() {
    const float t = BMNoteBase::ntPlayTime();
    const int next = produceCatcherInTime(t);
    const DDMusicPlayer* mu = DDMusicPlayer::sMU;
    if (mu && mu->mTime >= videoLengthSec() - kEndMarginSec) {
        ddPlayLinks().openEditorPauseMenu();
        return 1;
    }
    recordTouches(next);
    return 1;
}

void GameBmEdit::recordTouches(int next) {
    if (!DITouch::sDITouch) return;
    const float t = BMNoteBase::ntPlayTime();
    const int ms = int(t * 1000);
    for (DIFinger& f : DITouch::sDITouch->mFingers.finger) {
        if (!f.down() || f.frameCount != 0) continue;
        const float y = f.current.y - gScrTopY;
        // The top and bottom tenths belong to the editor's controls.
        if (y < 0.1f * gScrH || y > 0.9f * gScrH) continue;
        if (!recordAllowed(t, next)) {
            refuseTouch(f.current.x, f.current.y);
            return;
        }
        const NoteData row{NOTE_TYPE_TAP, ms, BMNoteCatcher::ncSnappedPosition(f.current.x), 0};
        appendNote(next, row, &f);
        // A second finger landing in the same frame has the same time and goes in after the first;
        // the order check in appendNote accepts equal times.
        ++next;
    }
}

int GameBmEdit::appendNote(int index, NoteData row, DIFinger* finger) {
    assertRecording();
    DD_ABORT_IF(index > mLength - 1 || index < 0, "appendNote error index %d, mNotesCount %d", index, mLength);
    DD_ABORT_IF(mLength >= kVazadeMaxRows, "appendNote error index %d, mNotesCount %d", index, mLength);
    DD_ABORT_IF(index > 0 && mNotes[index - 1].mT > row.mT, "mT time sort error");
    DD_ABORT_IF(index < mLength - 1 && mNotes[index].mT < row.mT, "mT time sort error");
    std::memmove(&mNotes[index + 1], &mNotes[index], sizeof(NoteData) * size_t(mLength - index));
    // The rows have already moved, so ncChangeIndex gets each one from its new place. When the
    // rows fill the slots, the last catcher has nowhere to go and is deleted first. The loop runs
    // downwards so that no pointer is overwritten before it is copied.
    const int last = std::min(mLength, kCatcherSlots - 1);
    if (last < mLength && mCatchers[last]) {
        delete mCatchers[last];
        mCatchers[last] = nullptr;
    }
    for (int i = last; i > index; --i) {
        mCatchers[i] = mCatchers[i - 1];
        if (mCatchers[i]) mCatchers[i]->ncChangeIndex(i, mNotes[i]);
    }
    ++mLength;
    mNotes[index] = row;
    mEmpty = false;
    if (index < kCatcherSlots) {
        mCatchers[index] = finger ? new BMNoteCatcher(index, row, *finger) : new BMNoteCatcher(index, mNotes[index]);
    }
    return index;
}

int GameBmEdit::appendNote(NoteData row) {
    assertRecording();
    if (mLength - 1 >= kCatcherSlots || mLength >= kVazadeMaxRows) return -1;
    row.mT = std::max(row.mT, int(kRecordFromSec * 1000));
    // The upper limit is applied second, so it wins if the two conflict. The search below passes
    // rows of equal time: among 1000, 2000 and 2000, a new 2000 gets index 3.
    row.mT = std::min(row.mT, latestMs());
    int index = 0;
    while (index < mLength - 1 && mNotes[index].mT <= row.mT) ++index;
    return appendNote(index, row, nullptr);
}

void GameBmEdit::removeNote(int index) {
    assertRecording();
    DD_ABORT_IF(index < 0 || index >= mLength, "removeNote error index %d, mNotesCount %d", index, mLength);
    DD_ABORT_IF(mNotes[index].mType == NOTE_TYPE_TERMINATE, "eraseNote() mNotes[%d].mType %d", index,
                mNotes[index].mType);
    if (index < kCatcherSlots) {
        delete mCatchers[index];
        mCatchers[index] = nullptr;
    }
    if (mNotes[index].mType == NOTE_TYPE_TRACE_REF) delete[] mNotes[index].traceRef();
    std::memmove(&mNotes[index], &mNotes[index + 1], sizeof(NoteData) * size_t(mLength - index - 1));
    --mLength;
    const int last = std::min(mLength, kCatcherSlots - 1);
    for (int i = index; i < last; ++i) {
        mCatchers[i] = mCatchers[i + 1];
        if (mCatchers[i]) mCatchers[i]->ncChangeIndex(i, mNotes[i]);
    }
    // This slot's catcher has moved one lower or was deleted above, so the pointer is cleared
    // without a delete; otherwise two slots would own one catcher.
    if (last >= index) mCatchers[last] = nullptr;
    mEmpty = mNotes[0].mType == NOTE_TYPE_TERMINATE;
}

void GameBmEdit::changeNote(int index, const NoteData& row, bool rebuild) {
    assertRecording();
    DD_ABORT_IF(index < 0 || index >= mLength - 1, "changeNote error index %d, mNotesCount %d", index, mLength);
    // Nothing is re-sorted here, so a changed time could break the order that inserts rely on.
    DD_ABORT_IF(mNotes[index].mT != row.mT, "time trip");
    mNotes[index] = row;
    if (rebuild && index < kCatcherSlots && mCatchers[index]) {
        delete mCatchers[index];
        mCatchers[index] = new BMNoteCatcher(index, mNotes[index]);
    }
}

void GameBmEdit::changeNote(int index, NOTE_TYPE type, bool rebuild) {
    NoteData row = mNotes[index];
    row.mType = type;
    changeNote(index, row, rebuild);
}

bool GameBmEdit::saveQualifyNote(int rows) const {
    return rows - 1 >= kSaveMinRows;
}

bool GameBmEdit::saveQualifyTime(int rows) const {
    // Starts just before the terminating row and passes over types from NOTE_TYPE_COMMAND up, so a
    // late command can't lengthen a short chart. A deciding row at 26999 fails, one at 27000
    // passes.
    for (int i = rows - 2; i >= 0; --i) {
        if (mNotes[i].mType >= NOTE_TYPE_COMMAND) continue;
        return mNotes[i].mT > kSaveMinMs;
    }
    return false;
}

bool GameBmEdit::saveQualify() const {
    return saveQualifyNote(mLength) && saveQualifyTime(mLength);
}

bool GameBmEdit::saveNotes() {
    if (mLength <= kSaveMinRows) return false;
    // Flattening frees the trace arrays the catchers show: they are made again from the new table.
    deleteCatchers();
    // A reference row holds a pointer instead of its points, so the table must be flat before it
    // is encoded; the row count grows accordingly.
    mLength = gVazadeFixRef();
    const std::string text = gVazadeEncode(mNotes);
    EditData::setVazade(text);
    if (mRecord) {
        EditData::setVid(mRecord->video_id);
        EditData::setTitle(mRecord->youtube_title);
        EditData::setVideoDuration(mRecord->youtube_duration);
    }
    EditData::setVazadeDuration(int(gVazadeTotalTimeSec));
    EditData::setClearRank(0);
    // Editing may go on after a save: the traces fold again.
    foldTraces();
    return true;
}
