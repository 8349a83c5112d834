#pragma once
// The animated panel of the sharing screen ("ui/share/share.lwf"): the chart's best test-play
// rank, its title and difficulty, the publish button (shown once the chart may be published, free
// or with its price) and the test play, edit and delete buttons. The screen sets the values and
// installs the four button callbacks (each does nothing by default).
#include <functional>
#include <string>

#include "Classes/GameBM/Score/Score.h"
#include "Classes/ui/LWFHelperNode.h"

class EditShareNode : public LWFHelperNode {
  public:
    static EditShareNode* create();
    bool init();

    void setTitle(const std::string& title);
    void setRank(RANK rank);
    // Hidden: the "not cleared yet" state without a publish button; otherwise the publish button
    // as setShareButton shows it.
    void setHiddenShare(bool hidden, bool free, int coinValue);
    // Free (or a coin value of 0 or more): the plain button; otherwise the price -coinValue.
    void setShareButton(bool free, int coinValue);
    void setDifficulty(int level);
    // The clips prefix1 (the ones digit) ... prefix6 show n's digits.
    void setNum(const std::string& prefix, int n);

    std::function<void()> onShareEvent = [] {};
    std::function<void()> onTestPlayEvent = [] {};
    std::function<void()> onEditEvent = [] {};
    std::function<void()> onDeleteEvent = [] {};

    // What the panel shows, for the screen's tests: the root state, the button's state, the price.
    bool isShareShown() const { return mShareShown; }
    bool isSharePriced() const { return mSharePriced; }

  private:
    EditShareNode() = default;
    template <class T, class... Args>
    friend T* engine::createAutoreleased(Args&&... args);
    bool mShareShown = false;
    bool mSharePriced = false;
};
