/*
 * Connects the engine's load events to the approval, title, history and error handling of a game
 * page. A request passes shouldStartLoading(), which hides the view when it approves;
 * didFinishLoading() shows it again, and didFailLoading() sets mLoadError and passes through the
 * same finish step. Work that touches the screen is mostly posted through onMainThread(), which
 * skips views destroyed in the meantime. A root view can open one child, which covers it until its
 * close function restores the root's tab, title and visibility.
 */
#include "Classes/web/QMWebView.h"

#include "Classes/DDSystem/ddView.h"
#include "Classes/data/CurrentScreenLayer.h"
#include "Classes/data/GameConfig.h"
#include "Classes/data/LockManager.h"
#include "Classes/data/NetWorkData.h"
#include "Classes/online/QMWebAPI.h"
#include "Classes/platform/ViewContext.h"
#include "Classes/web/WebViewLinks.h"
#include "Classes/web/WebViewNode.h"
#include "engine/action/Action.h"
#include "engine/action/ActionEase.h"
#include "engine/app/Application.h"
#include "engine/core/Log.h"
#include "engine/scene/Node.h"

namespace {

const char* const kProductWord = "quilmora";
const char* const kDefaultEmbedRoot = "https://www.youtube.com/embed/";
constexpr int kErrorNodeZOrder = 1000;
constexpr float kErrorFadeSeconds = 0.7f;
// Codes of loads that were cancelled or interrupted, not failed.
constexpr int kErrorInterrupted = 102;

// An empty prefix matches nothing, so an unset root does not claim every address. A text shorter
// than the prefix compares unequal and is refused as well.
bool startsWith(const std::string& text, const std::string& prefix) {
    return !prefix.empty() && text.compare(0, prefix.size(), prefix) == 0;
}

std::string category() {
    const auto& link = gWebViewLinks().currentCategory;
    return link ? link() : std::string();
}

int footerTab() {
    const auto& link = gWebViewLinks().footerGetTab;
    return link ? link() : 1;
}

void setHeaderTitle(const std::string& title) {
    if (gWebViewLinks().headerSetTitle) gWebViewLinks().headerSetTitle(title);
}

// Runs work on the main thread if the view still exists then.
void onMainThread(const std::shared_ptr<QMWebView*>& alive, std::function<void(QMWebView*)> work) {
    // The lambda copies the shared pointer, so the cell outlives the view and reads null once the
    // destructor has run.
    ddRunOnMainThread([alive, work] {
        if (*alive) work(*alive);
    });
}

}  // namespace

QMWebView* QMWebView::create(const engine::Rect& rect, bool isChild, std::function<void()> onClose) {
    auto* view = new QMWebView();
    if (!engine::autoreleasedOrNull(view, view->init(isChild, std::move(onClose)))) return nullptr;
    view->setRect(rect);
    // Stays hidden until didFinishLoading() shows it after an approved load.
    view->setVisible(false);
    return view;
}

// The shared cell is emptied before anything else, so work still queued by onMainThread() finds
// null instead of a destroyed view. The child and the banner each carry a reference taken by this
// view, which is given back here.
QMWebView::~QMWebView() {
    *mAlive = nullptr;
    if (mChild) mChild->release();
    if (mErrorNode) {
        mErrorNode->removeFromParent();
        mErrorNode->release();
    }
}

bool QMWebView::init(bool isChild, std::function<void()> onClose) {
    if (!engine::WebView::init()) return false;
    mIsChild = isChild;
    mOnClose = std::move(onClose);
    mTab = footerTab();
    mDispatcher = std::make_unique<URLCommand>();

    // Qualified with the base class because this class has setters of the same name for starting
    // and finishing, which merely store the owner's functions.
    engine::WebView::setOnShouldStartLoading(
        [this](engine::WebView*, const std::string& url) { return shouldStartLoading(url); });
    engine::WebView::setOnDidFinishLoading(
        [this](engine::WebView*, const std::string& url) { didFinishLoading(url); });
    engine::WebView::setOnDidFailLoading(
        [this](engine::WebView*, const std::string& url, int code) { didFailLoading(url, code); });

    // Pages see the platform's user agent followed by the game's suffix; service requests send
    // the same text.
    const std::string agent = getUserAgent();
    // The suffix is added only while the word is absent, so an agent that already contains it is
    // not extended twice. NetWorkData receives the text without the suffix.
    if (agent.find(kProductWord) == std::string::npos) {
        NetWorkData::setUserAgent(agent);
        setUserAgent(agent + QMWebAPI::getAddUserAgent());
    }

    addCommand("back", [](QMWebView* view, const Json&) {
        if (view) view->onBack();
    });
    addCommand("close", [](QMWebView* view, const Json&) {
        if (view) view->onClose();
    });
    // A child does not get this command, which together with the check in openNewWebView() keeps
    // the nesting to one level.
    if (!mIsChild) {
        addCommand("openNewWebView", [](QMWebView* view, const Json& params) {
            if (view) view->openNewWebView(params);
        });
    }
    addCommand("setTab", [](QMWebView*, const Json& params) {
        const Json& tab = params["tab"];
        // Only whole numbers pass: 2.5 is refused because its integer value is 2, and the string
        // "2" because it is not a number. The range check then leaves tabs 1 to 4.
        if (!tab.is_number() || tab.number_value() != double(tab.int_value())) return;
        if (tab.int_value() < 1 || tab.int_value() > 4) return;
        if (gWebViewLinks().footerSetTab) gWebViewLinks().footerSetTab(tab.int_value());
    });
    addCommand("getAchievement", [](QMWebView* view, const Json&) {
        if (!view) return;
        const auto& text = gWebViewLinks().achievementsText;
        // The link's text is put into the script as it stands, so it has to be a valid JavaScript
        // expression; without a link the page receives an empty list.
        view->evaluateJS("setAchievement(" + (text ? text() : std::string("[]")) + ");");
    });
    return true;
}

void QMWebView::setOnShouldStartLoading(ShouldStart fn) {
    mOnShouldStart = std::move(fn);
}

void QMWebView::setOnDidFinishLoading(DidFinish fn) {
    mOnDidFinish = std::move(fn);
}

void QMWebView::addCommand(const std::string& name, URLCommand::Command command) {
    mDispatcher->addCommand(name, std::move(command));
}

void QMWebView::setRect(const engine::Rect& rect) {
    setFrame(rect);
}

std::string QMWebView::videoEmbedRoot() {
    return GameConfig::getString("video_embed_root", "QUILMORA_VIDEO_EMBED_ROOT", kDefaultEmbedRoot);
}

bool QMWebView::isOutsideLink(const std::string& url) {
    // Addresses of other schemes, such as "native:" or "about:blank", are not outside links and go
    // on to the dispatcher.
    if (!startsWith(url, "http")) return false;
    return !startsWith(url, QM_ROOT) && !startsWith(url, videoEmbedRoot());
}

bool QMWebView::isChildAddress(const std::string& url) {
    // Under the call base, not merely mentioning it: an outside address carrying the call base in
    // its query must not open inside the game with the page commands.
    return startsWith(url, QM_URLV);
}

bool QMWebView::shouldStartLoading(const std::string& url) {
    engine::log("WebView::setOnShouldstartPageLoading : %s", url.c_str());
    // A request refused or handled here ("native:" calls, a busy screen) leaves the page loading
    // untouched, so it keeps the approval it had: it is still shown when it has loaded.
    bool approved = false;
    // Read again at each request, so that closing a child can put the footer back on the tab that
    // was current when this view last asked to load.
    mTab = footerTab();
    const std::string cat = category();
    // Until a load has finished, locks of this category are cleared before each request, so that
    // one left from earlier does not refuse the page.
    if (!mLoadedOnce) LockManager::getInstance()->clear(cat);
    retain();  // a command or the owner may drop the view while the approval runs
    // The lambda holds url and approved by reference and the result is read right after lock()
    // returns, so it must run inside that call or not at all.
    LockManager::getInstance()->lock(cat, "loadURL", [this, &url, &approved] {
        engine::log("WebView::setOnShouldstartPageLoading : eventStart");
        if (mErrorNode) onMainThread(mAlive, [](QMWebView* view) { view->removeErrorNode(); });
        if (isOutsideLink(url)) {
            engine::Application::getInstance().openURL(url);
        } else if (mDispatcher->shouldStartLoadWithRequest(this, url) &&
                   (!mOnShouldStart || mOnShouldStart(this, url))) {
            // The dispatcher is asked before the owner, so the owner's function is not called for
            // "native:" addresses. The old page is hidden here while the new one loads.
            setVisible(false);
            approved = true;
        }
        return false;
    });
    if (approved) mStartApproved = true;
    engine::log("WebView::setOnShouldstartPageLoading : fin %d", approved ? 1 : 0);
    autorelease();
    return approved;
}

void QMWebView::didFinishLoading(const std::string& url) {
    engine::log("WebView::setOnDidFinishLoading : %s", url.c_str());
    mLoadedOnce = true;
    // A failed load takes this branch even if it had been approved: the view stays hidden and the
    // owner is told, while title, history and back button are left alone. A finish with neither
    // flag set changes nothing but mLoadedOnce.
    if (mLoadError) {
        mLoadError = false;
        setVisible(false);
        engine::log("WebView::setOnDidFinishLoading : loadError == true");
        onMainThread(mAlive, [url](QMWebView* view) {
            if (view->mOnDidFinish) view->mOnDidFinish(view, url);
        });
    } else if (mStartApproved) {
        const std::string title = getTitle();
        // An empty title, or one that is just an address, leaves mTitle, the header and mLastURL
        // at their earlier values.
        if (!title.empty() && !startsWith(title, "http")) {
            mTitle = title;
            setHeaderTitle(mTitle);
            mLastURL = url;
        }
        // Cleared before updateCanBack(), so that its check of canGoBack() follows the reset. The
        // flag is dropped as well, so one request clears once.
        if (mClearHistory) {
            mClearHistory = false;
            clearHistory();
        }
        engine::log("setOnDidFinishLoading::canGoBack");
        updateCanBack();
        // The view is made visible last, after the owner has been told and the page's own script
        // function has been called.
        onMainThread(mAlive, [url](QMWebView* view) {
            if (view->mOnDidFinish) view->mOnDidFinish(view, url);
            view->evaluateJS("onDidFinishLoading()");
            view->setVisible(true);
        });
    }
    engine::log("WebView::setOnDidFinishLoading : fin");
}

void QMWebView::didFailLoading(const std::string& url, int code) {
    engine::log("WebView::setOnDidFailLoading %d", code);
    // Returns before any state changes, so an interrupted load keeps its approval and shows no
    // error.
    if (url == "about:blank" || code == engine::WebView::kErrorCancelled || code == kErrorInterrupted) return;
    // Set before the call to didFinishLoading() below, which consumes the flag and takes its error
    // branch.
    mLoadError = true;
    onMainThread(mAlive, [](QMWebView* view) { view->showLoadError(); });
    // The platforms here report no finished load after a failed one; the owner still learns that
    // the load has ended (with the view hidden), so a screen busy while its page loads is free
    // again. A finish the platform reports later finds nothing approved and changes nothing.
    didFinishLoading(url);
    mStartApproved = false;
}

void QMWebView::showLoadError() {
    if (mAlertOnError) {
        if (!gWebViewLinks().showNetworkAlert) return;
        // The alert may be dismissed after the view is gone, so it holds the shared cell instead
        // of the view itself.
        gWebViewLinks().showNetworkAlert([alive = mAlive] {
            if (*alive) (*alive)->onClose();
        });
        return;
    }
    // mErrorNode can hold a single banner; the earlier one is taken away before it is replaced,
    // even when no new one can be made.
    removeErrorNode();
    engine::Node* layer = gCurrentScreenLayer();
    if (!layer || !gWebViewLinks().makeErrorNode) return;
    engine::Node* node = gWebViewLinks().makeErrorNode(layer->getContentSize());
    if (!node) return;
    node->setCascadeOpacityEnabled(true);
    node->setOpacity(0);
    node->runAction(engine::EaseInOut::create(engine::FadeTo::create(kErrorFadeSeconds, 255), 2.0f));
    layer->addChild(node, kErrorNodeZOrder);
    // This reference is separate from the layer's, so removeErrorNode() can still use the pointer
    // after the layer has dropped its children.
    node->retain();
    mErrorNode = node;
}

void QMWebView::removeErrorNode() {
    if (!mErrorNode) return;
    mErrorNode->removeFromParent();
    mErrorNode->release();
    mErrorNode = nullptr;
}

void QMWebView::onBack() {
    engine::log("QMWebView::onBack");
    QMWebView* view = this;
    // Walks to the innermost open view. With a child open that has no history, back closes the
    // child and the root appears again; the root's own history is untouched.
    while (view->mChild) {
        engine::log("\tchildWebview");
        view = view->mChild;
    }
    if (view->canGoBack()) {
        view->goBack();
    } else {
        view->onClose();
    }
}

bool QMWebView::onClose() {
    engine::log("QMWebView::onClose");
    // While a banner is up, a close only posts its removal and the view stays open; a call after
    // that removal closes the view.
    if (mErrorNode) {
        onMainThread(mAlive, [](QMWebView* view) { view->removeErrorNode(); });
        return true;
    }
    if (mIsChild) {
        retain();  // the parent forgets this view in its close function
        if (mOnClose) mOnClose();
        removeFromParent();
        autorelease();
        return true;
    }
    if (closeEvent) closeEvent();
    return false;
}

void QMWebView::openNewWebView(const Json& params) {
    // Only a root without an open child may go on, so a second call while a child is open is
    // ignored.
    if (mIsChild || mChild) return;
    const Json& url = params["url"];
    // Checked before ViewContext is changed, so a refused address has no effect at all.
    if (!url.is_string() || !isChildAddress(url.string_value())) return;
    ViewContext::setIsUseVide(params["isUseVideo"].bool_value());
    engine::log("openNewWebView : %s", url.string_value().c_str());
    auto alive = mAlive;
    // Runs from the child's onClose(). It gives back the reference held in mChild and undoes what
    // the child changed: footer tab, header title, this view's visibility and the back button. It
    // holds the shared cell because the child may outlive this view.
    QMWebView* child = create(getFrame(), true, [alive] {
        QMWebView* parent = *alive;
        if (!parent || !parent->mChild) return;
        parent->mChild->release();
        parent->mChild = nullptr;
        if (gWebViewLinks().footerSetTab) gWebViewLinks().footerSetTab(parent->mTab);
        setHeaderTitle(parent->mTitle);
        parent->setVisible(true);
        parent->updateCanBack();
    });
    if (!child) return;
    // The reference that mChild stands for; the close function, clear() or the destructor gives it
    // back.
    child->retain();
    mChild = child;
    setVisible(false);
    // Copied once, so owner functions set on this view later do not reach an open child. Commands
    // added to this view's dispatcher are not passed on.
    child->mOnShouldStart = mOnShouldStart;
    child->mOnDidFinish = mOnDidFinish;
    child->checkExGoBack = checkExGoBack;
    if (engine::Node* parent = getParent()) child->addToParent(parent, mPlace.getZOrder());
    child->loadURL(url.string_value());
}

void QMWebView::updateCanBack() {
    onMainThread(mAlive, [](QMWebView* view) {
        const bool exGoBack = view->checkExGoBack ? view->checkExGoBack() : true;
        // A child never hides the button, since back can still close it when it has no history.
        // Without checkExGoBack a root keeps the button too.
        const bool hidden = !view->canGoBack() && !view->mIsChild && !exGoBack;
        if (gWebViewLinks().headerSetHiddenBack) gWebViewLinks().headerSetHiddenBack(hidden);
    });
}

void QMWebView::clear() {
    stopLoading();
    mLoadedOnce = false;
    mStartApproved = false;
    mOnShouldStart = nullptr;
    mOnDidFinish = nullptr;
    checkExGoBack = nullptr;
    if (mChild) {
        QMWebView* child = mChild;
        // The field is emptied before the child is taken down, so code reached from there finds no
        // open child. The child's close function is not run, so tab, title and visibility are not
        // restored here.
        mChild = nullptr;
        child->clear();
        child->removeFromParent();
        child->release();
    }
}

void QMWebView::addToParent(engine::Node* parent, int zOrder) {
    mPlace.addTo(parent, zOrder);
}

void QMWebView::removeFromParent() {
    retain();  // the node may hold the last reference
    mPlace.remove();
    autorelease();
}

engine::Node* QMWebView::getParent() const {
    return mPlace.getParent();
}
