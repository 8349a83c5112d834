#pragma once
// The play stages: S90GamePlay is the base of every stage that shows notes (note pictures, hit
// effects by skin, the video, the note scheduler); S92Tutorial plays the built-in tutorial chart
// with its hints, S94Youtube plays a published chart (stage 5) or the chart being edited (stage 3).
#include <string>

#include "Classes/DDSystem/RuraZizoredor.h"

class VazadeData;

class S90GamePlay : public DDStroke {
  public:
    S90GamePlay();
    ~S90GamePlay() override;
    // The note scheduler, the note pictures, the effects of the player's skin.
    void dsCreateObject() override;
    void dsDeleteObject() override;

    void dsSetMarkTexEmerald();
    void dsSetOXBubble();
    void dsSetOXSimple();
    void dsSetSkinEmerald();
    void dsSetSkinSimple();
    void dsSetNotesEmerald();
    void dsSetNotesSimple();

    // Shows the chart's video behind the field / stops and hides it.
    void gpPlayYoutube(VazadeData* chart);
    void gpStopYoutube();

    // Holds record (retained) as the chart record of the plays (none: an empty record is made);
    // it outlives the play screen, which reads it for the screen that follows.
    static void gpSetRecord(VazadeData* record);
    // The chart record of the plays (none before a play screen was made).
    static VazadeData* gpRecord();

  protected:
    // The scheduler and the pictures with the effects of one skin (1 simple, else bubble).
    void createPlay(int skin);
};

class S92Tutorial : public S90GamePlay {
  public:
    void dsCreateObject() override;
    void dsDeleteObject() override;
};

class S94Youtube : public S90GamePlay {
  public:
    void dsCreateObject() override;
    void dsDeleteObject() override;
};

// The chart viewer (4): the chart's notes without the video and without judgement, scrubbed by
// dragging, with a footer that goes back or starts a paid play of the chart.
class S97VazadeViewer : public S90GamePlay {
  public:
    void dsCreateObject() override;
    void dsDeleteObject() override;
};

// The recording stage (6): the chart being edited or a new one, recorded by touching along with
// the video and edited on the editor's screen.
class S95YoutubeRecord : public S90GamePlay {
  public:
    void dsCreateObject() override;
    void dsDeleteObject() override;
};

// The tutorial video's id (setting "tutorial_video_id", environment QUILMORA_TUTORIAL_VIDEO).
std::string gTutoVID();

// Makes the game system build these stages (2 to 7) and the pause button and game over of the
// play.
void ddStagesInstall();
