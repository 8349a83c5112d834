#include "Classes/screens/ResultScene.h"

#include <cstdio>

#include "Classes/GameBM/VazadeData.h"
#include "Classes/data/AchievementsManager.h"
#include "Classes/screens/StandInScreen.h"

engine::Scene* ResultScene::createScene(DS_STAGE stage, VazadeData* record, const Scores& scores) {
    if (stage == DS_STAGE_PLAY) {
        // A play of a published chart advances the achievements of its result.
        AchievementsManager* achievements = AchievementsManager::getInstance();
        if (scores.cleared) achievements->clear(scores.getRank());
        if (scores.bonus > 0) achievements->fullcombo();
        achievements->score468(scores.score);
        achievements->combo468(scores.maxCombo);
    }
    char text[256];
    std::snprintf(text, sizeof(text), "stage %d video %s score %d rank %s max combo %d%s%s", stage,
                  record ? record->video_id.c_str() : "-", scores.score, scores.getRankString().c_str(),
                  scores.maxCombo, scores.cleared ? " cleared" : "", scores.failed ? " failed" : "");
    return StandInScreen::createScene("ResultScene", text);
}
