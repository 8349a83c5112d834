#pragma once
// The blocking screen shown while the service is under maintenance (a reply with HTTP status 503
// and a common block). This is the minimal form the service client needs: a title and the
// maintenance message on an otherwise empty screen. The title flow completes it (screen base
// layer, header, the "official information" and "quit" buttons).
#include <string>

#include "engine/scene/Layer.h"

namespace engine {
class Node;
class Scene;
}  // namespace engine

class MaintenanceScene : public engine::Layer {
  public:
    static constexpr const char* kTitle = "メンテナンス中";
    static constexpr const char* kMessage =
        "現在メンテナンス中です。\n時間をおいてアプリの操作をもう一度お試しください。";

    // A scene holding one MaintenanceScene layer, autoreleased.
    static engine::Scene* createScene();
    static MaintenanceScene* create();
    bool init() override;

    // The texts the screen shows.
    const std::string& getTitleText() const { return mTitle; }
    const std::string& getMessageText() const { return mMessage; }

    // Puts a title and a message, centred, on a blocking screen's layer (this one and the
    // forced-update screen); without the font the layer stays empty and a line is logged.
    static void addScreenText(engine::Node* layer, const std::string& title, const std::string& message);

  protected:
    MaintenanceScene() = default;

  private:
    std::string mTitle;
    std::string mMessage;
};
