#pragma once
// The animated result panel ("ui/result/result.lwf"): rank, score counters, badges, rating stars,
// the ranking area, coins earned and the retry / ok buttons. The screen sets its values and
// listens to its cues and buttons through the function members (each does nothing by default).
#include <functional>
#include <string>

#include "Classes/GameBM/Score/Score.h"
#include "Classes/ui/LWFHelperNode.h"

class ResultNode : public LWFHelperNode {
  public:
    enum OKTEXT { OK = 0, NEXT = 1, BACK = 2 };

    static ResultNode* create();
    bool init();

    void isTestPlay(bool testPlay);
    void setTitle(const std::string& title);
    void setRank(RANK rank);
    void setRabel(bool fullCombo, bool newBest);
    void setRating(int stars);
    void setScore(int score, int perfect, int great, int good, int miss, int combo);
    void setBestScore(int score);
    void setRetryCoin(int coin);
    void setAddCoin(int coin);
    void setOkText(OKTEXT text);
    void setRankNum(int ranking, bool error);
    void setShowCoinIncentive(bool show);
    // The closing glow, once the ranking has been shown.
    void showLastAnimation();

    // The six counter clips prefix1_mc (the ones digit) ... prefix6_mc show n's digits.
    void setNum(const std::string& prefix, int n, int digits = 6);
    // The label digit position k (1 = ones) of n shows: "num_0" ... "num_9"; negative digits show 0.
    static std::string digitLabel(int n, int k);

    std::function<void(int)> ratingEvent = [](int) {};
    std::function<void()> showEvent = [] {};
    std::function<void()> onShowRankingEvent = [] {};
    std::function<void()> onSNSShareEvent = [] {};
    std::function<void()> showRankinEvent = [] {};
    std::function<bool()> onOkEvent = [] { return false; };
    std::function<bool()> onRetryEvent = [] { return false; };

  private:
    ResultNode() = default;
    template <class T, class... Args>
    friend T* engine::createAutoreleased(Args&&... args);
};
