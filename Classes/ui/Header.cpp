/*
 * Shares one header bar, and one badge web view, between the menu screens. Constructing a Header
 * creates or detaches the bar, fits it to the top of the visible area and fills it from UserData;
 * with the badge wanted and the wall available it also loads and attaches the web view. The static
 * setters forward to the shared node, and the page commands use them after storing a new name or
 * coin balance. resetStatic drops both objects so the next Header starts afresh.
 */
#include "Classes/ui/Header.h"

#include "Classes/data/FlagData.h"
#include "Classes/data/UserData.h"
#include "Classes/online/OnlineHooks.h"
#include "Classes/online/QMWebAPI.h"
#include "Classes/platform/ApplilinkConnect.h"
#include "Classes/ui/HouseAds.h"
#include "Classes/web/CMWebView.h"
#include "Classes/web/URLCommand.h"
#include "engine/core/Log.h"
#include "engine/scene/Director.h"

using namespace engine;

HeaderNode* Header::headerNode = nullptr;
CMWebView* Header::webStome = nullptr;

namespace {
constexpr int kHeaderZOrder = 10;
constexpr int kBadgeZOrder = 1;
}  // namespace

HeaderNode* HeaderNode::create() {
    auto* node = new HeaderNode();
    if (!autoreleasedOrNull(node, node->initWithFile("ui/header/header.lwf"))) return nullptr;
    // mOnBack is looked up when the event fires, so setOnBack can replace the action at any time;
    // with none set the event returns false.
    node->setEventhandler("onBack", [node] {
        log("HeaderNode::onBack");
        return node->mOnBack ? node->mOnBack() : false;
    });
    return node;
}

void HeaderNode::setTitle(const std::string& title) {
    setText("txt_title", title);
}

void HeaderNode::setCoin(int coin) {
    setText("txt_coin", std::to_string(coin));
}

void HeaderNode::setUserName(const std::string& name) {
    setText("txt_nickname", name);
}

void HeaderNode::setHiddenBack(bool hidden) {
    mBackHidden = hidden;
    gotoAndPlay(hidden ? "backbtn_none" : "backbtn_exist", "backbtn_mc");
}

Header::Header(Node* parent, bool badge) {
    if (!headerNode) {
        headerNode = HeaderNode::create();
        // Holds the bar through removeFromParent when the next screen takes it over; the matching
        // release is in resetStatic.
        if (headerNode) headerNode->retain();
    } else {
        headerNode->removeFromParent();
    }
    Director* director = Director::getInstance();
    const Vec2 origin = director->getVisibleOrigin();
    const Size visible = director->getVisibleSize();
    if (headerNode && parent) {
        // Scaling comes first because getHeight multiplies by the node's scale. A movie 100 high
        // at scale 1.5 takes 150 points, so with the origin at 0 and 1136 visible it is placed at
        // y = 986.
        headerNode->scaleForWidth(visible.width);
        // The node's position is the stage's lower-left corner; its top meets the visible top.
        headerNode->setPosition(origin.x, origin.y + visible.height - getHeight());
        parent->addChild(headerNode, kHeaderZOrder);
    }
    // The shared node still shows the last screen's values, so coin and name are read again and
    // the title is blanked until the new screen sets its own.
    setCoin(UserData::getCoin());
    setTitle("");
    setUserName(UserData::getName());

    if (!badge) {
        setHiddenBack(true);
        return;
    }
    if (!ApplilinkConnect::is_openRecommendAppliView() || !parent) return;
    if (!webStome) {
        // A square at the visible area's top left: with the origin at 0 and a height of 1136, its
        // lower edge is at 996.
        webStome = CMWebView::create(
            Rect(origin.x, origin.y + visible.height - kBadgeSize, kBadgeSize, kBadgeSize));
        if (!webStome) return;
        webStome->retain();
        webStome->addCommand("permanent_link", [](QMWebView*, const Json&) {
            ApplilinkConnect::openRecommendAppliView("ADL_PERMANENT");
            HouseAds::grantIncentive(Header::webStome);
        });
    }
    // The wall's entries are seen once it closes: the badge shows the new unread count.
    ApplilinkConnect::addCloseEvent(headerNode, [] {
        // Goes through the static pointer instead of a captured view, so after resetStatic, or
        // while the badge is on no screen, the event does nothing.
        if (Header::webStome && Header::webStome->getParent())
            Header::webStome->loadURL(badgeAddress(LWFHelperNode::currentJobCategoryName()));
    });
    // Reloaded for each screen with a badge, because the address carries the current category and
    // unread count.
    webStome->loadURL(badgeAddress(LWFHelperNode::currentJobCategoryName()));
    webStome->addToParent(parent, kBadgeZOrder);
}

// Text values are URL-encoded so that a character such as "&" cannot split the query; the unread
// count is a plain integer. A hook that is not installed yields an empty value.
std::string Header::badgeAddress(const std::string& category) {
    const OnlineHooks& h = gOnlineHooks();
    return QM_ROOT + "recommend_view/open?" + "uid=" + QMWebAPI::urlEncode(UserData::getEncryptUid()) +
           "&owner=" + QMWebAPI::urlEncode(category) + "&os=" + QMWebAPI::urlEncode(h.os ? h.os() : "") +
           "&ver=" + QMWebAPI::urlEncode(h.appVersion ? h.appVersion() : "") +
           "&recommend_num=" + std::to_string(ApplilinkConnect::unReadCount());
}

// A parameter of the wrong type is ignored, leaving both the stored value and the bar unchanged.
// Valid values are stored first, then shown, so a Header built later reads the same data.
void Header::installPageCommands() {
    URLCommand::setPageCommand("setUserName", [](QMWebView*, const Json& params) {
        const Json& name = params["name"];
        if (!name.is_string()) return;
        UserData::setName(name.string_value());
        setUserName(name.string_value());
    });
    URLCommand::setPageCommand("setCoin", [](QMWebView*, const Json& params) {
        const Json& coin = params["coin"];
        if (!coin.is_number()) return;
        UserData::setCoin(coin.int_value());
        setCoin(coin.int_value());
    });
}

void Header::setCoin(int coin) {
    if (headerNode) headerNode->setCoin(coin);
}

void Header::setTitle(const std::string& title) {
    if (headerNode) headerNode->setTitle(title);
}

void Header::setUserName(const std::string& name) {
    if (headerNode) headerNode->setUserName(name);
}

void Header::setHiddenBack(bool hidden) {
    if (headerNode) headerNode->setHiddenBack(hidden);
}

void Header::setOnBack(std::function<bool()> fn) {
    if (headerNode) headerNode->setOnBack(std::move(fn));
}

float Header::getHeight() {
    return headerNode ? headerNode->getHeight() * headerNode->getScaleY() : kDefaultHeight;
}

void Header::resetStatic() {
    // Must run before headerNode is nulled, since the pointer is the key the close event was
    // registered under.
    ApplilinkConnect::removeCloseEvent(headerNode);
    if (headerNode) {
        headerNode->removeFromParent();
        headerNode->release();
        headerNode = nullptr;
    }
    if (webStome) {
        webStome->stopLoading();
        webStome->removeFromParent();
        webStome->release();
        webStome = nullptr;
    }
}
