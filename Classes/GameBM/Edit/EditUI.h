#pragma once
// The recording stage's screen: a header with the stop/start button, the chart's title, the
// timeline and the elapsed and remaining time; while stopped, the field is an editor (touch a note
// for its pad, touch empty field to add a tap, drag the field to scroll through time) and the
// pause screen at the bottom cancels or saves.
#include <string>

#include "Classes/DDSystem/LocalizationString.h"
#include "Classes/DDSystem/diTouch.h"
#include "Classes/DDSystem/dsAction.h"
#include "Classes/DDSystem/dvVision.h"
#include "Classes/GameBM/bmBaseLine.h"
#include "Classes/GameBM/bmVazade.h"

class DVTexture;
class GameBmEdit;

class EditUI : public DSAction, public DVDraw {
  public:
    enum : int { kStateNone = 0, kStatePress = 1, kStateDrag = 2, kStateSeek = 3, kStatePad = 4, kStateBarPad = 5 };
    static constexpr int kPadButtons = 12;
    static constexpr int kBtnDelete = 11;
    static const char* const sTexBtnFilename[kPadButtons];
    static const char* const sTexBtnFilename2[kPadButtons];
    // The base line pad: seven places and delete.
    static constexpr int kBarButtons = 8;
    static constexpr int kBarDelete = 7;
    static const char* const sTexBarBtnFilename[kBarButtons];
    static const char* const sTexBarBtnFilename2[kBarButtons];
    static const BLPOS sBarBtnToBLPos[kBarButtons - 1];
    // The button of a base line place (fatal for a place without one).
    static int sBLPosToBarBtn(BLPOS pos);

    // A hint: its text (one line, or two split at the line feed) centred at x 160 over the large
    // bubble, for a number of frames.
    struct Hint {
        MSD_STRING_TYPE text;
        float fontSize, widthLimit;
        // The lines' y; a text of one line sits midway.
        float firstY, secondY;
        float bubbleY;
        int frames;
    };
    static const Hint sHintPaused, sHintResumed, sHintSave, sHintDrag;

    explicit EditUI(const std::string& title);
    ~EditUI() override;
    int daAction() override;
    int dvdDraw() override;

    void openPauseUI();
    void closePauseUI();
    void pauseAction();
    void openEditPad(float x, float y, int index);
    void closeEditPad();
    void openEditBarPad(float x, float y, int index);
    void closeEditBarPad();

    // The field y of a row's time while the base line sits at the editor position.
    float calcNoteTtoScreenY(int timeMs, float t) const;
    // The row a touched point stands for (type 41 until the caller sets it).
    NoteData calcScreenPtoNoteTP(engine::Vec2 point, float t) const;
    // The pad button that shows a row's kind (-1 for a trace).
    static int sNoteDataToEditPadBtn(const NoteData& row);
    // Performs a pad button on a row.
    void padAction(int button, int index);

    bool paused() const;
    float headerTop() const;
    // The timeline's width in field units (it starts at x 48).
    float timelineWidth() const;
    // The header's clock: the elapsed and the remaining time of the video, "mm:ss".
    std::string elapsedText() const;
    std::string remainingText() const;

    int mState = kStateNone;
    int mIndex = -1;
    int mCounter = 0;
    int mFinger = DIFingers::kCount;
    engine::Vec2 mPress, mLastPoint;
    bool mMoved = false;
    float mVideoSec;
    int mTimelineFrames = 0;
    // The pad: its centre, and each button's centre.
    float mPadX = 0, mPadY = 0, mPadArrowX = 160;
    engine::Vec2 mButtons[kPadButtons];
    bool mPadOpen = false;
    engine::Vec2 mBarButtons[kBarButtons];
    int mBarButton = 0;
    bool mBarPadOpen = false;
    // The hints shown once a stage: editing (on the first pause), recording again (on the first
    // resume), moving a note (on the first drag), and saving (once the chart can be saved).
    bool mHintPaused = false, mHintResumed = false, mHintDragged = false, mHintSave = false;

    static EditUI* sThis;

  private:
    // Pops up a hint's text over its bubble for the hint's frames.
    void showHint(const Hint& hint);
    int elapsedSec() const;
    void header();
    void epStateNone();
    void epStatePress();
    void epStateSeek();
    void epStatePad();
    // Follows a finger on a pad of `count` buttons (cells of cellW x cellH around their centres):
    // the button a finger pressed on it was released on, kPadOutside for a new press outside
    // every button, otherwise kPadHeld. `held` is the button pressed.
    enum : int { kPadHeld = -1, kPadOutside = -2 };
    int padTouch(const engine::Vec2* centres, int count, float cellW, float cellH, int& held);
    void epStateDrag();
    void epStateBarPad();
    // Whether a base line command may be added at ms: none other within 5 s.
    bool commandAllowed(int ms) const;
    // The finger that touched down this frame inside the edit field, or kCount.
    int newPress() const;
    int nearestRow(const engine::Vec2& at, float t) const;
    void seekTo(float sec);

    DVTexture* mHeaderBg = nullptr;
    DVTexture* mStop = nullptr;
    DVTexture* mStart = nullptr;
    DVTexture* mTimeline = nullptr;
    DVTexture* mTimelineActive = nullptr;
    DVTexture* mTimelinePoint = nullptr;
    DVTexture* mTitle = nullptr;
    DVTexture* mPadBg = nullptr;
    DVTexture* mBarPadBg = nullptr;
    DVTexture* mPadArrow = nullptr;
    DVTexture* mBubble = nullptr;
    DVTexture* mBtnOff[kPadButtons] = {};
    DVTexture* mBtnOn[kPadButtons] = {};
    DVTexture* mBarOff[kBarButtons] = {};
    DVTexture* mBarOn[kBarButtons] = {};
    DTRegionRect* mStopRegion = nullptr;
    DTRegionRect* mTimelineRegion = nullptr;
};
