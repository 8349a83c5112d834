/*
 * Carries the player's settings between the service's pages and GameSetting. Outward, openSetting
 * loads an address with the current values in its query, and getNewBadge answers by running a
 * script in the page. Inward, each set command stores the one value found in its parameters.
 * initContext registers the commands before it loads the first page, and a command acts on the
 * settings screen on show when it arrives, not on the one that registered it.
 */
#include "Classes/screens/SettingMenuScene.h"

#include <functional>

#include "Classes/data/FlagData.h"
#include "Classes/data/GameSetting.h"
#include "Classes/data/LockManager.h"
#include "Classes/data/UserData.h"
#include "Classes/online/QMWebAPI.h"
#include "Classes/screens/MenuPageHooks.h"
#include "Classes/screens/SelectScene.h"
#include "Classes/ui/CommonLayer.h"
#include "Classes/ui/Footer.h"
#include "Classes/web/QMWebView.h"
#include "engine/core/Log.h"
#include "engine/json/Json.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

engine::Scene* SettingMenuScene::createScene() {
    engine::Scene* scene = engine::Scene::create();
    SettingMenuScene* layer = scene ? create() : nullptr;
    if (!layer) return nullptr;
    scene->addChild(layer);
    return scene;
}

SettingMenuScene* SettingMenuScene::create() {
    auto* layer = new SettingMenuScene();
    return engine::autoreleasedOrNull(layer, layer->initWithInfo(false, engine::Color4B(0, 0, 0, 255)));
}

std::string SettingMenuScene::startPage() {
    return QM_URLV + "other/top/" + UserData::getEncryptUid();
}

// Values are read at the call, so the page opens with what is stored now. Skin 2, bar on, speed 3,
// quality 1 and buffer off give "&skin=2&bar=1&speed=3&quality=1&buffer=0" after the uid.
std::string SettingMenuScene::settingsPageAddress() {
    auto flag = [](bool on) { return std::string(on ? "1" : "0"); };
    return QM_URLV + "other/game_config/" + "?" + "uid=" + UserData::getEncryptUid() +
           "&skin=" + std::to_string(GameSetting::getSkin()) + "&bar=" + flag(GameSetting::getMovebar()) +
           "&speed=" + std::to_string(GameSetting::getSpeed()) +
           "&quality=" + std::to_string(GameSetting::getVideoQuality()) +
           "&buffer=" + flag(GameSetting::getUseBuffer());
}

Json SettingMenuScene::newBadges() {
    const bool notice = FlagData::getNotification();
    const bool news = FlagData::getNews();
    const bool present = FlagData::getPresent();
    // A notice lights a badge only when the other flag does not account for it. Notice alone gives
    // both, notice with news gives news only, and news with present gives both, with or without a
    // notice.
    return Json(Json::object{{"notification_news_flg", Json(news || (notice && !present))},
                             {"notification_present_flg", Json(present || (notice && !news))}});
}

void SettingMenuScene::initContext() {
    mCommon = CommonLayer::create(this, true, true);
    if (mCommon) addChild(mCommon, 0);
    Footer::setTab(FooterNode::TAB_SETTING);
    mWebView = mCommon ? mCommon->getWebView() : nullptr;
    // Without a web view the frame and footer remain, but no command is registered and no page is
    // loaded.
    if (!mWebView) {
        engine::log("SettingMenuScene: no web view on this platform");
        return;
    }
    // Commands and hooks come before loadURL, so that the first page can already use them.
    addSettingCommands();
    gInstallMenuPageHooks(this, mWebView, [](const std::string& url) {
        // The profile editor keeps the keyboard's room: no banner there.
        return url.find("/edit") == std::string::npos;
    });
    const std::string address = startPage();
    engine::log("load url = %s", address.c_str());
    mWebView->loadURL(address);
    mWebView->addToParent(this, 1);
}

void SettingMenuScene::addSettingCommands() {
    // The shared web view keeps its commands when another screen takes it over; they act only
    // while a settings screen is on show, under its lock.
    auto add = [this](const char* name, std::function<void(QMWebView*, const Json&)> effect) {
        // The handler outlives this call and perhaps this screen, so it holds its own copies of
        // the name and the effect and does not capture the screen.
        mWebView->addCommand(name, [name = std::string(name), effect](QMWebView* view, const Json& params) {
            // The cast gives null when another kind of screen, or none, is current; the command is
            // then dropped without effect.
            auto* screen = dynamic_cast<SettingMenuScene*>(ContextLayer::sContextLayer);
            if (!screen) return;
            // The inner function captures by reference, so it has to run before this handler
            // returns; it must not be put off to a later frame.
            LockManager::getInstance()->lock(screen->getMyJobCategoryName(), name, [&] {
                effect(view, params);
                return false;
            });
        });
    };
    add("openSetting", [](QMWebView* view, const Json&) {
        if (view) view->loadURL(settingsPageAddress());
    });
    add("setSkin", [](QMWebView*, const Json& params) { GameSetting::setSkin(params["skinNum"].int_value()); });
    add("setbar", [](QMWebView*, const Json& params) { GameSetting::setMovebar(params["isMove"].bool_value()); });
    add("setSpeed", [](QMWebView*, const Json& params) { GameSetting::setSpeed(params["speed"].int_value()); });
    add("setQuality",
        [](QMWebView*, const Json& params) { GameSetting::setVideoQuality(params["quality"].int_value()); });
    add("setIsUseBuffer", [](QMWebView*, const Json& params) { GameSetting::SetUseBuffer(params["isUse"].bool_value()); });
    // The flags are read when the page asks. With only the news flag set, the page's setNewBadge
    // receives news true and present false.
    add("getNewBadge", [](QMWebView* view, const Json&) {
        if (view) view->evaluateJS("setNewBadge(" + newBadges().dump() + ");");
    });
}

// Once the view has nothing to go back to, the play tab opens. The quit question is not asked from
// here.
void SettingMenuScene::onBack() {
    // The settings screen logs its back key under the select screen's name.
    engine::log("SelectScene::onBack");
    if (gMenuWebViewBack(mWebView)) return;
    nextScene();
}

void SettingMenuScene::nextScene() {
    SelectScene::nextScene();
}
