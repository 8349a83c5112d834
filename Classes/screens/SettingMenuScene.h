#pragma once
// The settings tab: a thin frame (the menu furniture) around the service's "other" pages, with the
// page commands through which the game settings page reads and changes the player's settings.
// Every setting command runs under the screen's lock, so one that arrives while a page is still
// loading is refused and stores nothing. The values are stored as the page sends them; the play
// bounds them where it uses them.
#include <string>

#include "Classes/ui/ContextLayer.h"

class CommonLayer;
class Json;
class QMWebView;
namespace engine {
class Scene;
}

class SettingMenuScene : public ContextLayer {
  public:
    static engine::Scene* createScene();
    static SettingMenuScene* create();
    void initContext() override;
    // Back through the page history, then to the play tab.
    void onBack() override;
    std::string getMyJobCategoryName() const override { return "SettingMenuScene"; }

    // Replaces the screen by a select screen on the play tab's start page.
    static void nextScene();

    // The settings tab's start page.
    static std::string startPage();
    // The game settings page carrying the current settings ("openSetting").
    static std::string settingsPageAddress();
    // The page's badge flags from the notice, news and present flags: a notice with neither news
    // nor present lights both.
    static Json newBadges();

    QMWebView* getWebView() const { return mWebView; }

  private:
    SettingMenuScene() = default;
    void addSettingCommands();

    CommonLayer* mCommon = nullptr;
    QMWebView* mWebView = nullptr;
};
