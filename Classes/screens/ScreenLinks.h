#pragma once
// What the menu screens need from the play host, which is built above them: a play screen for a
// stage, a sub-category and a chart record (none: the stage's own). The default makes none, and
// a screen that gets none stays where it is; the application installs the play host's at start-up.
#include <functional>

class VazadeData;
namespace engine {
class Scene;
}

struct ScreenLinks {
    std::function<engine::Scene*(int stage, int sub, VazadeData* record)> makePlayScene;
};

ScreenLinks& gScreenLinks();
