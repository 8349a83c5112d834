/*
 * Shows the online service's video search page inside the common frame, or opens the share screen
 * instead when EditData already holds a video id. The page's load callbacks switch the loading
 * display on and off. The back key is offered to the page first and only then leads to the
 * selection screen.
 */
#include "Classes/screens/EditSelectScene.h"

#include "Classes/data/EditData.h"
#include "Classes/data/UserData.h"
#include "Classes/online/QMWebAPI.h"
#include "Classes/screens/EditShareScene.h"
#include "Classes/screens/SelectScene.h"
#include "Classes/ui/CommonLayer.h"
#include "Classes/ui/Footer.h"
#include "Classes/web/QMWebView.h"
#include "Classes/web/URLCommand.h"
#include "engine/core/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

namespace {
// A prefix test: https passes too, while an empty or shorter string does not.
bool isWebAddress(const std::string& url) {
    return url.compare(0, 4, "http") == 0;
}
}  // namespace

engine::Scene* EditSelectScene::createScene() {
    if (!EditData::getVid().empty()) return EditShareScene::createScene();
    engine::Scene* scene = engine::Scene::create();
    EditSelectScene* layer = create();
    if (!scene || !layer) return nullptr;
    scene->addChild(layer, 1);
    return scene;
}

EditSelectScene* EditSelectScene::create() {
    return engine::createAutoreleased<EditSelectScene>();
}

EditSelectScene::~EditSelectScene() {
    *mAlive = nullptr;
}

std::string EditSelectScene::searchAddress() {
    std::string url = QM_URLV + "youtube/youtube_search/" + "view/" + UserData::getEncryptUid();
    const std::string word = URLCommand::getSearchWord();
    // The word becomes the last path segment, hence the encoding; without one the address ends at
    // the encrypted uid.
    if (!word.empty()) url += "/" + QMWebAPI::urlEncode(word);
    return url;
}

void EditSelectScene::initContext() {
    mFrame = CommonLayer::create(this, true, false);
    if (!mFrame) return;
    addChild(mFrame, 0);
    Footer::setTab(FooterNode::TAB_EDIT);

    mWebView = mFrame->getWebView();
    if (!mWebView) {
        engine::log("EditSelectScene: no web view on this platform");
        return;
    }
    mWebView->setRect(mFrame->getContentRect());
    // The callbacks capture this handle instead of the layer itself. The destructor nulls the
    // pointer it leads to, so a load event arriving later skips the layer.
    auto alive = mAlive;
    mWebView->setOnShouldStartLoading([alive](QMWebView*, const std::string& url) {
        engine::log("EditSelectScene::setOnShouldStartLoading");
        if (*alive && isWebAddress(url)) (*alive)->showLoading(true);
        return true;
    });
    mWebView->setOnDidFinishLoading([alive](QMWebView*, const std::string& url) {
        engine::log("EditSelectScene::setOnDidFinishLoading");
        if (*alive && isWebAddress(url)) (*alive)->closeLoading(false);
    });
    mWebView->loadURL(searchAddress());
    mWebView->addToParent(this, 1);
}

void EditSelectScene::onBack() {
    engine::log("EditSelectScene::onBack");
    // The page history (or a child view, or an error banner) takes the back key first.
    if (mWebView && (mWebView->getChildView() || mWebView->canGoBack())) {
        mWebView->onBack();
        return;
    }
    // Reached when the page has no child view and no history; a true result from onClose keeps
    // this screen open.
    if (mWebView && mWebView->onClose()) return;
    nextScene();
}

void EditSelectScene::nextScene() {
    if (engine::Scene* scene = SelectScene::createScene(FooterNode::TAB_PLAY, "", "", false))
        engine::Director::getInstance()->replaceScene(scene);
}
