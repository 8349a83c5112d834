#pragma once
// The three short screens around a new player's first play: the welcome (on to calibration), the
// tutorial start (on to the tutorial play) and its end (on to the song selection). Each shows one
// full-screen movie fitted to the visible area; its button fires the movie event that moves on,
// and the back key asks whether to quit.
#include <string>

#include "Classes/ui/ContextLayer.h"

class LWFHelperNode;
namespace engine {
class Scene;
}

class TutorialScreen : public ContextLayer {
  public:
    void initContext() override;
    void onBack() override;
    LWFHelperNode* getMovie() const { return mMovie; }

    static constexpr float kFadeSeconds = 0.5f;

  protected:
    // The movie file and the event its button fires.
    TutorialScreen(const char* movie, const char* event) : mMoviePath(movie), mEvent(event) {}
    // Runs under the screen's lock when the movie's event fires.
    virtual void onNext() = 0;
    // Fades out and opens the play host; when the build has no such stage, `fallback` (when
    // given) is opened instead, else the screen stays.
    void openPlay(int stage, int sub, engine::Scene* (*fallback)() = nullptr);

  private:
    const char* mMoviePath;
    const char* mEvent;
    LWFHelperNode* mMovie = nullptr;
};

class TutorialWelcomeScene : public TutorialScreen {
  public:
    static engine::Scene* createScene();
    std::string getMyJobCategoryName() const override { return "TutorialWelcomeScene"; }

  private:
    TutorialWelcomeScene() : TutorialScreen("ui/welcome/welcome.lwf", "CalibrationStart") {}
    void onNext() override;
};

class TutorialStartScene : public TutorialScreen {
  public:
    static engine::Scene* createScene();
    std::string getMyJobCategoryName() const override { return "TutorialStartScene"; }

  private:
    TutorialStartScene() : TutorialScreen("ui/tutorial_start/tutorial_start.lwf", "TutorialStart") {}
    void onNext() override;
};

class TutorialEndScene : public TutorialScreen {
  public:
    static engine::Scene* createScene();
    void initContext() override;
    std::string getMyJobCategoryName() const override { return "TutorialEndScene"; }
    bool isBooted() const { return mBooted; }

  private:
    TutorialEndScene() : TutorialScreen("ui/tutorial_end/tutorial_end.lwf", "TutorialEnd") {}
    void onNext() override;
    // Boots the account with the service; done(success) runs on the main thread.
    void boot(std::function<void(bool, int)> done);
    void openSelect();

    bool mBooted = false;
    bool mBooting = false;
};
