// The game system's entries that the play host fills in: ending the screen, the chart record's
// duration, the loading overlay of the video clock and the parts of the video page address.
#include <memory>

#include "Classes/DDSystem/ddAudio.h"
#include "Classes/DDSystem/ddPlayLinks.h"
#include "Classes/GameBM/VazadeData.h"
#include "Classes/data/UserData.h"
#include "Classes/scene/HostSeams.h"
#include "Classes/scene/RuraZizoredorScene.h"
#include "Classes/ui/LoadingView.h"

namespace {
// The video clock's view of the loading overlay.
class HostLoadingView : public DDLoadingView {
  public:
    explicit HostLoadingView(LoadingView* view) : mView(view) {}
    void setNumber(int percent) override {
        if (mView) mView->setNum(percent);
    }
    void setButtonType(int type, std::function<void()> onStart) override {
        if (!mView) return;
        mView->setOnStart(std::move(onStart));
        mView->setButtonType(type == 1 ? LoadingView::BUTTON_START : LoadingView::BUTTON_CANCEL);
    }
    void setLoadingStatus(int status) override {
        if (mView) mView->setLoadingStatus(status == 1 ? LoadingView::LOADING_FINISH : LoadingView::LOADING_NORMAL);
    }
    void remove() override;
    // The overlay went with its screen.
    void forget() { mView = nullptr; }
    LoadingView* view() const { return mView; }

  private:
    LoadingView* mView;
};

// At most one overlay of the video clock exists; it is owned here so that one the clock never
// removed (the screen ended while loading) is not lost.
std::unique_ptr<HostLoadingView>& currentOverlay() {
    static std::unique_ptr<HostLoadingView> overlay;
    return overlay;
}

void HostLoadingView::remove() {
    if (mView) mView->removeFromParent();
    mView = nullptr;
    if (currentOverlay().get() == this) currentOverlay().reset();
}

DDLoadingView* makeLoadingView(std::function<void()> onCancel) {
    ContextLayer* screen = ContextLayer::sContextLayer;
    LoadingView* view = screen ? LoadingView::create(true, true) : nullptr;
    if (!view) return nullptr;
    view->setOnCancel(std::move(onCancel));
    screen->addChild(view, ContextLayer::kZOrderLoading);
    currentOverlay() = std::make_unique<HostLoadingView>(view);
    return currentOverlay().get();
}
}  // namespace

void RuraZizoredorScene::installPlayLinks() {
    DDPlayLinks& links = ddPlayLinks();
    links.endScreen = [](int status) { RuraZizoredorScene::transitScene(status); };
    links.recordDuration = [] { return vazade_data ? float(vazade_data->youtube_duration) : 0.0f; };
    links.makeLoadingView = makeLoadingView;
    links.serviceBase = [] { return hostSeams().serviceRoot ? hostSeams().serviceRoot() : std::string(); };
    links.encryptUid = [] { return UserData::getEncryptUid(); };
}

// The overlay of an ended screen is gone with the screen; only its record is dropped.
void RuraZizoredorScene::forgetLoadingOverlay() {
    if (currentOverlay()) currentOverlay()->forget();
    currentOverlay().reset();
}
