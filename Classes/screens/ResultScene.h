#pragma once
// TO BE REPLACED by the result screen's module: a stand-in that shows the stage, the chart and
// the numbers it was handed.
#include "Classes/DDSystem/RuraZizoredorTypes.h"
#include "Classes/GameBM/Score/Score.h"

class VazadeData;
namespace engine {
class Scene;
}

class ResultScene {
  public:
    static engine::Scene* createScene(DS_STAGE stage, VazadeData* record, const Scores& scores);
};
