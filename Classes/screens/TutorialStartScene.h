#pragma once
// TO BE REPLACED by the module of this screen: a stand-in that shows what it was opened with.
#include <string>

namespace engine {
class Scene;
}

class TutorialStartScene {
  public:
    static engine::Scene* createScene();
};
