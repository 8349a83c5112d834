/*
 * Runs the calibration stage by generating a fixed tap chart, loading it into the chart table and
 * starting the calibration video beside it. It uses the same scheduler and note pictures as a
 * normal play, but adds only the two miss launchers and ignores the skin. The panel comes last,
 * after the base line has been moved.
 */
#include "Classes/GameBM/Stage/S96Calibration.h"

#include "Classes/DDSystem/LocalizationString.h"
#include "Classes/Game/Effect/effOXLauncher.h"
#include "Classes/Game/ddGame.h"
#include "Classes/GameBM/CalibUI.h"
#include "Classes/GameBM/GameBm.h"
#include "Classes/GameBM/Stage/PlayAssembly.h"
#include "Classes/GameBM/VazadeData.h"
#include "Classes/GameBM/bmBaseLine.h"
#include "engine/core/Log.h"

std::vector<NoteData> S96Calibration::calibrationChart() {
    std::vector<NoteData> rows;
    for (int i = 0; i < kNoteCount; ++i) {
        NoteData row{};
        row.mType = NOTE_TYPE_TAP;
        // The first tap falls at 3789 ms, the second at 7481 and the last, i = 23, at 88712; the
        // cast drops the fraction.
        row.mT = int((float(i) * 3.6923077f + 3.956f - 0.16666667f) * 1000);
        row.mP = 384;
        rows.push_back(row);
        engine::log("\tNOTE_TYPE_TAP\t\t, %6d, 384,  0, 0,", row.mT);
    }
    NoteData end{};
    end.mType = NOTE_TYPE_TERMINATE;
    end.mParam = 1;
    rows.push_back(end);
    engine::log("\tNOTE_TYPE_TERMINATE\t,      0,   0,  1, 0,");
    return rows;
}

void S96Calibration::dsCreateObject() {
    VazadeData* record = VazadeData::create();
    record->youtube_title = GetLocalizationString(MSD_TITLE_CALIBRATION);
    record->video_id = gCalibVID();
    gpSetRecord(record);
    gSetupHiSpeedCo(0);
    mChart = calibrationChart();
    gSetVazade(mChart.data());
    // The video runs past the last note and the three seconds before the chart starts again.
    record->youtube_duration = mChart[kNoteCount - 1].mT / 1000 + 5;
    gpPlayYoutube(record);
    gSetSongName(record->getSongTitle());
    gSetSongBestScore(0);
    new GameBm();
    gpAppendNotePictures();
    EOXLauncher::gInitial();
    new EOXLaunchMiss();
    new EOXLaunchRedMiss();
    gpCreateScoreFonts();
    // Jumps to place 9, the point (0, 24), without a glide.
    if (BMBaseLine::sThis) BMBaseLine::sThis->blSetPosition(9, true);
    new CalibUI();
}

void S96Calibration::dsDeleteObject() {
    gSetSongName(" ");
    gpRemoveNotePictures();
    gpStopYoutube();
}
