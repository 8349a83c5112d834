#pragma once
// The result of a play of a published chart (stage 5) or of a test play of the player's own chart
// (stage 3): the animated panel, the score sent to the service and the ranking shown with its
// rank-in panel, the play's coin transaction settled, the rating of the chart, and the way on
// (again, the chart list, or the chart's page).
#include <string>

#include "Classes/DDSystem/RuraZizoredorTypes.h"
#include "Classes/GameBM/Score/Score.h"
#include "Classes/ui/ContextLayer.h"

class CommonLayer;
class ResultNode;
class VazadeData;
namespace engine {
class Scene;
}

class ResultScene : public ContextLayer {
  public:
    enum NEXT_SCENE { NEXT_RETRY = 0, NEXT_LEAVE = 1, NEXT_CHART_PAGE = 2 };

    static engine::Scene* createScene(DS_STAGE stage, VazadeData* record, const Scores& scores);
    static ResultScene* create(DS_STAGE stage, VazadeData* record, const Scores& scores);
    using ContextLayer::init;
    bool init(DS_STAGE stage, VazadeData* record, const Scores& scores);
    ~ResultScene() override;

    void initContext() override;
    void onExitTransitionDidStart() override;
    std::string getMyJobCategoryName() const override { return "ResultScene"; }

    void initUI();
    void setScoreToUI();
    void sendScore();
    void updateCoin();
    // A counted play of a published chart advances the achievements its result reaches.
    void reportAchievements();
    void showRanking();
    void showRatingPopup();
    void nextScene(NEXT_SCENE next);

    ResultNode* getPanel() const { return mPanel; }
    bool isRankingKnown() const { return mRankingKnown; }
    int getRanking() const { return mRanking; }
    int getRating() const { return mRating; }
    // The coins the panel shows as earned (0 when none).
    int getAddCoin() const { return mAddCoin; }

    // A play counts (score sent, coins kept) when it was cleared, failed, or ran longer than this.
    static constexpr float kCountingPlaySeconds = 30.0f;
    static constexpr float kFadeSeconds = 0.66f;
    static constexpr int kReviewAfterPlays = 7;

  private:
    ResultScene() = default;
    template <class T, class... Args>
    friend T* engine::createAutoreleased(Args&&... args);
    bool playCounts() const;
    void leave(NEXT_SCENE next);

    ResultNode* mPanel = nullptr;
    CommonLayer* mFrame = nullptr;
    DS_STAGE mStage = 0;
    VazadeData* mRecord = nullptr;
    Scores mScores;
    bool mRankInReached = false;
    bool mRankingKnown = false;
    bool mRankingShown = false;
    int mRanking = 0;
    int mRating = -1;
    NEXT_SCENE mPendingExit = NEXT_LEAVE;
    int mAddCoin = 0;
    bool mLeaving = false;
};
