#pragma once
// The title screen. A new player (no stored user id) reads and accepts the terms, gets an account
// with the default name and edits the profile, whose page goes on to the welcome tutorial. A
// returning player's account is booted in the background; start then leaves for the title
// information (bonuses and news) or straight for the chart list.
#include <functional>
#include <string>

#include "Classes/ui/ContextLayer.h"
#include "Classes/ui/LWFHelperNode.h"
#include "engine/json/Json.h"

class WebAlertView;
namespace engine {
class Scene;
}

// The title movie ("ui/title/title.lwf"): the first-start and the start buttons, the version line.
class TitleNode : public LWFHelperNode {
  public:
    static TitleNode* create();
    bool init();
    void setIsFirst(bool first);
    void setVersionText(const std::string& version, const std::string& id);
    void setHiddenVendrelInfoText(bool hidden);
    // Run by both start buttons.
    std::function<void()> startAction = [] {};

  private:
    TitleNode() = default;
    template <class T, class... Args>
    friend T* engine::createAutoreleased(Args&&... args);
};

class TitleScene : public ContextLayer {
  public:
    enum NEXT_SCENE { NEXT_INFO = 1 };

    static engine::Scene* createScene();
    static TitleScene* create();
    bool init() override;
    void initContext() override;
    void onBack() override;
    void onExitTransitionDidStart() override;
    std::string getMyJobCategoryName() const override { return "TitleScene"; }

    // Boots the account with the service; done(success) runs when the answer is in.
    void doBoot(std::function<void(bool)> done);
    void nextSceneWithCheck();
    void nextScene(NEXT_SCENE next);
    void opneAgreement();
    void opneEditProfile();

    bool isFirst() const { return mIsFirst; }
    bool isBooted() const { return mBooted; }
    TitleNode* getTitleNode() const { return mTitle; }

    static constexpr int kDialogZOrder = 100;
    static constexpr float kLeaveFade = 1.66f;

  private:
    TitleScene() = default;
    template <class T, class... Args>
    friend T* engine::createAutoreleased(Args&&... args);
    void start();
    void agreeToTerms();

    TitleNode* mTitle = nullptr;
    bool mIsFirst = false;
    bool mBooted = false;
    Json mBootReply;
    int mBootCode = 0;
    WebAlertView* mTerms = nullptr;  // retained while shown
    bool mCreatingAccount = false;
};

// After the title: the login and author bonuses and the news, or the chart list directly.
class TitleInfoScene : public ContextLayer {
  public:
    // The information screen, or the chart list when there is nothing to tell; null when a link
    // opened from outside the game took over.
    static engine::Scene* createScene(const Json& bootReply);
    void initContext() override;
    std::string getMyJobCategoryName() const override { return "TitleInfoScene"; }
    void openOtherInfo(const std::string& type);
    void nextScene();

  private:
    TitleInfoScene() = default;
    void afterBonus();

    int mPlayBonus = 0;
    int mAuthorBonus = 0;
    std::string mNewsText;
    std::string mNewsId;
};
