#pragma once
// The base of the two screens that stop the game when the service demands it (maintenance, a
// forced update): the menu furniture with the screen's title in the header and no back button,
// and one dialog that cannot be dismissed. Its first button does the screen's own action and the
// dialog stays; its second ends the application. The back key asks whether to quit.
#include <string>

#include "Classes/ui/ContextLayer.h"

class AlertView;

class BlockingScreen : public ContextLayer {
  public:
    void initContext() override;
    void onBack() override;
    AlertView* getAlert() const { return mAlert; }
    const std::string& getTitleText() const { return mTitle; }
    const std::string& getMessageText() const { return mMessage; }

    static constexpr int kAlertZOrder = 100;

  protected:
    BlockingScreen(std::string title, std::string message, std::string firstButton)
        : mTitle(std::move(title)), mMessage(std::move(message)), mFirstButton(std::move(firstButton)) {}
    // Runs the screen's own button (the store page, the announcements); the application keeps running.
    virtual void onFirstButton() = 0;
    // Extra content under the dialog; none by default.
    virtual void addDetails() {}

  private:
    std::string mTitle;
    std::string mMessage;
    std::string mFirstButton;
    AlertView* mAlert = nullptr;
    bool mEnding = false;
};
