/*
 * Runs the short screens around the first play. initContext shows the movie and ties its event to
 * onNext, which each subclass defines: the welcome and the start go through openPlay, the end
 * screen needs a successful account boot before it fades to the song selection. Moving on first
 * retains the screen's lock category, so the screen counts as busy while a fade or a request runs.
 */
#include "Classes/screens/TutorialScreens.h"

#include <memory>

#include "Classes/data/LockManager.h"
#include "Classes/online/QMWebAPI.h"
#include "Classes/screens/ScreenLinks.h"
#include "Classes/screens/SelectScene.h"
#include "Classes/ui/AlertView.h"
#include "Classes/ui/LWFHelperNode.h"
#include "engine/core/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

void TutorialScreen::initContext() {
    mMovie = LWFHelperNode::create(mMoviePath);
    if (mMovie) {
        mMovie->fitToVisibleArea();
        mMovie->setEventhandler(mEvent, [this] {
            onNext();
            return false;
        });
        addChild(mMovie, 1);
    } else {
        // The screen still fades in without its movie, but nothing can fire mEvent then, so only
        // the back key is left.
        engine::log("%s: movie %s missing", getMyJobCategoryName().c_str(), mMoviePath);
    }
    fadeIn(kFadeSeconds, nullptr);
}

void TutorialScreen::onBack() {
    askToQuit();
}

void TutorialScreen::openPlay(int stage, int sub, engine::Scene* (*fallback)()) {
    // Held until the screen is replaced: the button cannot start a second play.
    const std::string category = getMyJobCategoryName();
    LockManager::getInstance()->retain(category);
    fadeOut(kFadeSeconds, [stage, sub, category, fallback] {
        engine::Scene* play = gScreenLinks().makePlayScene(stage, sub, nullptr);
        if (!play && fallback) play = fallback();
        if (play) {
            engine::Director::getInstance()->replaceScene(play);
        } else {
            engine::log("the play host is not available");
            // Given back only where this screen stays. After a replacement the hold is left over,
            // and initWithInfo clears it when a screen of this category is next made.
            LockManager::getInstance()->release(category);
        }
    });
}

engine::Scene* TutorialWelcomeScene::createScene() {
    return createSceneWith(new TutorialWelcomeScene(), "TutorialWelcomeScene");
}

void TutorialWelcomeScene::onNext() {
    // Calibration in the first-run flow; a build without it goes on to the tutorial.
    openPlay(7, 1, &TutorialStartScene::createScene);
}

engine::Scene* TutorialStartScene::createScene() {
    return createSceneWith(new TutorialStartScene(), "TutorialStartScene");
}

void TutorialStartScene::onNext() {
    // The tutorial play in the first-run flow.
    openPlay(2, 1);
}

engine::Scene* TutorialEndScene::createScene() {
    return createSceneWith(new TutorialEndScene(), "TutorialEndScene");
}

void TutorialEndScene::initContext() {
    TutorialScreen::initContext();
    // Started with the screen, so the answer may be in before the button is pressed; if not,
    // onNext boots again.
    boot(nullptr);
}

void TutorialEndScene::boot(std::function<void(bool, int)> done) {
    mBooting = true;
    showLoading(true);
    // Keeps the screen alive until the answer is in. The matching release is the callback's last
    // step, since it may destroy the screen.
    retain();
    QMWebAPI* api = QMWebAPI::create();
    api->bootAccount([this, done](int code, bool ok, Json) {
        mBooting = false;
        mBooted = ok;
        closeLoading(true);
        if (done) done(ok, code);
        release();
    });
    api->submit(nullptr);
}

void TutorialEndScene::onNext() {
    if (mBooted) {
        openSelect();
        return;
    }
    const std::string category = getMyJobCategoryName();
    LockManager::getInstance()->retain(category);
    boot([this, category](bool ok, int code) {
        // Released before either branch: openSelect retains the category itself, and the alert
        // takes its own hold.
        LockManager::getInstance()->release(category);
        if (ok) {
            openSelect();
        } else if (AlertView* alert = AlertView::createError(code, false, "")) {
            addChild(alert, kZOrderDialog);
        }
    });
}

void TutorialEndScene::openSelect() {
    LockManager::getInstance()->retain(getMyJobCategoryName());
    fadeOut(kFadeSeconds, [] {
        if (engine::Scene* select = SelectScene::createScene(1, "", "", false))
            engine::Director::getInstance()->replaceScene(select);
    });
}
