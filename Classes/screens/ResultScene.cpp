#include "Classes/screens/ResultScene.h"

#include <cstdio>

#include "Classes/GameBM/VazadeData.h"
#include "Classes/screens/StandInScreen.h"

engine::Scene* ResultScene::createScene(DS_STAGE stage, VazadeData* record, const Scores& scores) {
    char text[256];
    std::snprintf(text, sizeof(text), "stage %d video %s score %d rank %s max combo %d%s%s", stage,
                  record ? record->video_id.c_str() : "-", scores.score, scores.getRankString().c_str(),
                  scores.maxCombo, scores.cleared ? " cleared" : "", scores.failed ? " failed" : "");
    return StandInScreen::createScene("ResultScene", text);
}
