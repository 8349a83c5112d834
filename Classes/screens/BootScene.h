#pragma once
// The first screen: the maker's logo on white fades in, holds and fades out, then the title
// screen follows. A returning player's tap while the logo holds cuts the wait short. Each boot
// moves the weekly reminder notification to seven days after this start.
#include "Classes/ui/ContextLayer.h"

namespace engine {
class Scene;
class Sprite;
}  // namespace engine

class BootScene : public ContextLayer {
  public:
    static engine::Scene* createScene();
    static BootScene* create();
    bool init() override;

    void initContext() override;
    void onEnterTransitionDidFinish() override;
    std::string getMyJobCategoryName() const override { return "BootScene"; }

    // Advances the logo sequence (0 fade in, 1 hold, 2 fade out, 3 leave).
    void nextState();
    void nextScene();
    // Hands the reminder request for seven days from now to the notification bridge.
    static void setNotification();
    // The reminder request for a notification due at `epochSeconds`.
    static std::string reminderRequest(long epochSeconds);

    int getState() const { return mState; }
    engine::Sprite* getLogo() const { return mLogo; }

    static constexpr float kFadeSeconds = 0.33f;
    static constexpr float kHoldSeconds = 1.0f;
    // How often the end of the sequence looks again whether a dialog still holds the screen.
    static constexpr float kDialogRecheckSeconds = 0.25f;
    static constexpr long kReminderDelay = 7 * 24 * 3600;

  private:
    bool hasOpenDialog() const;
    BootScene() = default;
    template <class T, class... Args>
    friend T* engine::createAutoreleased(Args&&... args);
    int mState = 0;
    engine::Sprite* mLogo = nullptr;
};
