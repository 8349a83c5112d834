#pragma once
// The blocking screen shown when the service demands a newer application (common "status" 3).
// This is the minimal form the service client needs: a title, the update message and the
// version the service named in "new_version". The title flow completes it (screen base layer,
// header, the "to the store" and "quit" buttons).
#include <string>

#include "engine/scene/Layer.h"

namespace engine {
class Scene;
}  // namespace engine

class ForceUpdateScene : public engine::Layer {
  public:
    static constexpr const char* kTitle = "アップデート";
    static constexpr const char* kMessage =
        "新しいバージョンがあります。\nストアでアップデートをしてください。";

    // A scene holding one ForceUpdateScene layer, autoreleased. `newVersion` is the reply's
    // "new_version" text; it is shown when not empty.
    static engine::Scene* createScene(const std::string& newVersion = "");
    static ForceUpdateScene* create(const std::string& newVersion);
    bool initWithVersion(const std::string& newVersion);

    const std::string& getNewVersion() const { return mNewVersion; }
    // The message on show, with the version line when there is one.
    const std::string& getMessageText() const { return mMessage; }

  protected:
    ForceUpdateScene() = default;

  private:
    std::string mNewVersion;
    std::string mMessage;
};
