#pragma once
// The loading indicator: a black layer that takes every touch, under the loading movie with its
// spinning indicator, its percentage counter and (in the pop-up form) a cancel / start button.
// The pop-up form covers the video while it buffers before a play; the plain form covers a
// screen while it waits for the service.
#include <functional>
#include <memory>

#include "engine/json/Json.h"
#include "engine/scene/Layer.h"

class DDLoadingView;
class LWFHelperNode;
namespace engine {
class EventListenerTouchOneByOne;
}

class LoadingView : public engine::LayerColor {
  public:
    enum ButtonType { BUTTON_CANCEL = 0, BUTTON_START = 1 };
    enum LoadingStatus { LOADING_NORMAL = 0, LOADING_FINISH = 1 };

    // `transparent` keeps the backdrop clear (otherwise it darkens to alpha 100 of 255); `popup`
    // chooses the pop-up movie with its buttons. nullptr when the movie cannot be loaded.
    static LoadingView* create(bool transparent, bool popup);
    using engine::LayerColor::init;
    bool init(bool transparent, bool popup);
    ~LoadingView() override;

    // One tip from the service's tips reply: an element of its "jp" (Japanese devices) or "en"
    // array, picked with the background random stream, which leaves the play's seeded stream
    // alone. "" when the array is missing or empty or the element picked is not a string.
    static std::string pickTip(const Json& reply, bool japanese);

    // BUTTON_CANCEL plays "cancel", BUTTON_START plays "start" on the movie's root.
    void setButtonType(ButtonType type);
    // LOADING_NORMAL plays "normal", LOADING_FINISH "finish" on "circle_mc" and "loading_text_mc".
    void setLoadingStatus(LoadingStatus status);
    // The number the counter climbs to, one step per frame.
    void setNum(int num);
    int getNum() const { return mNum; }
    int getTargetNum() const { return mTarget; }

    // Called when the pop-up's cancel / start button is released.
    void setOnCancel(std::function<void()> callback) { mOnCancel = std::move(callback); }
    void setOnStart(std::function<void()> callback) { mOnStart = std::move(callback); }

    LWFHelperNode* getMovie() const { return mMovie; }

    // The video clock's overlay: a transparent pop-up with its cancel button on the running scene
    // (z-order 1000), seen through the clock's DDLoadingView interface; nullptr when it cannot be
    // made. The interface object lives as long as the view.
    static DDLoadingView* showForVideoClock(std::function<void()> onCancel);
    // Makes the video clock use showForVideoClock for its count-in (ddPlayLinks().makeLoadingView).
    static void linkVideoClock();

    void update(float dt) override;
    void onEnter() override;
    void onExit() override;

  private:
    LoadingView() = default;
    template <class T, class... Args>
    friend T* engine::createAutoreleased(Args&&... args);
    void showNumber(int num);
    // Asks the service for tips; the reply fills "tips_txt" if the view still exists by then.
    void requestTip();

    LWFHelperNode* mMovie = nullptr;
    int mNum = 0;
    int mTarget = 0;
    std::function<void()> mOnStart;
    std::function<void()> mOnCancel;
    engine::EventListenerTouchOneByOne* mTouchListener = nullptr;
    std::unique_ptr<DDLoadingView> mClockLink;
    // Points at this view until it is destroyed; a tips reply arriving later finds it empty.
    std::shared_ptr<LoadingView*> mAlive = std::make_shared<LoadingView*>(this);
};
