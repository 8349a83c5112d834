#pragma once
// The calibration panel over the calibration stage: the timing offset in frames between a minus
// and a plus button, and an OK button that keeps the offset and ends the stage. The offset is
// measured from the player's hits: each judged press moves it to minus the mean distance of the
// presses from their notes on the music clock, so that a player who is steadily late gets notes
// due later. Once the player steps the offset by hand, the measurement stops and the hand's value
// stands.
#include <string>
#include <vector>

#include "Classes/DDSystem/dsAction.h"

class MNView;

class CalibUI : public DSAction {
  public:
    static constexpr float kOffsetStep = 1.0f / 60.0f;
    static constexpr float kOffsetLimit = 0.75f;

    // Builds the panel and applies the saved calibration.
    CalibUI();
    ~CalibUI() override;
    // Does nothing; the panel's items run themselves.
    int daAction() override;

    // Clamps the offset (seconds), makes it the music clock's timing offset, moves the base line
    // with it and shows it in frames.
    void adjust(float offset);
    // A calibration note was judged dt seconds off its time (play time).
    void measure(float dt);
    float offset() const { return mOffset; }
    // Whether the offset comes from the hits (false once stepped by hand).
    bool measuring() const { return mMeasuring; }
    int hitCount() const { return int(mErrors.size()); }
    // The text the panel shows for an offset: frames with sign ("%+2.0f").
    static std::string offsetText(float offset);

    static void mnMinus(MNView* view);
    static void mnPlus(MNView* view);
    static void mnOK(MNView* view);

    static CalibUI* sThis;

  private:
    void step(float delta);
    float mOffset = 0;
    bool mMeasuring = true;
    // The presses' distances from their notes on the music clock, seconds.
    std::vector<float> mErrors;
};

// The calibration video's id (setting "calibration_video_id", environment QUILMORA_CALIBRATION_VIDEO).
std::string gCalibVID();
