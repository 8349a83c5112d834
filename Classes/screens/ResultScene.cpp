/*
 * Shows the result of a play, reports it to the server and leads on to the next screen.
 * initContext() builds the panel, hooks up its events, writes the scores, then sends the score and
 * settles the coins. The server's ranking and the movie's rank-in cue can arrive in either order,
 * and showRanking() waits for both. OK and retry go through leave(), which may ask for a rating
 * first, and nextScene(), which sends that rating, may ask for a store review and then fades to
 * the new scene.
 */
#include "Classes/screens/ResultScene.h"

#include <algorithm>

#include "Classes/DDSystem/LocalizationString.h"
#include "Classes/DDSystem/ddView.h"
#include "Classes/GameBM/VazadeData.h"
#include "Classes/data/AchievementsManager.h"
#include "Classes/data/EditData.h"
#include "Classes/data/FlagData.h"
#include "Classes/data/GameConfig.h"
#include "Classes/data/LockManager.h"
#include "Classes/data/NetWorkData.h"
#include "Classes/data/UserData.h"
#include "Classes/online/QMWebAPI.h"
#include "Classes/online/ShareTexts.h"
#include "Classes/platform/SNSShare.h"
#include "Classes/screens/EditSelectScene.h"
#include "Classes/screens/Leaderboards.h"
#include "Classes/screens/RankinNode.h"
#include "Classes/screens/RatingPopupView.h"
#include "Classes/screens/ResultNode.h"
#include "Classes/screens/ScreenLinks.h"
#include "Classes/screens/SelectScene.h"
#include "Classes/ui/AlertView.h"
#include "Classes/ui/CommonLayer.h"
#include "Classes/ui/Header.h"
#include "Classes/ui/WebSprite.h"
#include "Classes/web/WebAlertView.h"
#include "engine/app/Application.h"
#include "engine/core/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

namespace {

constexpr int kOverlayDepth = 200;
constexpr int kRankingTop = 30;

std::string storePage() {
    return GameConfig::getString("store_page", "QUILMORA_STORE_PAGE", QM_URLOUT);
}

}  // namespace

engine::Scene* ResultScene::createScene(DS_STAGE stage, VazadeData* record, const Scores& scores) {
    engine::Scene* scene = engine::Scene::create();
    ResultScene* layer = create(stage, record, scores);
    if (!scene || !layer) return nullptr;
    scene->addChild(layer, 1);
    return scene;
}

ResultScene* ResultScene::create(DS_STAGE stage, VazadeData* record, const Scores& scores) {
    return engine::createAutoreleased<ResultScene>(stage, record, scores);
}

bool ResultScene::init(DS_STAGE stage, VazadeData* record, const Scores& scores) {
    engine::log("ResultScene::createScene stage %d score %d rank %s", stage, scores.score,
                scores.getRankString().c_str());
    mStage = stage;
    // A null record is replaced by a new one, so the code that fills the panel can read mRecord
    // unchecked. The reference taken on the next line is given back in onExitTransitionDidStart()
    // or the destructor.
    mRecord = record ? record : VazadeData::create();
    mRecord->retain();
    mScores = scores;
    return initWithInfo(false, kMenuBackdrop);
}

ResultScene::~ResultScene() {
    if (mRecord) mRecord->release();
}

void ResultScene::onExitTransitionDidStart() {
    ContextLayer::onExitTransitionDidStart();
    if (mRecord) mRecord->release();
    // Cleared so that the destructor does not release it again and late callbacks can see that the
    // record is gone.
    mRecord = nullptr;
}

void ResultScene::initContext() {
    mFrame = CommonLayer::create(this, false, false);
    if (mFrame) addChild(mFrame, 0);
    Header::setTitle(GetLocalizationString(MSD_TITLE_RESULT));

    engine::Director* director = engine::Director::getInstance();
    const engine::Size visible = director->getVisibleSize();
    const engine::Vec2 origin = director->getVisibleOrigin();
    const engine::Rect content =
        mFrame ? mFrame->getContentRect() : engine::Rect(origin.x, origin.y, visible.width, visible.height);
    mPanel = ResultNode::create();
    if (mPanel) {
        mPanel->FitForInside(content.size.width, content.size.height);
        const float scale = mPanel->getScale();
        mPanel->setPosition(origin.x + (visible.width - mPanel->getWidth() * scale) / 2,
                            content.origin.y + content.size.height - mPanel->getHeight() * scale);
        addChild(mPanel, 1);
    } else {
        engine::log("ResultScene: the result movie is missing");
    }
    fadeIn(kFadeSeconds, nullptr);

    initUI();
    // This writes 0 earned coins, so it must come before updateCoin(), which writes the real
    // amount.
    setScoreToUI();
    sendScore();
    updateCoin();
    if (mStage == DS_STAGE_PLAY) reportAchievements();

    // A count of -1 means the review question has been used up; it is left alone so that the
    // question does not come again.
    const int plays = FlagData::getReviewPlayCount();
    if (plays >= 0) FlagData::setReviewPlayCount(plays + 1);
}

void ResultScene::initUI() {
    engine::log("ResultScene::initUI");
    if (!mPanel) return;
    mPanel->ratingEvent = [this](int n) { mRating = n; };
    mPanel->showEvent = [this] {
        engine::log("ThumbIn");
        if (!mRecord) return;
        engine::Director* director = engine::Director::getInstance();
        const engine::Size visible = director->getVisibleSize();
        const engine::Vec2 origin = director->getVisibleOrigin();
        const float s = mPanel->getScale();
        const float top = mPanel->getPositionY() + mPanel->getHeight() * s;
        // These offsets are in panel units from the panel's top left. At scale 2 the picture is
        // 238 by 178, starts 140 to the right and has its upper edge 30 below the panel's, because
        // 104 - 89 = 15 units.
        const engine::Rect rect(origin.x + (visible.width - mPanel->getWidth() * s) / 2 + 70 * s, top - 104 * s,
                                119 * s, 89 * s);
        // The picture's rectangle is given by its top-left corner.
        WebSprite::addWebImage(this, WebSprite::videoThumbnail(mRecord->video_id),
                               engine::Rect(rect.origin.x, rect.origin.y + rect.size.height, rect.size.width,
                                            rect.size.height),
                               nullptr);
        // A total of 0 must not count as a full combo, though a best combo of 0 would equal it.
        const bool fullCombo = mScores.maxCombo == mScores.total && mScores.total > 0;
        // best_score must still hold the earlier best here; an equal score is no new best.
        const bool newBest = mStage == 5 && mRecord->best_score < mScores.score;
        mPanel->setRabel(fullCombo, newBest);
    };
    mPanel->onShowRankingEvent = [this] {
        if (!mRecord || mStage != 5) return;
        WebAlertView* ranking = WebAlertView::create(QM_URLV + "ranking/ranking_around/" + UserData::getEncryptUid() +
                                                     "/" + mRecord->vazade_id + "/1/10/result/");
        if (!ranking) return;
        ranking->setCloseEvent([] { Header::setTitle(GetLocalizationString(MSD_TITLE_RESULT)); });
        addChild(ranking, kOverlayDepth);
    };
    mPanel->onSNSShareEvent = [this] {
        if (!mRecord) return;
        SNSShare::share("share", gShareResultText(mRecord->youtube_title, mScores.score, mScores.getRankString()),
                        gShareLink(mRecord->vazade_id), true, [] {});
    };
    mPanel->showRankinEvent = [this] {
        engine::log("RankInStart");
        mRankInReached = true;
        showRanking();
    };
    mPanel->onOkEvent = [this] {
        leave(NEXT_LEAVE);
        return false;
    };
    mPanel->onRetryEvent = [this] {
        // Retry leads to the chart's page in the list rather than straight into another play.
        leave(NEXT_CHART_PAGE);
        return false;
    };
    mPanel->setShowCoinIncentive(FlagData::isSNSIncentiveEnabled());
}

void ResultScene::setScoreToUI() {
    engine::log("ResultScene::setScoreToUI");
    if (!mPanel) return;
    mPanel->isTestPlay(mStage == 3);
    mPanel->setTitle(mRecord->getSongTitle());
    mPanel->setRank(mScores.getRank());
    mPanel->setScore(mScores.score, mScores.perfect, mScores.great, mScores.good, mScores.miss, mScores.maxCombo);
    // The record's best may predate this play, so the higher one is shown: a score of 900 against
    // a best of 1200 shows 1200.
    mPanel->setBestScore(std::max(mScores.score, mRecord->best_score));
    mPanel->setRating(mRecord->my_evaluation_point);
    mPanel->setRetryCoin(0);
    if (mStage == 5) {
        mPanel->setOkText(ResultNode::OK);
    } else {
        mPanel->setOkText(mScores.getRank() < RANK_A ? ResultNode::BACK : ResultNode::NEXT);
    }
    mPanel->setAddCoin(0);
}

// A play that was broken off counts once it has lasted longer than kCountingPlaySeconds; exactly
// that long is not enough.
bool ResultScene::playCounts() const {
    return mScores.cleared || mScores.failed || mScores.playTime > kCountingPlaySeconds;
}

void ResultScene::sendScore() {
    engine::log("ResultScene::sendScore");
    if (mStage == 5) {
        if (!playCounts()) {
            // 99999 lies outside 1 to 998, so the panel shows its outside frame. No request is
            // made, and mRankingKnown is set so that the rank-in cue does not wait for an answer.
            if (mPanel) mPanel->setRankNum(99999, false);
            mRankingKnown = true;
            return;
        }
        mRankingKnown = false;
        // Play Games keeps the player's best on its leaderboards; its answer is not waited for.
        Leaderboards::submit(mScores);
        // Keeps the scene alive until the answer comes, as the callback uses it even if the player
        // has left. The callback has to run exactly once to balance this, and its release() comes
        // last because it can delete the scene.
        retain();
        QMWebAPI* api = QMWebAPI::create();
        api->store_results(mRecord->vazade_id, mScores.score, int(mScores.getRank()), [this](int, bool ok, int ranking) {
            mRankingKnown = true;
            if (ok) {
                mRanking = ranking;
                showRanking();
                if (mPanel) mPanel->setRankNum(ranking, false);
            } else if (mPanel) {
                // The result waits in the resend queue.
                mPanel->setRankNum(-1, true);
            }
            release();
        });
        api->submit(nullptr);
    } else {
        // Only a better rank replaces the stored one, so a weaker test play does not lower it.
        if (mStage == 3 && int(mScores.getRank()) > EditData::getClearRank()) EditData::setClearRank(int(mScores.getRank()));
        mRankingKnown = true;
    }
}

// Settles the coin transaction of the play. With 5 pending, a cleared play commits and shows 5,
// while a failed one rolls back and leaves the 0 in place; with -3 pending, a failed play still
// commits the cost. A play broken off too early rolls back either way.
void ResultScene::updateCoin() {
    engine::log("ResultScene::updateCoin");
    if (mStage != 5) return;
    int amount = NetWorkData::getTransactionCoin();
    QMWebAPI* api = QMWebAPI::create();
    if (mScores.cleared) {
        engine::log("ResultScene::updateCoin isClear");
        api->commit_coin();
    } else if (mScores.failed || mScores.playTime > kCountingPlaySeconds) {
        engine::log("ResultScene::updateCoin isGameOver or 30<");
        // What the play cost is kept; what it would have earned is not.
        if (amount < 1) {
            api->commit_coin();
        } else {
            api->rollback_coin();
            amount = 0;
        }
    } else {
        engine::log("ResultScene::updateCoin other gameover = %d, time = %lf", int(mScores.failed),
                    double(mScores.playTime));
        api->rollback_coin();
        amount = 0;
    }
    api->submit(nullptr);
    if (amount >= 1) {
        mAddCoin = amount;
        if (mPanel) mPanel->setAddCoin(amount);
    }
}

void ResultScene::reportAchievements() {
    AchievementsManager* achievements = AchievementsManager::getInstance();
    achievements->clear(mScores.getRank());
    if (mScores.total > 0 && mScores.maxCombo == mScores.total) achievements->fullcombo();
    achievements->score468(mScores.score);
    achievements->combo468(mScores.maxCombo);
}

void ResultScene::showRanking() {
    engine::log("ResultScene::showRanking");
    // Both the movie cue and the server's answer call this: the one that comes second gets
    // through, and mRankingShown stops any later call.
    if (!mRankInReached || !mRankingKnown || mRankingShown) return;
    mRankingShown = true;
    if (mRanking < 1 || mRanking > kRankingTop) {
        if (mPanel) mPanel->showLastAnimation();
        return;
    }
    RankinNode* rankin = RankinNode::create(mRanking);
    if (!rankin) {
        if (mPanel) mPanel->showLastAnimation();
        return;
    }
    rankin->setRank(mRanking);
    rankin->fitToVisibleArea();
    rankin->setEndFunction([this, rankin] {
        if (mPanel) mPanel->showLastAnimation();
        // This function runs inside the node's own action, so the removal is handed to
        // ddRunOnMainThread, with a reference held so that the node still exists when it runs.
        rankin->retain();
        ddRunOnMainThread([rankin] {
            rankin->removeFromParent();
            rankin->release();
        });
    });
    addChild(rankin, kOverlayDepth);
}

void ResultScene::leave(NEXT_SCENE next) {
    if (mLeaving) return;
    // No rating is asked for after a test play, for a chart already rated, or when a star was
    // picked on the panel.
    if (mStage == 3 || mRecord->my_evaluation_point > 0 || mRating > 0) {
        nextScene(next);
        return;
    }
    // Kept for the pop-up, whose OK button carries no destination of its own.
    mPendingExit = next;
    showRatingPopup();
}

void ResultScene::showRatingPopup() {
    engine::log("ResultScene::showRaginPopup");
    RatingPopupView* popup = RatingPopupView::create();
    if (!popup) {
        nextScene(mPendingExit);
        return;
    }
    popup->getNode()->ratingEvent = [this](int n) {
        mRating = n;
        if (mPanel) mPanel->setRating(n);
    };
    // OK works without a star too: mRating is then 0 and nextScene() sends no rating. close()
    // removes the pop-up only after its 0.6 s wait, so it still exists while nextScene() runs.
    popup->getNode()->onPopupOKEvent = [this, popup] {
        popup->close();
        nextScene(mPendingExit);
    };
    popup->setPosition(engine::Director::getInstance()->getVisibleOrigin());
    addChild(popup, kOverlayDepth);
}

void ResultScene::nextScene(NEXT_SCENE next) {
    if (mLeaving) return;
    if (mRating >= 1 && mRecord) {
        QMWebAPI* api = QMWebAPI::create();
        api->evaluation_regist(mRecord->vazade_id, mRating);
        api->submit(nullptr);
        // Sent once, even when the review question brings the player back here.
        mRecord->my_evaluation_point = mRating;
        mRating = 0;
    }
    const RANK rank = mScores.getRank();
    if (FlagData::getReviewPlayCount() >= kReviewAfterPlays && (rank == RANK_S || rank == RANK_L)) {
        // Set before the alert opens: its answer calls nextScene() again, and that call has to get
        // past this question and on to the fade.
        FlagData::setReviewPlayCount(-1);
        AlertView* alert = AlertView::create();
        if (alert) {
            alert->setTitle(GetLocalizationString(MSD_RATE_US));
            alert->setMessage(GetLocalizationString(MSD_THANKS_PLAYING));
            alert->setButtonCount(2);
            alert->setButtonText(GetLocalizationString(MSD_RATE_FUN), GetLocalizationString(MSD_RATE_NO_THANKS));
            alert->setOnButtonListener([this, next](bool fun) {
                if (fun) engine::Application::getInstance().openURL(storePage());
                nextScene(next);
                return false;
            });
            addChild(alert, kOverlayDepth + 100);
            return;
        }
    }
    // Set only now, since an earlier flag would make the alert's second call return at the top.
    mLeaving = true;
    // Held until the screen is replaced: nothing else starts meanwhile.
    LockManager::getInstance()->retain(getMyJobCategoryName());
    const DS_STAGE stage = mStage;
    VazadeData* record = mRecord;
    // The fade's function may run after onExitTransitionDidStart() has dropped mRecord, so it
    // works on copies and on a reference of its own, released at its end.
    record->retain();
    fadeOut(kFadeSeconds, [stage, record, next] {
        engine::Scene* scene = nullptr;
        if (next == NEXT_RETRY) {
            scene = gScreenLinks().makePlayScene(stage, 0, record);
        } else if (next == NEXT_LEAVE) {
            scene = stage == 3 ? EditSelectScene::createScene() : SelectScene::createScene(1, "", "", true);
        } else {
            scene = SelectScene::createScene(1, "", record->vazade_id, true);
        }
        // Falls back to the plain chart list if the wanted scene could not be made.
        if (!scene) scene = SelectScene::createScene(1, "", "", true);
        if (scene) engine::Director::getInstance()->replaceScene(scene);
        record->release();
    });
}
