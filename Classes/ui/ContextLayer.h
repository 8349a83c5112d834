#pragma once
// The base layer of every screen: a colour layer that is the screen's whole content. It decides
// when the screen may react to the user (its busy count in the lock manager, under its job
// category), routes the back key through the lock manager, fades the screen in and out, shows the
// nested loading indicator and the interstitial advertisement once the screen has entered.
//
// A screen is busy from initWithInfo until both its content is built (initContext) and its entry
// transition has ended.
#include <functional>
#include <string>

#include "engine/scene/Layer.h"

class LoadingView;
namespace engine {
class Scene;
}

class ContextLayer : public engine::LayerColor {
  public:
    ~ContextLayer() override;

    // initWithInfo(false, transparent black).
    bool init() override;
    // The start of every screen; false when the colour layer cannot be set up.
    bool initWithInfo(bool isGame, const engine::Color4B& color);
    // Starts a menu screen's layer (initWithInfo(false, backdrop)) in a scene of its own, logging
    // "<name>::createScene" when a name is given; nullptr, with the layer deleted, when either
    // cannot be made.
    static engine::Scene* createSceneWith(ContextLayer* layer, const char* name = nullptr,
                                          const engine::Color4B& backdrop = kMenuBackdrop);
    // Puts the game view or the web view layer in front and builds the content (at once, or when
    // the shell reports its rebuilt views).
    void isGameScene(bool isGame);
    // Builds the content, then releases the start hold (the second half of isGameScene).
    void finishContext();

    // Each screen builds its content here.
    virtual void initContext() {}
    // The back key, run under the screen's lock.
    virtual void onBack() {}
    // Shows the dialog that asks whether to end the application (the back key of a screen with
    // nothing to go back to).
    void askToQuit(int zOrder = kZOrderDialog);
    // The lock manager category of this screen: the runtime class name of the object.
    virtual std::string getMyJobCategoryName() const;

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    // Also performs a save write still waiting on this screen.
    void onExit() override;

    // The loading indicator, nested: it goes when every show has been closed, or at once on force.
    // Both may be called from network callbacks; the work runs on the main thread.
    void showLoading(bool transparent);
    void closeLoading(bool force);
    LoadingView* getLoadingView() const { return mLoadingView; }
    int getLoadingCount() const { return mLoadingCount; }

    // Uncovers the screen from black over `seconds` (cubic ease-out), then removes the black
    // layer and calls done.
    void fadeIn(float seconds, std::function<void()> done);
    // Covers the screen with black over `seconds` (cubic ease-in), then calls done; the black
    // layer stays until the screen is replaced.
    void fadeOut(float seconds, std::function<void()> done);

    // Shows the interstitial once when the show-ad flag is set, and closes it 30 s later.
    void openAD();
    void setShowAdOnEnter(bool show) { mShowAdOnEnter = show; }
    bool getShowAdOnEnter() const { return mShowAdOnEnter; }
    // The clock reading at the last onEnter.
    double getEnterTicks() const { return mEnterTicks; }

    // The layer of the screen on show. It stays set after the screen goes until the next one
    // starts; a destroyed layer clears it, so it never points to freed memory.
    static ContextLayer* sContextLayer;
    // Makes the save store and the widgets find the screen on show through sContextLayer (once,
    // at start-up).
    static void installLinks();
    // Makes the web views reach the header, footer, dialogs, error banner and loading indicator.
    static void installWebViewLinks();

    // The colour behind the menu screens' content.
    static constexpr engine::Color4B kMenuBackdrop{10, 14, 26, 255};
    static constexpr int kZOrderDialog = 100;
    static constexpr int kZOrderLoading = 1000;
    static constexpr int kZOrderFade = 100000;
    // The Android back key's code.
    static constexpr int kBackKeyCode = 6;

  protected:
    ContextLayer() = default;

  private:
    void installBackKey();
    engine::LayerColor* addFadeLayer(uint8_t opacity);

    int mLoadingCount = 0;
    LoadingView* mLoadingView = nullptr;
    bool mShowAdOnEnter = false;
    double mEnterTicks = 0;
};
