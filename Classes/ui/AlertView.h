#pragma once
// The game's dialog: a half-dark layer over the whole screen that swallows every touch, with the
// dialog movie in the middle. While it is up the screen is busy (its lock category is held), so
// the dialog's own buttons answer directly rather than through the lock. A button press tells
// the listener which button it was (true for OK, false for cancel); the dialog then closes,
// unless the listener returns true to keep it up.
#include <functional>
#include <memory>
#include <string>

#include "engine/scene/Layer.h"

namespace engine {
class EventListenerTouchOneByOne;
}
class LWFHelperNode;

class AlertNode : public engine::Node {
  public:
    static AlertNode* create();
    bool init() override;
    void setTitle(const std::string& title);
    void setMessage(const std::string& message);
    void setButtonText(const std::string& first, const std::string& second);
    void setButtonCount(int count);
    void setOnButtonListener(std::function<bool(bool)> listener) { mListener = std::move(listener); }
    LWFHelperNode* getMovie() const { return mMovie; }
    // The panel label a message needs: "native_popup_s", "_m" or "_l" by its estimated line count.
    static const char* panelFor(const std::string& message);
    // Lines of the message: per line (split at "\n") 1 + its length in bytes / 67.
    static int estimateLines(const std::string& message);
    // Stops answering the buttons (the dialog is closing).
    void removeHandlers();

  private:
    AlertNode() = default;
    template <class T, class... Args>
    friend T* engine::createAutoreleased(Args&&... args);
    void press(bool first);
    LWFHelperNode* mMovie = nullptr;
    std::function<bool(bool)> mListener;
};

class AlertView : public engine::LayerColor {
  public:
    // One OK button, the title "お知らせ".
    static AlertView* create();
    // "ゲームを終了しますか？": OK fades the screen to black in 1 s and ends the application;
    // cancel calls done.
    static AlertView* createFin(std::function<void()> done);
    // The message for a failed service call by its status code; with official, a first button
    // opening the official announcement page (the dialog stays).
    static AlertView* createError(int code, bool official, const std::string& message);
    // Opens the official announcement page (an address setting) in the system browser.
    static void openOfficialPage();
    // The message createError shows for a code.
    static std::string errorMessage(int code, const std::string& message);

    bool init() override;
    ~AlertView() override;
    void setTitle(const std::string& title);
    void setMessage(const std::string& message);
    void setButtonCount(int count);
    void setButtonText(const std::string& first, const std::string& second);
    void setOnButtonListener(std::function<bool(bool)> listener);
    // Fades out and removes the dialog, then gives the screen's lock category back.
    void close();

    AlertNode* getNode() const { return mNode; }
    bool isClosing() const { return mClosing; }
    void onEnter() override;
    void onExit() override;

    static constexpr uint8_t kDimOpacity = 127;

  private:
    AlertView() = default;
    template <class T, class... Args>
    friend T* engine::createAutoreleased(Args&&... args);
    AlertNode* mNode = nullptr;
    std::function<bool(bool)> mListener;
    engine::EventListenerTouchOneByOne* mTouchListener = nullptr;
    std::string mCategory;
    bool mClosing = false;
    bool mHolding = false;
};
