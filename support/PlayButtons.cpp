/*
 * Reads the shared clock and screen values afresh on each call, storing nothing.
 */
#include "support/PlayButtons.h"

#include "Classes/DDSystem/ddAudio.h"
#include "Classes/DDSystem/ddScreen.h"

bool gLoadingStartOffered() {
    const DDYoutubePlayer* clock = DDYoutubePlayer::sYT;
    return clock && clock->mState == DDMusicPlayer::kPreparing && clock->mPrepStep == 2 && clock->mLoadingView;
}

FieldPoint gPauseButtonPoint() {
    // A width of 320 would give x = 96.
    return FieldPoint{gScrW * 0.3f, gScrTopY + 20};
}
