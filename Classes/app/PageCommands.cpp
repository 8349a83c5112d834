/*
 * Turns commands from web pages into screen changes, service requests and script calls back into
 * the page. Playing a chart chains three steps: gVazadeDownload locks the screen and fetches the
 * record, gStartChartPlay checks the coins and opens the transaction, and openPlayHost fades out
 * and replaces the scene. The lock is handed along that chain: success leaves it with the outgoing
 * screen, while a refusal goes through alertOverView, which gives it back shortly after. Views and
 * records are reference counted, so the steps that wait for an answer hold references of their
 * own.
 */
#include "Classes/app/PageCommands.h"

#include "Classes/DDSystem/LocalizationString.h"
#include "Classes/DDSystem/ddPlayLinks.h"
#include "Classes/DDSystem/ddView.h"
#include "Classes/GameBM/VazadeData.h"
#include "Classes/data/EditData.h"
#include "Classes/data/FlagData.h"
#include "Classes/data/LockManager.h"
#include "Classes/data/NetWorkData.h"
#include "Classes/data/UserData.h"
#include "Classes/online/QMWebAPI.h"
#include "Classes/platform/GooglePlayGamesServices.h"
#include "Classes/scene/RuraZizoredorScene.h"
#include "Classes/screens/EditSelectScene.h"
#include "Classes/screens/ForceUpdateScene.h"
#include "Classes/screens/SelectScene.h"
#include "Classes/screens/TutorialScreens.h"
#include "Classes/ui/AlertView.h"
#include "Classes/ui/ContextLayer.h"
#include "Classes/ui/LWFHelperNode.h"
#include "Classes/web/QMWebView.h"
#include "engine/action/Action.h"
#include "engine/app/Application.h"
#include "engine/core/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

namespace {

constexpr int kAlertDepth = 500;
constexpr float kUnlockDelay = 0.5f;
constexpr float kPreviewFade = 0.3f;
constexpr float kPlayFade = 0.6f;

std::string category() { return LWFHelperNode::currentJobCategoryName(); }

// Whoever takes this lock must go on either to a scene change, which leaves it with the old
// screen, or to unlockLater, which gives it back.
void lockScreen() { LockManager::getInstance()->retain(category()); }

// Gives the screen's lock back half a second from now, once the alert is up.
void unlockLater() {
    // Read now and not inside the delayed call: the current category may be another one by then,
    // and the release must name the one that was retained.
    const std::string held = category();
    ContextLayer* layer = ContextLayer::sContextLayer;
    // With no layer to run the timed action, the lock goes back at once; otherwise nothing would
    // ever release it.
    if (!layer) {
        LockManager::getInstance()->release(held);
        return;
    }
    layer->runAction(engine::Sequence::create(engine::DelayTime::create(kUnlockDelay),
                                              engine::CallFunc::create([held] { LockManager::getInstance()->release(held); })));
}

// A scene that could not be made arrives here as null, and the current screen then keeps running.
void replaceScene(engine::Scene* scene) {
    if (scene) engine::Director::getInstance()->replaceScene(scene);
}

// A stage this build has no module for is refused here: a page may name any stage.
bool stageAvailable(DS_STAGE stage) {
    if (ddPlayLinks().hasStage(stage)) return true;
    engine::log("stage %d is not in this build", stage);
    return false;
}

// Takes the screen's lock and replaces the screen by the play host; the lock stays with the
// screen being replaced.
void openPlayScreen(DS_STAGE stage, int sub) {
    // Checked before the lock is taken, so a refused stage leaves nothing to give back.
    if (!stageAvailable(stage)) return;
    lockScreen();
    replaceScene(RuraZizoredorScene::createScene(stage, sub, nullptr));
}

// Hides the page behind an alert whose button shows it again; `onButton` runs first.
void alertOverView(QMWebView* view, AlertView* alert, std::function<void()> onButton = nullptr) {
    // The caller must already hold the screen's lock, because its release is scheduled here on
    // every path, even when no alert can be shown.
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (view) view->setVisible(false);
    unlockLater();
    if (!alert || !scene) {
        // With no alert there is no button to bring the page back, so it is shown again at once
        // and onButton does not run.
        if (view) view->setVisible(true);
        return;
    }
    // The button may be pressed long after the caller has dropped its own reference, so the view
    // is held until the listener releases it.
    if (view) view->retain();
    alert->setOnButtonListener([view, onButton](bool) {
        if (onButton) onButton();
        if (view) {
            view->setVisible(true);
            view->release();
        }
        // False lets the alert close, unlike the start-up's Play services alert, which returns
        // true to stay up.
        return false;
    });
    scene->addChild(alert, kAlertDepth);
}

AlertView* messageAlert(const std::string& message) {
    AlertView* alert = AlertView::create();
    if (alert) alert->setMessage(message);
    return alert;
}

// Hides the view, fades the screen out and opens the play host on the record.
void openPlayHost(QMWebView* view, VazadeData* record, float fade, DS_STAGE stage, int sub) {
    // The fade outlives the caller: gStartChartPlay releases its reference as soon as its callback
    // returns. This one keeps the record alive until the new scene has been created with it.
    record->retain();
    if (view) view->setVisible(false);
    auto open = [record, stage, sub] {
        replaceScene(RuraZizoredorScene::createScene(stage, sub, record));
        record->release();
    };
    // The closure runs after the fade, or directly when there is no layer to fade. It is handed
    // over on just one of the two paths, which matches the single retain above.
    if (ContextLayer* layer = ContextLayer::sContextLayer) {
        layer->fadeOut(fade, open);
    } else {
        open();
    }
}

}  // namespace

void gVazadeDownload(QMWebView* view, const std::string& yid, std::function<void(VazadeData*)> then) {
    // Taken before the request goes out, so the screen is held while the service answers. On
    // success it stays held for the callback to pass on.
    lockScreen();
    if (view) view->retain();
    QMWebAPI* api = QMWebAPI::create();
    api->download_youtube_vazade(yid, [view, then](int code, VazadeData* record) {
        if (record) {
            if (then) then(record);
        } else {
            // No record means failure, whatever the code says; the code only chooses the error
            // alert.
            alertOverView(view, AlertView::createError(code, false, ""));
        }
        // Comes last because alertOverView still uses the view, and takes its own reference when
        // it needs the view for longer.
        if (view) view->release();
    });
    api->submit(nullptr);
}

// The caller must hold the screen's lock, since each refusal gives it back through alertOverView.
// With 3 coins and a value of -5 the sum is -2 and the play is refused; with 5 coins the sum is 0
// and it goes on.
void gStartChartPlay(QMWebView* view, VazadeData* record, std::function<void(VazadeData*)> then) {
    // The coin value is negative when a play costs coins.
    if (UserData::getCoin() + record->vazade_coin_value < 0) {
        alertOverView(view, messageAlert(kMsgNotEnoughCoins));
        return;
    }
    // Both references last until the answer arrives and are dropped at the end of the callback,
    // after whichever branch has run.
    record->retain();
    if (view) view->retain();
    QMWebAPI* api = QMWebAPI::create();
    api->begin_play(record->vazade_id, record->vazade_coin_value, [view, record, then](int code, bool ok, int stat) {
        if (ok) {
            if (then) then(record);
        } else if (stat == protocol::STAT_OPEN_TRANSACTION) {
            // An earlier play never settled: a paid one is taken, anything else given back.
            alertOverView(view, messageAlert(kMsgOpenTransaction), [] {
                // Settling only clears the old transaction: the callback is not run, so the player
                // has to start the chart again. A stored amount of -5 commits, while 0 or 5 rolls
                // back.
                QMWebAPI* settle = QMWebAPI::create();
                if (NetWorkData::getTransactionCoin() < 0) {
                    settle->commit_coin();
                } else {
                    settle->rollback_coin();
                }
                settle->submit(nullptr);
            });
        } else {
            alertOverView(view, AlertView::createError(code, false, kMsgStartFailed));
        }
        record->release();
        if (view) view->release();
    });
    api->submit(nullptr);
}

void gInstallPageCommands() {
    URLCommand::setPageCommand("openSelect", [](QMWebView*, const Json& params) {
        lockScreen();
        replaceScene(SelectScene::createScene(1, params["url"].string_value(), "", false));
    });
    URLCommand::setPageCommand("openCalibration", [](QMWebView*, const Json& params) {
        // A non-zero category goes straight to the play host, which takes the lock itself; zero
        // starts from the welcome screen, so the lock is taken here.
        if (params["category"].int_value() != 0) {
            openPlayScreen(7, 2);
        } else {
            lockScreen();
            replaceScene(TutorialWelcomeScene::createScene());
        }
    });
    URLCommand::setPageCommand("openTutorial", [](QMWebView*, const Json&) {
        openPlayScreen(2, 0);
    });
    URLCommand::setPageCommand("openPreview", [](QMWebView* view, const Json& params) {
        // Asked before the download, so a stage that is not there costs neither a lock nor a
        // request.
        if (!stageAvailable(4)) return;
        gVazadeDownload(view, params["yid"].string_value(),
                        [view](VazadeData* record) { openPlayHost(view, record, kPreviewFade, 4, 1); });
    });
    URLCommand::setPageCommand("openGame", [](QMWebView* view, const Json& params) {
        // The lock taken by the download is still held when the start begins, which is what
        // gStartChartPlay expects.
        gVazadeDownload(view, params["yid"].string_value(), [view](VazadeData* record) {
            gStartChartPlay(view, record,
                            [view](VazadeData* opened) { openPlayHost(view, opened, kPlayFade, 5, 0); });
        });
    });
    URLCommand::setPageCommand("openEdit", [](QMWebView* view, const Json& params) {
        const std::string vid = params["vid"].string_value();
        if (vid.empty() || vid == "0") {
            // Stored before the scene is queued, because the scene is created later on the main
            // thread.
            URLCommand::searchWord = params["youtube_title"].string_value();
            ddRunOnMainThread([] { replaceScene(EditSelectScene::createScene()); });
            return;
        }
        // A chart still being made would be tied to the new video: it is published or deleted first.
        if (!EditData::getVazade().empty()) {
            // Taken just so that the release inside alertOverView has a matching retain.
            lockScreen();
            alertOverView(view, messageAlert(GetLocalizationString(MSD_EDIT_SHARE_DELETE_BEFORE)));
            return;
        }
        if (!stageAvailable(6)) return;
        VazadeData* record = VazadeData::create();
        record->video_id = vid;
        record->youtube_title = params["youtube_title"].string_value();
        record->youtube_duration = params["youtube_duration"].int_value();
        // The edit store gets the same video, title and length as the record, before the play host
        // is created.
        EditData::setVid(record->video_id);
        EditData::setTitle(record->youtube_title);
        EditData::setVideoDuration(record->youtube_duration);
        engine::log("openEdit() title = %s", EditData::getTitle().c_str());
        lockScreen();
        replaceScene(RuraZizoredorScene::createScene(6, 0, record));
    });
    URLCommand::setPageCommand("openBrowser", [](QMWebView*, const Json& params) {
        const std::string url = params["url"].string_value();
        // Only web addresses leave the game: a page cannot make the system open files or programs.
        if (url.compare(0, 7, "http://") != 0 && url.compare(0, 8, "https://") != 0) {
            engine::log("openBrowser: not a web address: %s", url.c_str());
            return;
        }
        engine::Application::getInstance().openURL(url);
    });
    URLCommand::setPageCommand("forceUpdate", [](QMWebView*, const Json&) {
        lockScreen();
        replaceScene(ForceUpdateScene::createScene(""));
    });
    URLCommand::setPageCommand("updateBatch", [](QMWebView*, const Json&) {
        QMWebAPI* api = QMWebAPI::create();
        api->new_badge();
        api->submit(nullptr);
    });
    URLCommand::setPageCommand("updateToast", [](QMWebView* view, const Json&) {
        QMWebAPI* api = QMWebAPI::create();
        api->new_toast(view);
        api->submit(nullptr);
    });
    // The player's Play Games achievements, after a sign-in when there is none yet.
    URLCommand::setPageCommand("openPlayAchievement", [](QMWebView*, const Json&) {
        if (GooglePlayGamesServices::isSignedIn()) {
            GooglePlayGamesServices::showAchievements();
        } else {
            GooglePlayGamesServices::beginUserInitiatedSignIn();
        }
    });
    URLCommand::setPageCommand("isSNSIncentiveEnabled", [](QMWebView* view, const Json&) {
        // The answer goes back as a script call in the asking page, so without a view there is
        // nobody to answer.
        if (view) view->evaluateJS(std::string("setSNSIncentiveEnabled(") + (FlagData::isSNSIncentiveEnabled() ? "true" : "false") + ");");
    });
    URLCommand::setPageCommand("isADIncentiveEnabled", [](QMWebView* view, const Json&) {
        if (view) view->evaluateJS(std::string("setADIncentiveEnabled(") + (FlagData::isADIncentiveEnabled() ? "true" : "false") + ");");
    });
}
