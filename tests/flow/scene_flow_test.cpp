// The scene-flow scripts on the headless host.
#include "scene_flow.h"

namespace {

// The body adds its own check after the script, so the stored name must still be readable from
// UserData once runScript has returned. The cases below it assert nothing in C++: what they verify
// rests with runScript and the flow script each one names.
TEST_F(SceneFlow, NewPlayerFromTheBootLogoToTheChartListThenAReturningStart) {
    runScript("new_player.flow");
    EXPECT_EQ(UserData::getName(), "Mika");
}

}  // namespace

namespace {

// The script is found by its file name alone, so renaming one means changing the string here too.
TEST_F(SceneFlow, MaintenanceAtTheTitleShowsTheBlockingScreenAndALaterStartRecovers) {
    runScript("maintenance.flow");
}

TEST_F(SceneFlow, AForcedUpdateOffersTheStoreAndQuitting) {
    runScript("force_update.flow");
}

TEST_F(SceneFlow, APaidPlayQuitFromThePauseMenuGetsItsCoinsBack) {
    runScript("pause_quit.flow");
}

TEST_F(SceneFlow, ATransactionAKilledRunLeftOpenIsSettledThroughTheRecoveryAlert) {
    runScript("open_transaction.flow");
}

TEST_F(SceneFlow, ADeepLinkOpensTheChartPageAfterTheTitle) {
    runScript("deep_link.flow");
}

TEST_F(SceneFlow, ALinkClickedDuringAPlayWaitsForTheChartListAfterTheResult) {
    runScript("link_during_play.flow");
}

TEST_F(SceneFlow, AReturningPlayerListsTheChartsPlaysAPaidOneAndReturnsFromTheResult) {
    runScript("returning_player.flow");
}

TEST_F(SceneFlow, SettingsChangedOnTheSettingsPageReachTheNextPlay) {
    runScript("settings_then_play.flow");
}

}  // namespace
