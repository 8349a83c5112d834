/*
 * Lets the player pause a recording, move through it and edit its notes by touch. daAction first
 * reads the stop button and the timeline in header and then, while paused, runs one epState
 * handler chosen by mState: a press becomes a seek, a drag, a note pad or a base line pad. The
 * handlers share mFinger (kCount for none), mIndex (the row being edited) and mCounter, whose
 * meaning depends on the state. Changes go to GameBmEdit's rows through its append, change and
 * remove calls, and dvdDraw shows the header and any open pad from the same fields.
 */
#include "Classes/GameBM/Edit/EditUI.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

#include "Classes/DDSystem/RuraZizoredor.h"
#include "Classes/DDSystem/ddAudio.h"
#include "Classes/DDSystem/ddFont.h"
#include "Classes/DDSystem/ddPlayLinks.h"
#include "Classes/DDSystem/ddScreen.h"
#include "Classes/DDSystem/ddSystem.h"
#include "Classes/DDSystem/dvTexture.h"
#include "Classes/Game/Menu/menuView.h"
#include "Classes/GameBM/Edit/GameBmEdit.h"
#include "Classes/GameBM/Note/bmNoteBase.h"
#include "Classes/GameBM/Note/bmNoteCatcher.h"
#include "Classes/GameBM/PopUpTutorial.h"
#include "Classes/GameBM/bmLane.h"
#include "engine/audio/AudioEngine.h"
#include "engine/render/GLStateCache.h"

EditUI* EditUI::sThis = nullptr;

// The position in this list is the button number that padAction and sNoteDataToEditPadBtn work
// with, so a picture can't be moved without changing both of them.
const char* const EditUI::sTexBtnFilename[kPadButtons] = {
    "edit_notes_select_btn_01_off.png", "edit_notes_select_btn_02_off.png", "edit_notes_select_btn_03_off.png",
    "edit_notes_select_btn_04_off.png", "edit_notes_select_btn_05_off.png", "edit_notes_select_btn_06_off.png",
    "edit_notes_select_btn_07_off.png", "edit_notes_select_btn_08_off.png", "edit_notes_select_btn_09_off.png",
    "edit_notes_select_btn_10_off.png", "edit_notes_select_btn_11_off.png", "edit_notes_select_btn_12_off.png"};
const char* const EditUI::sTexBtnFilename2[kPadButtons] = {
    "edit_notes_select_btn_01_on.png", "edit_notes_select_btn_02_on.png", "edit_notes_select_btn_03_on.png",
    "edit_notes_select_btn_04_on.png", "edit_notes_select_btn_05_on.png", "edit_notes_select_btn_06_on.png",
    "edit_notes_select_btn_07_on.png", "edit_notes_select_btn_08_on.png", "edit_notes_select_btn_09_on.png",
    "edit_notes_select_btn_10_on.png", "edit_notes_select_btn_11_on.png", "edit_notes_select_btn_12_on.png"};

const char* const EditUI::sTexBarBtnFilename[kBarButtons] = {
    "edit_line_position_btn_01_off.png", "edit_line_position_btn_02_off.png", "edit_line_position_btn_03_off.png",
    "edit_line_position_btn_04_off.png", "edit_line_position_btn_05_off.png", "edit_line_position_btn_06_off.png",
    "edit_line_position_btn_07_off.png", "edit_line_position_btn_08_off.png"};
const char* const EditUI::sTexBarBtnFilename2[kBarButtons] = {
    "edit_line_position_btn_01_on.png", "edit_line_position_btn_02_on.png", "edit_line_position_btn_03_on.png",
    "edit_line_position_btn_04_on.png", "edit_line_position_btn_05_on.png", "edit_line_position_btn_06_on.png",
    "edit_line_position_btn_07_on.png", "edit_line_position_btn_08_on.png"};
// The position each bar button sets. The seventh button sets 8, not 6, so a button number can't
// stand in for a position. The delete button has no entry.
const BLPOS EditUI::sBarBtnToBLPos[kBarButtons - 1] = {0, 1, 2, 3, 4, 5, 8};

const EditUI::Hint EditUI::sHintPaused{MSD_EDIT_BY_TOUCH, 16, 200, 144, 144, 150, 240};
const EditUI::Hint EditUI::sHintResumed{MSD_EDIT_TOUCH_FIX, 14, 200, 229, 251, 246, 240};
const EditUI::Hint EditUI::sHintSave{MSD_EDIT_ABLE_TO_SAVE, 14, 200, 85, 107, 102, 240};
const EditUI::Hint EditUI::sHintDrag{MSD_EDIT_DROP_DELETE, 22, 190, 120, 120, 126, 180};

namespace {
constexpr DV_CARD kCard = 68;
constexpr float kButtonX = 19, kHeaderMid = 19, kTimelineX = 48, kTimelineH = 30;
constexpr float kLineY = 240;
// A note is picked within this squared distance of the finger (a radius of about 45.7 units).
constexpr float kPickSquared = 2089.796f;
// The pad's centre lies this far from its note. Three rows of 55 reach 82.5 from the centre, which
// leaves 60 units between the note and the nearest cells.
constexpr float kPadOffset = 142.5f, kPadCell = 55;
constexpr int kTimelineHoldFrames = 4;
constexpr int kTapFrames = 10;
constexpr float kTapSlop = 16;
constexpr float kPressSpeed = 4;
// A tapped note has to be later than this, so the first time accepted is 250 ms, the same as
// kEarliestCommandSec.
constexpr int kEarliestTapMs = 249;
// The pause screen's footer band and the field it leaves for editing.
constexpr float kFooterH = 51, kFieldTop = 63, kFieldCut = 114;
// Dragging: a note held this long moves with the finger, drawn this far above it; dragged past
// this distance from a side it is deleted.
constexpr int kDragFrames = 9;
constexpr float kDragAbove = 16, kDragEdge = 16;
constexpr int kLeftLane = 76, kRightLane = 691;
// The base line: touched within this distance, from this play time, one command per 5 s.
constexpr float kLineReach = 20, kEarliestCommandSec = 0.25f;
constexpr int kCommandSpacingMs = 5000;
constexpr int kBarPadSettleFrames = 10;
constexpr float kBarSeekMove = 20, kBarCellW = 38, kBarCellH = 60;
const char* const kSelectSound = "game/se/SE_Select.wav";
// Hints: white text over the bubble; the saving hint comes after this much play time.
constexpr unsigned kHintColour = 0xFFFFFFFEu;
constexpr float kHintX = 160, kSaveHintAfterSec = 90;

// The fallback keeps the conversions between time and height working when there is no stage to
// ask.
float speed() {
    return GameBm::sThis ? GameBm::sThis->mSpeed : GameBm::kSpeedBase;
}

DVTexture* picture(const char* name) {
    return DVTexture::newImageFile(name);
}

// Takes the pointer by reference so that the member is cleared too; a second call on it then does
// nothing.
void releaseTexture(DVTexture*& t) {
    if (t) t->release();
    t = nullptr;
}

// The pause screen's items: the footer, cancel and save, and the note that the chart is not yet
// long enough to be saved.
MNdata sPauseItems[7];

// Refills the table for the current screen height and save state, so it has to run before the view
// is made from it. The three note items stay in the table either way; a chart that qualifies only
// changes their colour.
void buildPauseItems(bool qualifies) {
    const float y = gScrH + gScrTopY - 25;
    const DDColor grey(0x60, 0x60, 0x60, 0xFF), white(0xFFFFFFFFu);
    const DDColor note = qualifies ? DDColor(0xFFFFFF00u) : white;
    sPauseItems[0] = MNdata{MN_PANEL, 160, y, 320, kFooterH, 0, DDColor(0xFFFFFFC0u), "edit_footer.png", {}, nullptr, 0};
    sPauseItems[1] = MNdata{MN_BUTTON, 96, y, 0, 0, 1, white, "edit_cancel_btn.png", [](MNView* view) {
                                // The handler goes in before mnvAllClose, and the screen ends
                                // without a call to saveNotes.
                                view->onClose = [] { ddPlayLinks().endScreen(5); };
                                view->mnvAllClose();
                            },
                            nullptr, 0};
    sPauseItems[2] = MNdata{MN_BUTTON, 224, y, 0, 0, 1, qualifies ? white : grey, "edit_save_btn.png", [](MNView* view) {
                                GameBmEdit* edit = GameBmEdit::current();
                                // The grey button can still be pressed, so the action checks the
                                // chart again. If the chart does not qualify or saving fails, the
                                // pause screen stays open and the notes can still be edited.
                                if (!edit || !edit->saveQualify() || !edit->saveNotes()) return;
                                view->onClose = [] { ddPlayLinks().endScreen(5); };
                                view->mnvAllClose();
                            },
                            nullptr, 0};
    sPauseItems[3] = MNdata{MN_PANEL, 160, 376.8f, 0, 0, 0, note, "tuto_l.png", {}, nullptr, 0};
    sPauseItems[4] = MNdata{MN_TEXT, 160, 360, 192, 0, 12, note, "セーブに必要な時間と", {}, nullptr, 0};
    sPauseItems[5] = MNdata{MN_TEXT, 160, 379.2f, 192, 0, 12, note, "ノート数を満たしていません", {}, nullptr, 0};
    sPauseItems[6] = MNdata{};
}
}  // namespace

EditUI::EditUI(const std::string& title) : DSAction(DA_SCORE), DVDraw(kCard) {
    DD_ABORT_IF(sThis != nullptr, "duplicate");
    sThis = this;
    GameBmEdit* edit = GameBmEdit::current();
    // Read once, here. A length of 0 keeps the clocks at 00:00 and the timeline at its start.
    mVideoSec = edit ? edit->videoLengthSec() : 0;
    mHeaderBg = picture("edit_header_bg.png");
    mStop = picture("edit_stop_btn.png");
    mStart = picture("edit_start_btn.png");
    mTimeline = picture("edit_timeline_base_border.png");
    mTimelineActive = picture("edit_timeline_active_border.png");
    mTimelinePoint = picture("edit_timeline_active_point.png");
    mPadBg = picture("edit_notes_set_bg_02.png");
    mBarPadBg = picture("edit_notes_set_bg.png");
    mPadArrow = picture("edit_notes_set_arrow.png");
    mBubble = picture("tuto_l.png");
    for (int i = 0; i < kPadButtons; ++i) {
        mBtnOff[i] = picture(sTexBtnFilename[i]);
        mBtnOn[i] = picture(sTexBtnFilename2[i]);
    }
    for (int i = 0; i < kBarButtons; ++i) {
        mBarOff[i] = picture(sTexBarBtnFilename[i]);
        mBarOn[i] = picture(sTexBarBtnFilename2[i]);
    }
    mTitle = DVTexture::newStringAutoSizeWidthClamp(title, 1, "fonts/font.ttf", 12.5f, 320);
    const float top = headerTop();
    // The touch square is 16 units larger than the picture. With the fallback of 36 it is 52 wide
    // and spans x -7 to 45, just short of the timeline's region at 48.
    const float stop = (mStop ? mStop->designSize().width : 36) + 16;
    mStopRegion = new DTRegionRect(kButtonX - stop / 2, top + kHeaderMid - stop / 2, stop, stop);
    const float width = timelineWidth();
    mTimelineRegion = new DTRegionRect(kTimelineX, top + kHeaderMid - kTimelineH / 2, width, kTimelineH);
    // The link outlives this object, so the function looks up sThis when called instead of keeping
    // a pointer to the panel.
    ddPlayLinks().openEditorPauseMenu = [] {
        if (EditUI::sThis) EditUI::sThis->openPauseUI();
    };
}

EditUI::~EditUI() {
    DD_ABORT_IF(sThis != this, "disappear");
    sThis = nullptr;
    // From here on the same link pauses the recording directly, as there is no panel left to open.
    ddPlayLinks().openEditorPauseMenu = [] { GameBmEdit::pauseRecording(); };
    delete mStopRegion;
    delete mTimelineRegion;
    for (DVTexture** t : {&mHeaderBg, &mStop, &mStart, &mTimeline, &mTimelineActive, &mTimelinePoint, &mTitle,
                          &mPadBg, &mBarPadBg, &mPadArrow, &mBubble})
        releaseTexture(*t);
    for (int i = 0; i < kPadButtons; ++i) {
        releaseTexture(mBtnOff[i]);
        releaseTexture(mBtnOn[i]);
    }
    for (int i = 0; i < kBarButtons; ++i) {
        releaseTexture(mBarOff[i]);
        releaseTexture(mBarOn[i]);
    }
}

float EditUI::headerTop() const {
    return gScrTopY;
}

// Both the touch region and the drawing take their width from here, so the point drawn on the
// timeline agrees with the place the finger seeks to.
float EditUI::timelineWidth() const {
    return mTimeline ? mTimeline->designSize().width : 224;
}

namespace {
// Minutes and seconds with at least two digits each: 125 gives 02:05.
std::string clockText(int seconds) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", seconds / 60, seconds % 60);
    return text;
}
}  // namespace

// The whole seconds of the play time, within the video.
int EditUI::elapsedSec() const {
    return std::clamp(int(BMNoteBase::ntPlayTime()), 0, std::max(0, int(mVideoSec)));
}

std::string EditUI::elapsedText() const {
    return clockText(elapsedSec());
}

std::string EditUI::remainingText() const {
    // Taken from the whole elapsed seconds, so the two clocks add up to the video's whole seconds.
    // A video of 200.7 s at 65.9 s shows 01:05 and 02:15.
    return clockText(std::max(0, int(mVideoSec) - elapsedSec()));
}

bool EditUI::paused() const {
    return DDStroke::dsmThis && DDStroke::dsmThis->mPause;
}

// A note due at t sits on the base line and later notes sit above it. At a speed of 240, a note
// 500 ms ahead is at (-0.5) * 240 + 240 = 120.
float EditUI::calcNoteTtoScreenY(int timeMs, float t) const {
    return (t - float(timeMs) / 1000) * speed() + kLineY;
}

// Inverts calcNoteTtoScreenY for the time and scales x into note positions. At a speed of 240 and
// t 10, the point (100, 120) gives 500 + 10000 = 10500 ms and position 201. Nothing is clamped or
// snapped here, and both callers replace the type.
NoteData EditUI::calcScreenPtoNoteTP(engine::Vec2 point, float t) const {
    const int time = int((kLineY - point.y) / speed() * 1000) + int(t * 1000);
    return NoteData{41, time, int((point.x - 34) * 3.047619f), 0};
}

// The inverse of the type table in padAction. A flick's low two parameter bits pick one of four
// buttons, so parameter 2 gives button 6. Traces have no button and give -1. Any other type
// aborts, which is why dvdDraw tests for commands before calling.
int EditUI::sNoteDataToEditPadBtn(const NoteData& row) {
    switch (row.mType) {
        case NOTE_TYPE_TAP:
            return 0;
        case NOTE_TYPE_FLICK:
            return 4 + int(row.mParam & 3);
        case NOTE_TYPE_CURVE:
            return 3;
        case NOTE_TYPE_TAP_SPEED:
            return 1;
        case NOTE_TYPE_TAP_FREEZE:
            return 2;
        case NOTE_TYPE_TAP_RADIATE:
            return 8;
        case NOTE_TYPE_TAP_SHARP:
            return 9;
        case NOTE_TYPE_TAP_SPAWN:
            return 10;
        case NOTE_TYPE_TRACE:
        case NOTE_TYPE_TRACE_REF:
            return -1;
        default:
            DD_ABORT_IF(true, "%d", row.mType);
            return -1;
    }
}

void EditUI::padAction(int button, int index) {
    GameBmEdit* edit = GameBmEdit::current();
    // The bound leaves out the table's last row, as the loops in nearestRow and commandAllowed do.
    if (!edit || index < 0 || index >= edit->mLength - 1) return;
    static const NOTE_TYPE kTypes[] = {NOTE_TYPE_TAP,        NOTE_TYPE_TAP_SPEED,  NOTE_TYPE_TAP_FREEZE,
                                       NOTE_TYPE_CURVE,      NOTE_TYPE_FLICK,      NOTE_TYPE_FLICK,
                                       NOTE_TYPE_FLICK,      NOTE_TYPE_FLICK,      NOTE_TYPE_TAP_RADIATE,
                                       NOTE_TYPE_TAP_SHARP,  NOTE_TYPE_TAP_SPAWN};
    DD_ABORT_IF(button < 0 || button >= kPadButtons, "EDIT_BTN_?? %d", button);
    // Has to come before the type lookup, because kTypes has eleven entries, one for each button
    // that sets a type.
    if (button == kBtnDelete) {
        edit->removeNote(index);
        closeEditPad();
        return;
    }
    NoteData row = edit->mNotes[index];
    // A trace becomes a single note at its first point: its point array goes once the row no
    // longer refers to it (the catcher showing it is remade first).
    NoteData* points = row.mType == NOTE_TYPE_TRACE_REF ? row.traceRef() : nullptr;
    row.mType = kTypes[button];
    // Buttons 4 to 7 carry the flick's direction, 0 to 3. The other types start with parameter 0,
    // so nothing of the old type's parameter is left.
    row.mParam = row.mType == NOTE_TYPE_FLICK ? button - 4 : 0;
    edit->changeNote(index, row, true);
    // A null pointer here, for a row that was not a trace, makes this do nothing. The pad stays
    // open, so another type can be chosen for the same note.
    delete[] points;
}

void EditUI::showHint(const Hint& hint) {
    const std::string text = GetLocalizationString(hint.text);
    // Only the first newline splits the text. A text without one is placed midway between the two
    // line heights.
    const size_t cut = text.find('\n');
    std::vector<std::pair<std::string, float>> lines;
    if (cut == std::string::npos) {
        lines.emplace_back(text, (hint.firstY + hint.secondY) / 2);
    } else {
        lines.emplace_back(text.substr(0, cut), hint.firstY);
        lines.emplace_back(text.substr(cut + 1), hint.secondY);
    }
    for (const auto& [line, y] : lines) {
        DVTexture* picture =
            DVTexture::newStringAutoSizeWidthClamp(line, 1, "fonts/font.ttf", hint.fontSize, hint.widthLimit);
        new DVDTexRectPop(picture, kHintX, y, kHintColour, 0, hint.frames);
        // The pop-up holds its own reference.
        if (picture) picture->release();
    }
    // Made last, the bubble stands first in its card and is drawn under the text.
    new DVDTexRectPop(mBubble, kHintX, hint.bubbleY, 0xFFFFFFFFu, 0, hint.frames);
}

void EditUI::openPauseUI() {
    // Returning while already paused lets header call this on each frame of a timeline hold
    // without stacking views or resetting the edit state.
    if (paused() || !DDStroke::dsmThis) return;
    DDStroke::dsmThis->mPause = true;
    if (DDMusicPlayer::sMU) DDMusicPlayer::sMU->muPause();
    GameBmEdit* edit = GameBmEdit::current();
    // The save state is judged at this moment and is not refreshed while the view is open, though
    // the save button checks it again.
    buildPauseItems(edit && edit->saveQualify());
    new MNView(sPauseItems);
    // Editing starts with no state and no finger, whatever was left from the last pause.
    mState = kStateNone;
    mFinger = DIFingers::kCount;
    if (!mHintPaused) {
        mHintPaused = true;
        showHint(sHintPaused);
    }
}

void EditUI::closePauseUI() {
    if (MNView::sThis) MNView::sThis->mnvAllClose();
    if (DDStroke::dsmThis) DDStroke::dsmThis->mPause = false;
    if (DDMusicPlayer::sMU) DDMusicPlayer::sMU->muPlay();
    // dvdDraw draws a pad whenever its open flag is set, paused or not, so both are closed before
    // play goes on.
    closeEditPad();
    closeEditBarPad();
    if (!mHintResumed) {
        mHintResumed = true;
        showHint(sHintResumed);
    }
}

void EditUI::seekTo(float sec) {
    DDMusicPlayer* mu = DDMusicPlayer::sMU;
    if (!mu) return;
    // The inner max keeps the upper bound at 0 for a video shorter than the end margin; std::clamp
    // needs its bounds in order.
    mu->muSeek(std::clamp(sec, 0.0f, std::max(0.0f, mVideoSec - GameBmEdit::kEndMarginSec)));
    // The play time is read after the seek, so the catchers are made for the new place in the
    // chart.
    if (GameBmEdit* edit = GameBmEdit::current()) edit->produceCatcherInTime(BMNoteBase::ntPlayTime());
}

void EditUI::header() {
    // Each region owns one bit of the press mask, numbered by its slot.
    if (gInputPress() & (u32(1) << mStopRegion->dtrSlot())) {
        if (paused()) {
            closePauseUI();
        } else {
            openPauseUI();
        }
        // A press on the button ends the header's work for this frame, so the timeline can't seek
        // in the same frame.
        return;
    }
    const int finger = DITouch::ditRegionToFinger(*mTimelineRegion);
    if (finger >= DIFingers::kCount) {
        mTimelineFrames = 0;
        return;
    }
    // The first four frames of a touch are ignored, so a brush over the timeline does nothing.
    // From the fifth frame on the stage is paused and follows the finger.
    if (++mTimelineFrames <= kTimelineHoldFrames) return;
    openPauseUI();
    const float width = timelineWidth();
    // The finger's share of the timeline's width. With a width of 224, x 160 gives (160 - 48) /
    // 224 = 0.5, half way through the video. A finger beyond either end counts as being at that
    // end.
    const float share = std::clamp((gInputFinger(u32(finger)).current.x - kTimelineX) / width, 0.0f, 1.0f);
    seekTo(share * mVideoSec);
}

int EditUI::daAction() {
    // Runs first because it can pause or resume; the test below then acts on the new state within
    // the same frame.
    header();
    if (paused()) {
        pauseAction();
    } else if (!mHintSave && BMNoteBase::ntPlayTime() > kSaveHintAfterSec) {
        const GameBmEdit* edit = GameBmEdit::current();
        // Asked again each frame of play until the chart qualifies, then the flag keeps the hint
        // from coming back.
        if (edit && edit->saveQualify()) {
            mHintSave = true;
            showHint(sHintSave);
        }
    }
    return 1;
}

// Finds a finger that landed this frame inside the editing field, the lowest index first, or
// kCount. On a 480-high screen with gScrTopY 0 the field runs from y 63 to 429 and stops above the
// footer, so presses on cancel and save don't edit the chart. A finger that was already down is
// not taken up.
int EditUI::newPress() const {
    const float top = gScrTopY + kFieldTop, bottom = gScrTopY + kFieldTop + gScrH - kFieldCut;
    for (int i = 0; i < DIFingers::kCount; ++i) {
        const DIFinger& f = gInputFinger(u32(i));
        if (f.down() && f.frameCount == 0 && f.current.y >= top && f.current.y <= bottom) return i;
    }
    return DIFingers::kCount;
}

// Measures on the screen, so the row chosen depends on the play time and the speed. A row 30 units
// off both ways (1800) is near enough; one 40 and 30 off (2500) is not. Returns -1 when none is
// near.
int EditUI::nearestRow(const engine::Vec2& at, float t) const {
    const GameBmEdit* edit = GameBmEdit::current();
    if (!edit) return -1;
    int best = -1;
    float bestD = kPickSquared;
    for (int i = 0; i < edit->mLength - 1; ++i) {
        const NoteData& row = edit->mNotes[i];
        const float dx = gBMNotePtoFieldX(row.mP) - at.x, dy = calcNoteTtoScreenY(row.mT, t) - at.y;
        const float d = dx * dx + dy * dy;
        // At equal distances the later row wins.
        if (d <= bestD) {
            bestD = d;
            best = i;
        }
    }
    return best;
}

void EditUI::pauseAction() {
    // The catchers follow seeks while the stage is paused.
    DSAction::daActionProcess(DA_NOTE);
    switch (mState) {
        case kStateNone:
            epStateNone();
            break;
        case kStatePress:
            epStatePress();
            break;
        case kStateSeek:
            epStateSeek();
            break;
        case kStateDrag:
            epStateDrag();
            break;
        case kStatePad:
            epStatePad();
            break;
        case kStateBarPad:
            epStateBarPad();
            break;
        // An unknown state falls back to waiting for a press.
        default:
            mState = kStateNone;
            break;
    }
}

// Decides what a new press is for, in order of priority: a note near the finger, then the base
// line, then the open field. The field state covers both scrolling and tapping in a new note.
void EditUI::epStateNone() {
    const int f = newPress();
    if (f >= DIFingers::kCount) return;
    mFinger = f;
    // mPress stays where the finger landed, while mLastPoint follows it, so that the last place
    // touched is still known once the finger has lifted.
    mPress = mLastPoint = gInputFinger(u32(f)).current;
    mCounter = 0;
    mMoved = false;
    const float t = BMNoteBase::ntPlayTime();
    mIndex = nearestRow(mPress, t);
    if (mIndex >= 0) {
        mState = kStatePress;
        return;
    }
    // The line takes touches from y 220 to 260.
    if (std::fabs(mPress.y - kLineY) <= kLineReach && t >= kEarliestCommandSec) {
        if (commandAllowed(int(t * 1000))) {
            // No row exists yet; the first position button chosen on the pad adds one.
            mIndex = -1;
            mPadArrowX = gBMLaneNtoFieldX(gBMNotePtoLaneN(BMNoteCatcher::ncSnappedPosition(mPress.x)));
            mState = kStateBarPad;
        } else {
            // Too close to another command: the press gets a sound and is dropped, and the state
            // stays as it was.
            engine::AudioEngine::getInstance().playEffect(kSelectSound);
            mFinger = DIFingers::kCount;
        }
        return;
    }
    mState = kStateSeek;
}

// Compares with the commands on both sides. One at 10000 ms blocks 5000 to 15000 ms, both ends
// included. Without an editor nothing is allowed.
bool EditUI::commandAllowed(int ms) const {
    const GameBmEdit* edit = GameBmEdit::current();
    if (!edit) return false;
    for (int i = 0; i < edit->mLength - 1; ++i) {
        const NoteData& row = edit->mNotes[i];
        if (row.mType == NOTE_TYPE_COMMAND && std::abs(row.mT - ms) <= kCommandSpacingMs) return false;
    }
    return true;
}

void EditUI::epStatePress() {
    const DIFinger& f = gInputFinger(u32(mFinger));
    const GameBmEdit* edit = GameBmEdit::current();
    if (f.down()) {
        ++mCounter;
        mLastPoint = f.current;
        // Only vertical speed turns the press into a seek. This is tested before the hold, so a
        // finger that is scrolling doesn't pick the note up.
        if (std::fabs(f.movement.y) > kPressSpeed) {
            // The ninth frame of holding starts the drag. Commands are kept out by the type test,
            // so they can't be dragged.
            mState = kStateSeek;
        } else if (mCounter >= kDragFrames && edit && mIndex >= 0 && mIndex < edit->mLength - 1 &&
                   edit->mNotes[mIndex].mType <= NOTE_TYPE_TRACE_REF) {
            mState = kStateDrag;
        }
        return;
    }
    if (edit && mIndex >= 0 && mIndex < edit->mLength - 1 && edit->mNotes[mIndex].mType == NOTE_TYPE_COMMAND) {
        mPadArrowX = gBMNotePtoFieldX(edit->mNotes[mIndex].mP);
        mState = kStateBarPad;
        mCounter = kBarPadSettleFrames;
        mFinger = DIFingers::kCount;
        return;
    }
    if (edit && mIndex >= 0 && mIndex < edit->mLength - 1 && edit->mNotes[mIndex].mType <= NOTE_TYPE_TRACE_REF) {
        const NoteData& row = edit->mNotes[mIndex];
        // Reached when the finger lifts before a drag or seek began. The height is worked out now,
        // because it decides on which side of the note the pad goes.
        openEditPad(gBMNotePtoFieldX(row.mP), calcNoteTtoScreenY(row.mT, BMNoteBase::ntPlayTime()), mIndex);
        mState = kStatePad;
    } else {
        mState = kStateNone;
    }
    mFinger = DIFingers::kCount;
}

// Scrolls the music with the finger and, when the finger lifts, decides whether the press was a
// tap that adds a note.
void EditUI::epStateSeek() {
    const DIFinger& f = gInputFinger(u32(mFinger));
    if (f.down()) {
        ++mCounter;
        mLastPoint = f.current;
        // Stays set once the finger has gone 16 units up or down, so coming back to the start does
        // not make the press a tap again.
        if (std::fabs(f.current.y - mPress.y) >= kTapSlop) mMoved = true;
        const float v = f.movement.y;
        if (v * v > 0.0001f && DDMusicPlayer::sMU)
            seekTo(DDMusicPlayer::sMU->mTime + v / GameBm::kSpeedBase * 1.5f);
        return;
    }
    // A tap lasts at most 10 frames. The note goes where the finger landed, with its position
    // snapped afterwards.
    if (mCounter <= kTapFrames && !mMoved) {
        NoteData row = calcScreenPtoNoteTP(mPress, BMNoteBase::ntPlayTime());
        if (row.mT > kEarliestTapMs) {
            row.mType = NOTE_TYPE_TAP;
            row.mP = BMNoteCatcher::ncSnappedPosition(mPress.x);
            GameBmEdit* edit = GameBmEdit::current();
            // A full table takes no more rows: refused as the recorder refuses.
            if (edit && edit->appendNote(row) < 0) engine::AudioEngine::getInstance().playEffect(kSelectSound);
        }
    }
    mFinger = DIFingers::kCount;
    mState = kStateNone;
}

// Moves the held note with the finger. Each change takes the row out and appends a changed copy,
// so mIndex has to be renewed every time.
void EditUI::epStateDrag() {
    GameBmEdit* edit = GameBmEdit::current();
    const DIFinger& f = gInputFinger(u32(mFinger));
    if (!edit || mIndex < 0 || mIndex >= edit->mLength - 1) {
        // The row can be gone, for instance when appendNote gave -1 in the frame before.
        mState = kStateNone;
        return;
    }
    if (!mHintDragged) {
        mHintDragged = true;
        showHint(sHintDrag);
    }
    if (!f.down()) {
        // Dragged off the side: the note goes.
        if (mLastPoint.x < kDragEdge || mLastPoint.x > 320 - kDragEdge) edit->removeNote(mIndex);
        mFinger = DIFingers::kCount;
        mState = kStateNone;
        return;
    }
    mLastPoint = f.current;
    const float t = BMNoteBase::ntPlayTime();
    // A copy, not a reference, as the row itself is removed below while the old values are still
    // in use.
    const NoteData old = edit->mNotes[mIndex];
    // The point above the finger sets the time. At a speed of 240, 16 units are about 67 ms, so
    // the note lies that much later than the finger's own height.
    NoteData row = calcScreenPtoNoteTP(engine::Vec2(f.current.x, f.current.y - kDragAbove), t);
    row.mType = old.mType;
    row.mParam = old.mParam;
    // Between the edges the note snaps; beyond them it keeps the raw position, limited to 0 to
    // NOTE_W on the next line, so it is seen leaving the field.
    if (f.current.x >= kDragEdge && f.current.x <= 320 - kDragEdge) row.mP = BMNoteCatcher::ncSnappedPosition(f.current.x);
    row.mP = std::clamp(row.mP, 0, NOTE_W);
    row.mT = std::clamp(row.mT, int(GameBmEdit::kRecordFromSec * 1000), edit->latestMs());
    // A resting finger leaves the row alone instead of remaking it each frame.
    if (row.mT == old.mT && row.mP == old.mP) return;
    if (old.mType == NOTE_TYPE_TRACE_REF) {
        // A trace moves as a whole, its points kept within the outer lane centres.
        const NoteData* from = old.traceRef();
        int count = 0, low = NOTE_W, high = 0;
        // Finds the trace's extent. The list ends at the first point with a parameter other than
        // 0, which is counted too, or at the maximum.
        while (count < kVazadeTracePointMax) {
            low = std::min(low, from[count].mP);
            high = std::max(high, from[count].mP);
            if (from[count++].mParam != 0) break;
        }
        // The shift is cut so that the outermost points stay within the limits. With points from
        // 200 to 500 it may run from 76 - 200 = -124 to 691 - 500 = 191.
        const int dp = std::clamp(row.mP - old.mP, kLeftLane - low, kRightLane - high);
        const int dt = row.mT - old.mT;
        // The points go into a new array before removeNote is called, so the old ones are read
        // while their row still stands.
        NoteData* points = gVazadeNewTraceRef();
        for (int k = 0; k < count; ++k) {
            points[k] = from[k];
            points[k].mT += dt;
            points[k].mP += dp;
        }
        // The cut shift can differ from what the finger asked for, so the row takes the position
        // its first point really got.
        row.mP = points[0].mP;
        row.setTraceRef(points);
    }
    edit->removeNote(mIndex);
    mIndex = edit->appendNote(row);
}

void EditUI::epStateBarPad() {
    GameBmEdit* edit = GameBmEdit::current();
    if (!edit) return;
    // Waits ten frames before a new command's pad opens, so a finger that only crosses the line
    // can still scroll.
    if (mCounter < kBarPadSettleFrames) {
        ++mCounter;
        const DIFinger& f = gInputFinger(u32(mFinger));
        if (mFinger < DIFingers::kCount && f.down() && std::fabs(f.current.y - mPress.y) >= kBarSeekMove) {
            mState = kStateSeek;
            // Marks the press as moved, so that lifting the finger soon after does not add a note
            // in epStateSeek.
            mMoved = true;
            return;
        }
        if (mCounter < kBarPadSettleFrames) return;
        openEditBarPad(160, kLineY, mIndex);
        // The finger that opened the pad is let go; padTouch then waits for a fresh press, and a
        // long hold can't choose a button.
        mFinger = DIFingers::kCount;
        return;
    }
    const int button = padTouch(mBarButtons, kBarButtons, kBarCellW, kBarCellH, mBarButton);
    if (button == kPadOutside) {
        closeEditBarPad();
        return;
    }
    if (button < 0) return;
    if (button == kBarDelete) {
        // With -1 no command has been placed yet, so delete just closes the pad.
        if (mIndex >= 0) edit->removeNote(mIndex);
        closeEditBarPad();
        return;
    }
    const BLPOS pos = sBarBtnToBLPos[button];
    // Once the first button has added the command, mIndex points at it, and further buttons change
    // its position instead of adding more.
    if (mIndex >= 0 && mIndex < edit->mLength - 1 && edit->mNotes[mIndex].mType == NOTE_TYPE_COMMAND) {
        NoteData row = edit->mNotes[mIndex];
        row.mParam = pos;
        edit->changeNote(mIndex, row, true);
    } else {
        mIndex = edit->appendNote(
            NoteData{NOTE_TYPE_COMMAND, int(BMNoteBase::ntPlayTime() * 1000), kVazadeCommandBaseLine, pos});
        // The table is full: the pad closes with the refusing sound.
        if (mIndex < 0) {
            engine::AudioEngine::getInstance().playEffect(kSelectSound);
            closeEditBarPad();
        }
    }
}

// Spreads the eight cells evenly about x. At 160 their centres run from 27 to 293, 38 apart. The
// drawing and the touch test both use these centres.
void EditUI::openEditBarPad(float x, float y, int index) {
    mIndex = index;
    for (int i = 0; i < kBarButtons; ++i) mBarButtons[i] = engine::Vec2(x + (float(i) - 3.5f) * kBarCellW, y);
    mBarPadOpen = true;
}

void EditUI::closeEditBarPad() {
    mBarPadOpen = false;
    mState = kStateNone;
    mFinger = DIFingers::kCount;
}

// The position must be one of the table's: 8 gives button 6, while 6 or 7 aborts.
int EditUI::sBLPosToBarBtn(BLPOS pos) {
    for (int i = 0; i < kBarButtons - 1; ++i) {
        if (sBarBtnToBLPos[i] == pos) return i;
    }
    DD_ABORT_IF(true, "bp=%d", pos);
    return -1;
}

void EditUI::openEditPad(float x, float y, int index) {
    mIndex = index;
    mPadX = 160;
    // The pad goes below a note that is above the base line, and above any other. A note at y 120
    // gets its pad at 262.5, one at y 300 at 157.5.
    mPadY = y < kLineY ? y + kPadOffset : y - kPadOffset;
    mPadArrowX = x;
    for (int i = 0; i < kPadButtons; ++i) {
        // Four columns and three rows about the pad's centre, with columns at x 77.5, 132.5, 187.5
        // and 242.5. Button 6 is in the third column of the middle row.
        mButtons[i] = engine::Vec2(mPadX + (float(i % 4) - 1.5f) * kPadCell, mPadY + (float(i / 4) - 1) * kPadCell);
    }
    mPadOpen = true;
    mFinger = DIFingers::kCount;
}

// Also ends the pad's state, so the next press is judged afresh by epStateNone.
void EditUI::closeEditPad() {
    mPadOpen = false;
    mState = kStateNone;
    mFinger = DIFingers::kCount;
}

// Follows one press on a grid of cells. A button counts when the finger lifts, and its number is
// returned in that frame alone. kPadOutside reports a new press that hit no cell, and kPadHeld
// stands for nothing to do, whether a finger is down or not. The held argument keeps the cell
// between frames.
int EditUI::padTouch(const engine::Vec2* centres, int count, float cellW, float cellH, int& held) {
    auto inside = [cellW, cellH](const engine::Vec2& d) {
        return std::fabs(d.x) <= cellW / 2 && std::fabs(d.y) <= cellH / 2;
    };
    if (mFinger < DIFingers::kCount) {
        const DIFinger& f = gInputFinger(u32(mFinger));
        if (f.down()) {
            mLastPoint = f.current;
            return kPadHeld;
        }
        mFinger = DIFingers::kCount;
        // Lifting away from the cell first touched cancels the press, so a player can slide off a
        // wrong button.
        return inside(mLastPoint - centres[held]) ? held : kPadHeld;
    }
    const int f = newPress();
    if (f >= DIFingers::kCount) return kPadHeld;
    const engine::Vec2 at = gInputFinger(u32(f)).current;
    // Neighbouring cells share their borders; a press exactly on one goes to the lower number.
    for (int i = 0; i < count; ++i) {
        if (!inside(at - centres[i])) continue;
        mFinger = f;
        held = i;
        mLastPoint = at;
        return kPadHeld;
    }
    return kPadOutside;
}

void EditUI::epStatePad() {
    // In this state mCounter holds the touched button instead of a frame count. dvdDraw reads it
    // to light that button, which is right only while mFinger names a finger.
    const int button = padTouch(mButtons, kPadButtons, kPadCell, kPadCell, mCounter);
    if (button == kPadOutside) {
        closeEditPad();
    } else if (button >= 0) {
        padAction(button, mIndex);
    }
}

int EditUI::dvdDraw() {
    engine::GLStateCache::setBlending(true);
    engine::GLStateCache::blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    const float top = headerTop(), mid = top + kHeaderMid;
    if (mHeaderBg) mHeaderBg->drawAtPoint(160, top + mHeaderBg->designSize().height / 2);
    if (DVTexture* button = paused() ? mStart : mStop) button->drawAtPoint(kButtonX, mid);
    if (mTitle) mTitle->drawAtPoint(160, top + 7);
    const float width = timelineWidth();
    const float t = BMNoteBase::ntPlayTime();
    // Without a video length the share is 0, which also avoids dividing by it.
    const float share = mVideoSec > 0 ? std::clamp(t / mVideoSec, 0.0f, 1.0f) : 0;
    if (mTimeline) mTimeline->drawAtPoint(kTimelineX + width / 2, mid);
    if (mTimelineActive && share > 0) {
        const float h = mTimelineActive->designSize().height;
        // Drawn about its centre, so half the played width is added to keep the left end fixed. A
        // quarter of 224 is 56 wide, centred at 76, with the point at 104.
        mTimelineActive->drawAtPoint(kTimelineX + width * share / 2, mid, width * share, h);
    }
    if (mTimelinePoint) mTimelinePoint->drawAtPoint(kTimelineX + width * share, mid);
    if (DDFont* font = DDFont::sThis[5]) {
        font->gPringEntry(kTimelineX, top + 27, 10, DDColor(0xFFFFFFFFu), elapsedText().c_str());
        font->gPringEntry(272, top + 27, 10, DDColor(0xFFFFFFFFu), remainingText().c_str());
    }
    if (mPadOpen) {
        const GameBmEdit* edit = GameBmEdit::current();
        // Checks the row before asking for its button, since a command would abort there. A trace
        // gives -1 and lights nothing.
        const int lit = edit && mIndex >= 0 && mIndex < edit->mLength - 1 && edit->mNotes[mIndex].mType < NOTE_TYPE_COMMAND
                            ? sNoteDataToEditPadBtn(edit->mNotes[mIndex])
                            : -1;
        if (mPadBg) mPadBg->drawAtPoint(mPadX, mPadY, 4 * kPadCell + 16, 3 * kPadCell + 16);
        if (mPadArrow) {
            const bool below = mPadY > kLineY;
            const float ay = below ? mPadY - 1.5f * kPadCell - 14 : mPadY + 1.5f * kPadCell + 14;
            mPadArrow->drawAtPoint(mPadArrowX, ay, 24, below ? -16 : 16);
        }
        for (int i = 0; i < kPadButtons; ++i) {
            // The note's present type is lit together with the button under the finger, so a
            // choice can be seen before it is made.
            DVTexture* b = i == lit || (mFinger < DIFingers::kCount && mCounter == i) ? mBtnOn[i] : mBtnOff[i];
            if (b) b->drawAtPoint(mButtons[i].x, mButtons[i].y, kPadCell - 4, kPadCell - 4);
        }
    }
    if (mBarPadOpen) {
        const GameBmEdit* edit = GameBmEdit::current();
        const bool existing = edit && mIndex >= 0 && mIndex < edit->mLength - 1 &&
                              edit->mNotes[mIndex].mType == NOTE_TYPE_COMMAND;
        int lit = -1;
        // Searches the table here rather than through sBLPosToBarBtn, which aborts on a position
        // it lacks; in this loop such a position just leaves no button lit. A command still to be
        // placed lights none either.
        for (int i = 0; existing && i < kBarButtons - 1; ++i) {
            if (sBarBtnToBLPos[i] == edit->mNotes[mIndex].paramLow()) lit = i;
        }
        if (mBarPadBg) mBarPadBg->drawAtPoint(160, kLineY, kBarButtons * kBarCellW + 16, kBarCellH + 16);
        for (int i = 0; i < kBarButtons; ++i) {
            // mBarButton keeps its last value after the finger lifts, so it counts only while
            // mFinger is valid.
            DVTexture* b = i == lit || (mFinger < DIFingers::kCount && mBarButton == i) ? mBarOn[i] : mBarOff[i];
            if (b) b->drawAtPoint(mBarButtons[i].x, mBarButtons[i].y, kBarCellW - 2, kBarCellH - 4);
        }
    }
    return 1;
}
