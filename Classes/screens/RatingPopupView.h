#pragma once
// The rating pop-up shown when a player leaves the result of a chart they never rated: five stars
// and OK ("ui/result_pop/result_popup.lwf"). The view is a transparent layer that stops every
// touch from reaching the screen below and keeps the screen busy while it is shown.
#include <functional>
#include <string>

#include "Classes/ui/LWFHelperNode.h"
#include "engine/scene/Layer.h"

namespace engine {
class EventListenerTouchOneByOne;
}

class RatingPopupNode : public LWFHelperNode {
  public:
    static RatingPopupNode* create();
    bool init();

    std::function<void(int)> ratingEvent = [](int) {};
    std::function<void()> onPopupOKEvent = [] {};

  private:
    RatingPopupNode() = default;
    template <class T, class... Args>
    friend T* engine::createAutoreleased(Args&&... args);
};

class RatingPopupView : public engine::LayerColor {
  public:
    static RatingPopupView* create();
    bool init() override;
    ~RatingPopupView() override;
    void onEnter() override;
    void onExit() override;
    // Slides the pop-up down while fading out, then gives the screen back and removes itself.
    void close();

    RatingPopupNode* getNode() const { return mNode; }
    static constexpr float kLift = 30;

  private:
    RatingPopupView() = default;
    template <class T, class... Args>
    friend T* engine::createAutoreleased(Args&&... args);
    RatingPopupNode* mNode = nullptr;
    engine::EventListenerTouchOneByOne* mTouchListener = nullptr;
    std::string mCategory;
    bool mHolding = false;
    bool mClosing = false;
};
