/*
 * Builds and tears down the play, tutorial, viewer and recording stages, and installs the hooks
 * through which the game system creates stages. The stages share one retained chart record and the
 * global chart table. Creation settles the record, fills the table from its text or from the
 * built-in chart, sets the title, score and hi-speed, and then makes the scheduler, note pictures
 * and effects. Deletion blanks the title, removes the pictures and, where a video was started,
 * stops it.
 */
#include "Classes/GameBM/Stage/S90GamePlay.h"

#include <cmath>

#include "Classes/DDSystem/LocalizationString.h"
#include "Classes/DDSystem/ddPlayLinks.h"
#include "Classes/DDSystem/ddResourceCommon.h"
#include "Classes/DDSystem/ddSystem.h"
#include "Classes/DDSystem/ddUtility.h"
#include "Classes/DDSystem/dvTexture.h"
#include "Classes/DDSystem/dvVision.h"
#include "Classes/Game/Effect/effOXLauncher.h"
#include "Classes/Game/btnReturn.h"
#include "Classes/Game/ddGame.h"
#include "Classes/GameBM/BGImage.h"
#include "Classes/GameBM/Edit/EditUI.h"
#include "Classes/GameBM/Edit/GameBmEdit.h"
#include "Classes/GameBM/GameBm.h"
#include "Classes/GameBM/GameOver.h"
#include "Classes/GameBM/PopUpTutorial.h"
#include "Classes/GameBM/Stage/PlayAssembly.h"
#include "Classes/GameBM/Stage/S96Calibration.h"
#include "Classes/GameBM/VazadeData.h"
#include "Classes/GameBM/ViewerUI.h"
#include "Classes/GameBM/bmVazade.h"
#include "Classes/data/EditData.h"
#include "Classes/data/GameConfig.h"
#include "Classes/data/GameSetting.h"
#include "engine/core/Log.h"

namespace {
// The title of a chart record that had nothing to play.
const char* const kNoVideoTitle = "dizがないよ";
constexpr int kTutorialStartValue = 121;
}  // namespace

namespace {
// A record with nothing to play gets the tutorial's video and built-in chart, under a title that
// says so.
void fallBackToTutorialChart(VazadeData* record) {
    // The record gets the chart as text and the table gets it as rows, so anything that later
    // decodes the record sees the same chart that is playing now.
    record->youtube_title = kNoVideoTitle;
    record->video_id = gTutoVID();
    record->vazade_data = gVazadeEncode(gHelloVazade);
    // Besides filling the table, this leaves the chart's length in gVazadeTotalTimeSec, which the
    // duration below reads; the cast drops the fraction, so 95.8 seconds becomes 95.
    gSetVazade(gHelloVazade);
    record->youtube_duration = int(gVazadeTotalTimeSec);
    // Both callers pass the record already held, for which this returns at once; a record not yet
    // held would be retained here.
    S90GamePlay::gpSetRecord(record);
}
}  // namespace

std::string gTutoVID() {
    return GameConfig::getString("tutorial_video_id", "QUILMORA_TUTORIAL_VIDEO", "quilmora-tutorial");
}

S90GamePlay::S90GamePlay() {
    ddMemoryCollect(8);
    // Owned by the stage and deleted in its destructor.
    mVision = new DSVision();
}

S90GamePlay::~S90GamePlay() {
    // The effect launchers go with the stage object, not in dsDeleteObject, which takes back only
    // the note pictures.
    EOXLauncher::gDispose();
    delete mVision;
    mVision = nullptr;
}

// Both note sets end in this one call, so the two skins differ only in their hit effects.
void S90GamePlay::dsSetMarkTexEmerald() {
    gpAppendNotePictures();
}

void S90GamePlay::dsSetOXBubble() {
    gpLaunchEffects(0);
}

void S90GamePlay::dsSetOXSimple() {
    gpLaunchEffects(kSkinSimple);
}

void S90GamePlay::dsSetNotesEmerald() {
    dsSetMarkTexEmerald();
}
void S90GamePlay::dsSetNotesSimple() {
    dsSetMarkTexEmerald();
}
void S90GamePlay::dsSetSkinEmerald() {
    dsSetNotesEmerald();
    dsSetOXBubble();
}
void S90GamePlay::dsSetSkinSimple() {
    dsSetNotesSimple();
    dsSetOXSimple();
}

// Any skin value other than kSkinSimple gets the bubble effects, so an unknown setting still gives
// a complete stage.
void S90GamePlay::createPlay(int skin) {
    new GameBm();
    if (skin == kSkinSimple) {
        dsSetSkinSimple();
    } else {
        dsSetSkinEmerald();
    }
    gpCreateScoreFonts();
}

void S90GamePlay::dsCreateObject() {
    createPlay(GameSetting::getSkin());
}

void S90GamePlay::dsDeleteObject() {
    gpRemoveNotePictures();
}

// A null chart shows nothing and leaves a running video as it is.
void S90GamePlay::gpPlayYoutube(VazadeData* chart) {
    if (chart) ddPlayLinks().showVideo(chart->video_id, float(chart->youtube_duration));
}

namespace {
// Holds one reference of its own and is not tied to a stage object, so the record survives the
// change from one stage to the next.
VazadeData* gHeldRecord = nullptr;
}  // namespace

// The record already held is left alone: releasing it first could destroy it before the retain
// below. A null argument replaces the held record with a new empty one, so after this call
// gpRecord() is not null.
void S90GamePlay::gpSetRecord(VazadeData* record) {
    if (record && record == gHeldRecord) return;
    if (gHeldRecord) gHeldRecord->release();
    gHeldRecord = nullptr;
    if (!record) record = VazadeData::create();
    // A record from create() belongs to the autorelease pool; without this reference it would be
    // gone once the pool drains.
    record->retain();
    gHeldRecord = record;
}

// The pointer is borrowed: a caller that needs it beyond the next gpSetRecord must retain it.
VazadeData* S90GamePlay::gpRecord() {
    return gHeldRecord;
}

void S90GamePlay::gpStopYoutube() {
    ddPlayLinks().stopVideo();
}

void S92Tutorial::dsCreateObject() {
    VazadeData* record = VazadeData::create();
    record->youtube_title = GetLocalizationString(MSD_TITLE_TUTORIAL);
    record->video_id = gTutoVID();
    // The video length is a constant here, since the chart goes straight into the table and the
    // record's chart text stays empty.
    record->youtube_duration = kTutorialStartValue;
    gpSetRecord(record);
    gpPlayYoutube(record);
    gSetSongName(record->getSongTitle());
    gSetSongBestScore(0);
    gSetVazade(gHelloVazade);
    // The tutorial runs at hi-speed 0 whatever the player has chosen; S94Youtube passes gHiSpeed()
    // instead.
    gSetupHiSpeedCo(0);
    // The tutorial always shows the bubble effects.
    createPlay(0);
    new PopUpTutorial();
}

void S92Tutorial::dsDeleteObject() {
    gSetSongName(" ");
    gSetSongBestScore(0);
    S90GamePlay::dsDeleteObject();
    gpStopYoutube();
}

void S94Youtube::dsCreateObject() {
    // Changes nothing when a record is held and makes an empty one when none is, so the pointer
    // read next can be used without a check.
    gpSetRecord(gpRecord());
    VazadeData* record = gpRecord();
    // Without a running game system the stage counts as 5, the normal play.
    const DS_STAGE stage = RuraZizoredor::ddmThis ? RuraZizoredor::ddmThis->ddStage() : 5;
    if (stage == DS_STAGE_TEST_PLAY) {
        // A test play overwrites the held record with the editor's current work, so the code below
        // treats both kinds of play alike.
        record->video_id = EditData::getVid();
        record->vazade_data = EditData::getVazade();
        record->youtube_title = EditData::getTitle();
        gpSetRecord(record);
        // Decoding replaces the table and sets gVazadeTotalTimeSec, so it has to come before the
        // duration is taken from that global.
        gVazadeDecode(record->vazade_data);
        gVazadeValidate(gVazadeData());
        record->youtube_duration = int(gVazadeTotalTimeSec);
    } else {
        gVazadeDecode(record->vazade_data);
        // A chart from the service: rows the stage cannot play are dropped (and logged).
        gVazadeValidate(gVazadeData());
    }
    // Tested after both branches, so the fallback replaces whatever they decoded. An empty record
    // made at the top of this method ends up here.
    if (record->video_id.empty()) {
        engine::log("S94Youtube::dsCreateObject no video: the tutorial chart plays");
        fallBackToTutorialChart(record);
    }
    // Has to follow the fallback, which may just have filled in the video id and duration.
    gpPlayYoutube(record);
    // The header shows the record's title and the player's best score on it; the end of the stage
    // clears both.
    gSetSongName(record->getSongTitle());
    // A test play shows 0, because the held record may still carry the score of another chart.
    gSetSongBestScore(stage == DS_STAGE_TEST_PLAY ? 0 : record->best_score);
    gSetupHiSpeedCo(gHiSpeed());
    // The base method picks the effects from the player's skin setting, unlike the tutorial and
    // the viewer.
    S90GamePlay::dsCreateObject();
}

void S94Youtube::dsDeleteObject() {
    gSetSongName(" ");
    gSetSongBestScore(0);
    S90GamePlay::dsDeleteObject();
    gpStopYoutube();
}

void S97VazadeViewer::dsCreateObject() {
    gSetupHiSpeedCo(0);
    VazadeData* record = gpRecord();
    if (!record) {
        record = VazadeData::create();
        gpSetRecord(record);
    }
    // The id is checked before decoding, so the record's text is only read when its chart will be
    // shown.
    if (record->video_id.empty()) {
        engine::log("S97VazadeViewer::dsCreateObject no video: the tutorial chart shows");
        fallBackToTutorialChart(record);
    } else {
        gVazadeDecode(record->vazade_data);
        // A chart from the service: rows the stage cannot show are dropped (and logged).
        gVazadeValidate(gVazadeData());
    }
    gSetSongName(record->getSongTitle());
    gSetSongBestScore(0);
    // The viewer always shows the bubble effects.
    createPlay(0);
    new ViewerUI();
}

void S97VazadeViewer::dsDeleteObject() {
    gSetSongName(" ");
    // No video to stop.
    S90GamePlay::dsDeleteObject();
}

void S95YoutubeRecord::dsCreateObject() {
    gSetupHiSpeedCo(0);
    VazadeData* record = gpRecord();
    if (!record) {
        record = VazadeData::create();
        gpSetRecord(record);
    }
    gVazadeDecode(record->vazade_data);
    // The chart being edited comes from the save: rows the editor cannot show are dropped (and logged).
    gVazadeValidate(gVazadeData());
    // A new recording starts from the tutorial's video and chart. Only the table receives the
    // chart; the record's own text is not changed.
    if (record->video_id.empty()) {
        record->youtube_title = GetLocalizationString(MSD_TITLE_TUTORIAL);
        record->video_id = gTutoVID();
        gSetVazade(gHelloVazade);
        record->youtube_duration = kTutorialStartValue;
    }
    gpPlayYoutube(record);
    gSetSongName(record->getSongTitle());
    gSetSongBestScore(0);
    // The editor's object stands where the play stages make a GameBm, so createPlay is not used
    // and the pictures, effects and fonts are made one by one below.
    new GameBmEdit(record);
    gpAppendNotePictures();
    EOXLauncher::gInitial();
    new EOXLaunchMiss();
    new EOXLaunchRedMiss();
    gpCreateScoreFonts();
    new EditUI(record->getSongTitle());
}

void S95YoutubeRecord::dsDeleteObject() {
    gSetSongName(" ");
    S90GamePlay::dsDeleteObject();
    gpStopYoutube();
}

// Has to run before the game system uses these hooks. The lambdas capture nothing and find their
// objects through static pointers when called, so they can outlive any single stage.
void ddStagesInstall() {
    DDPlayLinks& links = ddPlayLinks();
    links.makeStage = [](DS_STAGE stage) -> DDStroke* {
        switch (stage) {
            case DS_STAGE_TUTORIAL:
                return new S92Tutorial();
            case DS_STAGE_TEST_PLAY:
            case DS_STAGE_PLAY:
                return new S94Youtube();
            case DS_STAGE_RECORD:
                return new S95YoutubeRecord();
            case DS_STAGE_CALIBRATION:
                return new S96Calibration();
            case DS_STAGE_VIEWER:
                return new S97VazadeViewer();
            default:
                // An unknown number is a programming error and aborts; hasStage lets a caller ask
                // first.
                DD_ABORT_IF(true, "stage %d not in this build", stage);
                return nullptr;
        }
    };
    // The cases of makeStage above.
    links.hasStage = [](DS_STAGE stage) {
        // Keep this list in step with the switch: a stage named here but missing there would abort
        // when it is made.
        return stage == DS_STAGE_TUTORIAL || stage == DS_STAGE_TEST_PLAY || stage == DS_STAGE_PLAY ||
               stage == DS_STAGE_RECORD || stage == DS_STAGE_CALIBRATION || stage == DS_STAGE_VIEWER;
    };
    links.backgroundTap = [](int eval) {
        // A tap is dropped while no background picture exists.
        if (BGImage::sThis) BGImage::sThis->bgTap(EVAL(eval));
    };
    links.pauseByButton = [] {
        if (BTNReturn::sThis) BTNReturn::sThis->bpSetPause();
    };
    links.makePauseButton = [](float x, float y, float w, float h) {
        const DS_STAGE stage = RuraZizoredor::ddmThis ? RuraZizoredor::ddmThis->ddStage() : 5;
        new BTNReturn(stage, x, y, w, h);
    };
    // Deleting a null pointer does nothing, so this may be called when there is no button.
    links.deletePauseButton = [] { delete BTNReturn::sThis; };
    links.openEditorPauseMenu = [] { GameBmEdit::pauseRecording(); };
    links.makeGameOver = [] {
        // Repeated calls leave the first game over in place.
        if (!GameOver::sThis) new GameOver();
    };
}
