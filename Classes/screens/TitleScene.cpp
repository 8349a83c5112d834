/*
 * Leads the player from the title movie to the first menu screen. Someone without a uid goes from
 * start through the terms dialog and account creation to the profile editor; a known player is
 * booted as the screen opens, and start uses that result or asks again. The boot reply is kept and
 * passed to TitleInfoScene, which shows the bonuses, then a waiting scheme or the news, and ends
 * at the select screen. Holds on the lock under the screen's job name keep it busy while a dialog
 * or a change of screen is under way.
 */
#include "Classes/screens/TitleScene.h"

#include <cstdio>

#include "Classes/DDSystem/LocalizationString.h"
#include "Classes/data/GameConfig.h"
#include "Classes/data/LockManager.h"
#include "Classes/data/UserData.h"
#include "Classes/online/QMWebAPI.h"
#include "Classes/platform/ApplilinkConnect.h"
#include "Classes/platform/SystemInfo.h"
#include "Classes/screens/QMRunScheme.h"
#include "Classes/screens/SelectScene.h"
#include "Classes/ui/AlertView.h"
#include "Classes/ui/CommonLayer.h"
#include "Classes/ui/GoogleNode.h"
#include "Classes/ui/PolygonBackGround.h"
#include "Classes/web/QMWebView.h"
#include "Classes/web/WebAlertView.h"
#include "engine/app/Application.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transition.h"

namespace {
const char* const kDecideSound = "game/se/SE_Decide.wav";
constexpr int kErrorZOrder = 500;

void playDecide() {
    engine::AudioEngine::getInstance().playEffect(kDecideSound);
}
}  // namespace

// --- title movie ---

TitleNode* TitleNode::create() {
    return engine::createAutoreleased<TitleNode>();
}

bool TitleNode::init() {
    // Without the movie file init fails, and the title screen then goes on without a movie.
    if (!initWithFile("ui/title/title.lwf")) return false;
    for (const char* button : {"btn_first", "btn_start"}) {
        // Both start buttons do the same. startAction is looked up at the press, so the screen can
        // set it after init.
        setOnReleaseEvent(button, [this] {
            startAction();
            return false;
        });
    }
    setEventhandler("InquiryOpen", [] {
        engine::Application::getInstance().openURL(
            GameConfig::getString("inquiry_page", "QUILMORA_INQUIRY_PAGE", "https://quilmora.example/inquiry/"));
        return false;
    });
    setEventhandler("MvxHpLink", [] {
        engine::Application::getInstance().openURL(
            GameConfig::getString("maker_page", "QUILMORA_MAKER_PAGE", "https://quilmora.example/"));
        return false;
    });
    setHiddenVendrelInfoText(false);
    return true;
}

void TitleNode::setIsFirst(bool first) {
    gotoAndPlay(first ? "first" : "normal", "");
}

// Version "1.2" and id "77" read "version 1.2 / ID : 77".
void TitleNode::setVersionText(const std::string& version, const std::string& id) {
    setText("version_text", "version " + version + " / ID : " + id);
}

void TitleNode::setHiddenVendrelInfoText(bool hidden) {
    gotoAndPlay(hidden ? "linktext_none" : "linktext_exist", "mvxlinktext_mc");
}

// --- title screen ---

engine::Scene* TitleScene::createScene() {
    engine::Scene* scene = engine::Scene::create();
    TitleScene* layer = create();
    if (!scene || !layer) return nullptr;
    scene->addChild(layer);
    return scene;
}

TitleScene* TitleScene::create() {
    return engine::createAutoreleased<TitleScene>();
}

bool TitleScene::init() {
    return initWithInfo(false, kMenuBackdrop);
}

void TitleScene::initContext() {
    // Loaded ahead so that the first press sounds without a delay.
    engine::AudioEngine::getInstance().preloadEffect(kDecideSound);
    // No stored uid means no account yet. The answer picks the movie's label, the path start
    // takes, and whether to boot and open the ad area now.
    mIsFirst = UserData::getUid().empty();
    if (PolygonBackGround* background = PolygonBackGround::create()) addChild(background, 0);

    engine::Director* director = engine::Director::getInstance();
    const engine::Size visible = director->getVisibleSize();
    const engine::Vec2 origin = director->getVisibleOrigin();
    mTitle = TitleNode::create();
    if (mTitle) {
        // The scale must be set before it is read for centring. A movie 400 wide at scale 2 covers
        // 800 of a visible 1000, so it starts 100 in from the origin.
        mTitle->ScaleForInside(visible.width, visible.height);
        const float scale = mTitle->getScale();
        mTitle->setPosition(origin.x + (visible.width - mTitle->getWidth() * scale) / 2,
                            origin.y + (visible.height - mTitle->getHeight() * scale) / 2);
        addChild(mTitle, 1);
        mTitle->setVersionText(engine::Application::getInstance().getVersion(), UserData::getGameID());
        mTitle->startAction = [this] { start(); };
        mTitle->setIsFirst(mIsFirst);
    } else {
        engine::log("TitleScene: the title movie is missing");
    }
    // Booting now means a later press of start can move on without waiting for the service.
    if (!mIsFirst) doBoot(nullptr);

    if (GoogleNode* google = GoogleNode::create(this)) {
        // The version line is written again because it shows the game id, and the boot is repeated
        // so that the kept reply dates from after the update.
        google->setOnForceUpdate([this] {
            if (mTitle) mTitle->setVersionText(engine::Application::getInstance().getVersion(), UserData::getGameID());
            if (!mIsFirst) doBoot(nullptr);
        });
        addChild(google, 30);
    }
    if (!mIsFirst) {
        // The two measures follow the movie's scale: 600 and 60 at scale 2, or 300 and 30 when
        // there is no movie.
        const float scale = mTitle ? mTitle->getScale() : 1.0f;
        ApplilinkConnect::openAdArea("ADL_TOP", 300 * scale, 30 * scale);
    }
}

void TitleScene::start() {
    playDecide();
    if (mIsFirst) {
        opneAgreement();
    } else {
        nextSceneWithCheck();
    }
}

void TitleScene::onBack() {
    askToQuit(kDialogZOrder);
}

// Sends the link information as the title begins to leave. The request is given nothing of this
// screen to call back.
void TitleScene::onExitTransitionDidStart() {
    ContextLayer::onExitTransitionDidStart();
    QMWebAPI* api = QMWebAPI::create();
    api->sendAppliLinkInfo();
    api->submit(nullptr);
}

void TitleScene::doBoot(std::function<void(bool)> done) {
    showLoading(true);
    // Cleared before asking, so a failed repeat cannot pass for the earlier success.
    mBooted = false;
    QMWebAPI* api = QMWebAPI::create();
    // The screen is kept while the answer is awaited; a reply that never reaches this callback
    // (a maintenance or forced-update reply replaces the screen) lets it go with the callback.
    api->bootAccount([this, keep = engine::RefPtr<TitleScene>(this), done](int code, bool ok, Json reply) {
        // Result, code and reply are stored before done runs, because its callers read them: the
        // code for the error dialog, the reply for the next screen.
        mBooted = ok;
        mBootCode = code;
        mBootReply = reply;
        const std::string newest = reply["QM"]["new_version"].string_value();
        // Checked whether or not the boot succeeded. The notice only offers the store; done is
        // called without waiting for the player's choice.
        if (SystemInfo::checkUpdatable(newest, engine::Application::getInstance().getVersion())) {
            if (AlertView* alert = AlertView::create()) {
                alert->setMessage(GetLocalizationString(MSD_ALERT_UPDATE_MESSAGE));
                alert->setButtonCount(2);
                alert->setButtonText(GetLocalizationString(MSD_ALERT_UPDATE_OK),
                                     GetLocalizationString(MSD_ALERT_UPDATE_KEEP));
                alert->setOnButtonListener([](bool store) {
                    if (store) SystemInfo::openStore("");
                    return false;
                });
                addChild(alert, kDialogZOrder);
            }
        }
        // The loading display is closed before done, which may replace the screen or put up an
        // error.
        closeLoading(true);
        if (done) done(ok);
    });
    api->submit(nullptr);
}

// A boot that has already succeeded is used as it is; otherwise a new one is made and its result
// decides between moving on and an error. After an error mBooted is still false, so the next press
// tries again.
void TitleScene::nextSceneWithCheck() {
    if (mBooted) {
        nextScene(NEXT_INFO);
        return;
    }
    // Capturing the bare pointer is enough here: doBoot's reply callback owns this function
    // together with a reference to the screen.
    doBoot([this](bool ok) {
        if (ok) {
            nextScene(NEXT_INFO);
        } else if (AlertView* alert = AlertView::createError(mBootCode, false, "")) {
            addChild(alert, kErrorZOrder);
        }
    });
}

// The argument is not used; where to go depends on the boot reply.
void TitleScene::nextScene(NEXT_SCENE) {
    ApplilinkConnect::closeAdArea();
    engine::Scene* next = TitleInfoScene::createScene(mBootReply);
    // Null also means that a scheme has taken over the way on, so no hold is taken and no scene is
    // replaced.
    if (!next) return;
    // Held through the fade, so that the title stays busy until it is gone.
    LockManager::getInstance()->retain(getMyJobCategoryName());
    engine::Director::getInstance()->replaceScene(engine::TransitionFade::create(kLeaveFade, next));
}

void TitleScene::opneAgreement() {
    engine::log("TitleScene::opneAgreement");
    WebAlertView* terms = WebAlertView::create(QM_ROOT + "rc/13/other.html/links?from=title");
    if (!terms) return;
    LockManager::getInstance()->retain(getMyJobCategoryName());
    // The extra reference keeps the dialog valid for as long as mTerms points to it. A non-null
    // mTerms also tells the close event that it still has the reference and the lock's hold to
    // give back.
    mTerms = terms;
    mTerms->retain();
    terms->setCloseEvent([this] {
        // Closed without agreeing: the player may press start again.
        if (!mTerms) return;
        mTerms->release();
        mTerms = nullptr;
        LockManager::getInstance()->release(getMyJobCategoryName());
    });
    if (QMWebView* view = terms->getWebView()) {
        // The dialog's hold keeps the title busy; a second press while the account is being made
        // is dropped here.
        view->addCommand("agreeToTerms", [this](QMWebView*, const Json&) {
            if (mCreatingAccount) return;
            // Set until the service answers; the reply clears it, so a failed attempt can be
            // repeated.
            mCreatingAccount = true;
            agreeToTerms();
        });
    }
    addChild(terms, kDialogZOrder);
}

// Makes the account under the default name from the text table, and opens the profile editor only
// after the service has accepted it. The reply callback keeps the screen alive until then.
void TitleScene::agreeToTerms() {
    QMWebAPI* api = QMWebAPI::create();
    api->createAccount(GetLocalizationString(MSD_DEF_NAME), [this, keep = engine::RefPtr<TitleScene>(this)](int code, bool ok) {
        mCreatingAccount = false;
        // The terms dialog's hold.
        LockManager::getInstance()->release(getMyJobCategoryName());
        if (mTerms) {
            WebAlertView* terms = mTerms;
            // Cleared before close, so that a close event fired from there finds null and does not
            // give back the hold again. The local pointer keeps the reference until close has
            // returned.
            mTerms = nullptr;
            terms->close(true);
            terms->release();
        }
        if (ok) {
            opneEditProfile();
        } else if (AlertView* alert = AlertView::createError(code, false, "")) {
            // The player may press start again.
            addChild(alert, kErrorZOrder);
        }
    });
    api->submit(nullptr);
}

// The address contains the player's token, so this belongs after the account has been made.
void TitleScene::opneEditProfile() {
    WebAlertView* profile = WebAlertView::create(QM_URLV + "profile/edit/" + UserData::getEncryptUid() + "/init/");
    if (profile) addChild(profile, kDialogZOrder);
}

// --- title information ---

engine::Scene* TitleInfoScene::createScene(const Json& bootReply) {
    const int playBonus = bootReply["account_info"]["play_bonus_value"].int_value();
    const int authorBonus = bootReply["vazade_info"]["bonus"].int_value();
    const std::string news = bootReply["news_info"]["contents"].string_value();
    // With no bonus and no news there is nothing to show, and the information screen is skipped. A
    // play bonus of 50, or any news text, is enough to open it.
    if (playBonus < 1 && authorBonus < 1 && news.empty()) {
        engine::log("TitleInfoScene::createScene() QMRunScheme::run()");
        // The null tells the caller to change nothing, as the scheme has already seen to the way
        // on.
        if (QMRunScheme::run()) return nullptr;
        return SelectScene::createScene(1, "", "", false);
    }
    auto* layer = new TitleInfoScene();
    // The fields are filled before createSceneWith, because initContext decides from them what to
    // show.
    layer->mPlayBonus = playBonus;
    layer->mAuthorBonus = authorBonus;
    layer->mNewsText = news;
    layer->mNewsId = bootReply["news_info"]["id"].string_value();
    return createSceneWith(layer);
}

void TitleInfoScene::initContext() {
    if (CommonLayer* frame = CommonLayer::create(this, false, true)) addChild(frame, 0);
    std::string message;
    // Used for one line at a time. Each text serves as a printf format and must take exactly one
    // int; a result over 127 characters is cut.
    char line[128];
    if (mPlayBonus > 0) {
        std::snprintf(line, sizeof(line), GetLocalizationString(MSD_LOGIN_BONUS).c_str(), mPlayBonus);
        message += line;
    }
    if (mAuthorBonus > 0) {
        std::snprintf(line, sizeof(line), GetLocalizationString(MSD_VAZADE_BONUS).c_str(), mAuthorBonus);
        // The line break is added only between two bonuses, so an author bonus alone does not
        // start with an empty line.
        message += (message.empty() ? "" : "\n") + std::string(line);
    }
    AlertView* alert = message.empty() ? nullptr : AlertView::create();
    // With no bonus to tell, or no dialog to tell it in, the flow goes on at once instead of
    // waiting for a button.
    if (!alert) {
        afterBonus();
        return;
    }
    alert->setMessage(message);
    // The answer is ignored: whichever button is pressed, the next step follows.
    alert->setOnButtonListener([this](bool) {
        afterBonus();
        return false;
    });
    addChild(alert, TitleScene::kDialogZOrder);
}

// A waiting scheme comes before the news, and the news before the select screen. When run returns
// true it has taken over and nothing more is done here.
void TitleInfoScene::afterBonus() {
    if (QMRunScheme::run()) return;
    if (!mNewsText.empty()) {
        openOtherInfo(mNewsText);
    } else {
        nextScene();
    }
}

void TitleInfoScene::openOtherInfo(const std::string& type) {
    // Uses the web view shared by the menu screens. Without one the news is passed over, so the
    // player is not held up.
    QMWebView* view = CommonLayer::webContent;
    if (!view) {
        nextScene();
        return;
    }
    // The callback gets a copy of the id and not the screen, since the shared view may still call
    // it after this screen has gone.
    const std::string newsId = mNewsId;
    // Set before loadURL so that the load cannot finish unheard. The news is reported as read when
    // a page has loaded, not when it is asked for.
    view->setOnDidFinishLoading([newsId](QMWebView*, const std::string&) {
        QMWebAPI* api = QMWebAPI::create();
        api->info_read(newsId);
        api->submit(nullptr);
    });
    view->loadURL(QM_URLV + "login_info/open_page/" + "uid=" + UserData::getEncryptUid() + "&type=" +
                  QMWebAPI::urlEncode(type));
    view->addToParent(this, 1);
}

void TitleInfoScene::nextScene() {
    // Asked again because a scheme may have come in while the bonus or the news was on show.
    if (QMRunScheme::run()) return;
    LockManager::getInstance()->retain(getMyJobCategoryName());
    // The select screen is made only when the fade calls back; if it cannot be made, the scene is
    // not replaced.
    fadeOut(0.66f, [] {
        if (engine::Scene* select = SelectScene::createScene(1, "", "", false))
            engine::Director::getInstance()->replaceScene(select);
    });
}
