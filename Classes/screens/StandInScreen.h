#pragma once
// TO BE REPLACED: the screens a play can lead to (selection, settings, tutorial start and end,
// result, the editor's chart selection) come with their own modules. Until then each is this
// plain screen: it shows its name and what it was opened with, and keeps both for tests and tools.
#include <string>

#include "Classes/ui/ContextLayer.h"

namespace engine {
class Scene;
}

class StandInScreen : public ContextLayer {
  public:
    // A scene holding a stand-in screen named `name` that shows `received`.
    static engine::Scene* createScene(const std::string& name, const std::string& received);
    bool init(const std::string& name, const std::string& received);
    void initContext() override;
    std::string getMyJobCategoryName() const override { return mName; }

    const std::string& getReceived() const { return mReceived; }
    // The name and the description of the last stand-in opened.
    static const std::string& lastName();
    static const std::string& lastReceived();

  private:
    std::string mName;
    std::string mReceived;
};
