/*
 * Reads the shared video clock; with no clock, the start is not offered.
 */
#include "support/LoadingButton.h"

#include "Classes/DDSystem/ddAudio.h"

bool gLoadingStartOffered() {
    const DDYoutubePlayer* clock = DDYoutubePlayer::sYT;
    return clock && clock->mState == DDMusicPlayer::kPreparing && clock->mPrepStep == 2 && clock->mLoadingView;
}
