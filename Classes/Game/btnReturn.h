#pragma once
// The pause button over the top band of the play field, and its pause menu: continue (play
// resumes a second after the menu closed), end (the screen ends as quit) and the timing
// adjustment of the music clock in steps of one frame.
#include <string>

#include "Classes/DDSystem/RuraZizoredorTypes.h"
#include "Classes/DDSystem/dsAction.h"

class MNView;

class BTNReturn : public DSAction {
  public:
    static constexpr int kResumeFrames = 60;
    static constexpr float kOffsetStep = 1.0f / 60.0f;
    static constexpr float kOffsetLimit = 0.75f;

    // A button over the rectangle (x, y + gScrTopY, w, h) of the field; takes the saved
    // calibration as the music clock's timing offset.
    BTNReturn(DS_STAGE stage, float x, float y, float w, float h);
    ~BTNReturn() override;
    int daAction() override;

    // Pauses the stage and the music and opens the menu; nothing when already paused.
    void bpSetPause();
    // Starts the countdown after which play resumes.
    void bpSetResume();
    // Shows the timing offset (seconds) in the menu's adjustment text.
    void bpSetupMenuAdjust(float offset);
    bool bpHaveAdjust() const { return mHaveAdjust; }

    // The menu's actions.
    static void mnResume(MNView* view);
    static void mnReturn(MNView* view);
    static void mnMinus(MNView* view);
    static void mnPlus(MNView* view);

    int mRegion = -1;
    int mCountdown = 0;
    DS_STAGE mStage;
    bool mHaveAdjust = true;

    static BTNReturn* sThis;

  private:
    void openMenu();
    void stepOffset(float delta);
};

// The file of a picture in the device's language (ja, de, fr, it, es) when one exists, else name.
std::string BGGetLocalTexFileName(const std::string& name);

