/*
 * Keeps one process-wide record of the advertising surfaces that are open and hands the real work
 * to the functions in AdLinks. Opening a surface notes it in the record and then calls the show
 * link; closing clears the note and calls hide. The walls' state travels the other way:
 * fetchStatus only asks, and the getters keep giving the previous report until setStatus stores a
 * new one. Links belong in place before initialize, which may fetch at once through whichever
 * links are then installed.
 */
#include "Classes/platform/ApplilinkConnect.h"

#include <utility>

#include "engine/core/Log.h"

namespace {

struct State {
    AdLinks links;
    bool initialized = false;
    std::string uid;
    std::string banner;
    std::string interstitial;
    bool rewardOpen = false;
    bool recommendOpen = false;
    ApplilinkConnect::Status status;
    // Keyed by owner; run in the order of the owners' addresses, which nothing relies on.
    std::map<engine::Node*, std::function<void()>> closeEvents;
};

AdLinks defaultLinks() {
    AdLinks l;
    l.show = [](AdSurface, const std::string& placement, int, int) {
        engine::log("ApplilinkConnect: this program shows no advertising (%s)", placement.c_str());
    };
    l.hide = [](AdSurface) {};
    l.measure = [](const std::string&, const std::string&, const std::string&, const std::string&) {};
    l.fetchStatus = [] {};
    return l;
}

State stateWith(AdLinks links) {
    State fresh;
    fresh.links = std::move(links);
    return fresh;
}

State& state() {
    // Built on the first call, so the default links are there for the earliest caller, whatever
    // the order in which other statics are set up.
    static State s = stateWith(defaultLinks());
    return s;
}

const char* surfaceName(AdSurface surface) {
    switch (surface) {
        case AdSurface::BANNER: return "banner";
        case AdSurface::INTERSTITIAL: return "interstitial";
        case AdSurface::REWARD_WALL: return "reward wall";
        case AdSurface::RECOMMEND_WALL: return "recommend wall";
        case AdSurface::REWARD_OFFER: return "reward offer";
    }
    return "";
}

// Leaves the record alone: callers store their flag or placement first, so a show link that
// queries this class already finds the surface open.
void show(AdSurface surface, const std::string& placement, int width = 0, int height = 0) {
    engine::log("ApplilinkConnect: %s %s", surfaceName(surface), placement.c_str());
    state().links.show(surface, placement, width, height);
}

}  // namespace

void ApplilinkConnect::initialize(bool testMode, bool debugLog, const std::string& uid) {
    engine::log("ApplilinkConnect::initialize %d %d", testMode ? 1 : 0, debugLog ? 1 : 0);
    State& s = state();
    s.initialized = true;
    s.uid = uid;
    // Without an id there is no player to ask about, so the fetch waits for setUserID. After a
    // start with "", setUserID("7") fetches once and a repeated "7" does nothing.
    if (!uid.empty()) s.links.fetchStatus();
}

void ApplilinkConnect::setUserID(const std::string& uid) {
    State& s = state();
    if (uid.empty() || uid == s.uid) return;
    s.uid = uid;
    s.links.fetchStatus();
}

bool ApplilinkConnect::isInitialize() {
    return state().initialized;
}

bool ApplilinkConnect::isWaitReward() {
    return state().rewardOpen;
}

bool ApplilinkConnect::isWaitRecommend() {
    return state().recommendOpen;
}

int ApplilinkConnect::unReadCount() {
    return state().status.unread;
}

bool ApplilinkConnect::is_openRewardAppliView() {
    return state().status.rewardAvailable;
}

bool ApplilinkConnect::is_rewardAllInstall() {
    return state().status.rewardAllInstalled;
}

bool ApplilinkConnect::is_openRecommendAppliView() {
    return state().status.recommendAvailable;
}

void ApplilinkConnect::openRewardAppliView(const std::string& placement) {
    state().rewardOpen = true;
    show(AdSurface::REWARD_WALL, placement);
}

void ApplilinkConnect::openRecommendAppliView(const std::string& placement) {
    state().recommendOpen = true;
    show(AdSurface::RECOMMEND_WALL, placement);
}

void ApplilinkConnect::openInterstitial(const std::string& placement) {
    state().interstitial = placement;
    show(AdSurface::INTERSTITIAL, placement);
}

void ApplilinkConnect::closeInterstitial() {
    State& s = state();
    // The placement doubles as the open flag: empty means nothing is on show, so hide is not
    // called.
    if (s.interstitial.empty()) return;
    // Cleared before the hide, so a hide link that reports the close back through
    // onInterstitialClose returns at the check above instead of recursing.
    s.interstitial.clear();
    s.links.hide(AdSurface::INTERSTITIAL);
}

const std::string& ApplilinkConnect::openPlacement() {
    return state().interstitial;
}

void ApplilinkConnect::openAdArea(const std::string& placement, float width, float height) {
    state().banner = placement;
    // The casts drop the fraction: a width of 320.9 reaches the link as 320.
    show(AdSurface::BANNER, placement, static_cast<int>(width), static_cast<int>(height));
}

void ApplilinkConnect::closeAdArea() {
    State& s = state();
    if (s.banner.empty()) return;
    s.banner.clear();
    s.links.hide(AdSurface::BANNER);
}

const std::string& ApplilinkConnect::bannerPlacement() {
    return state().banner;
}

void ApplilinkConnect::showOwnAd(const std::string& location, const std::string& appliIdTo,
                                 const std::string& creativeId) {
    state().links.measure("show", location, appliIdTo, creativeId);
}

void ApplilinkConnect::touchOwnAd(const std::string& location, const std::string& appliIdTo,
                                  const std::string& creativeId) {
    state().links.measure("touch", location, appliIdTo, creativeId);
}

void ApplilinkConnect::postAnalysisData(const std::string& text) {
    state().links.measure("analysis", text, "", "");
}

void ApplilinkConnect::addCloseEvent(engine::Node* owner, std::function<void()> event) {
    // A second function for the same owner replaces the first, while an empty one is ignored and
    // leaves the first in place. The owner serves only as a key, so it must be removed explicitly
    // when its function may no longer run.
    if (event) state().closeEvents[owner] = std::move(event);
}

void ApplilinkConnect::removeCloseEvent(engine::Node* owner) {
    state().closeEvents.erase(owner);
}

void ApplilinkConnect::doCloseEvent() {
    // A close function may add or remove one: run over a copy.
    const auto events = state().closeEvents;
    // Because of the copy, a function removed during this run is still called, and one added waits
    // for the next close.
    for (const auto& entry : events) entry.second();
}

void ApplilinkConnect::onRecommendClose() {
    State& s = state();
    const bool wasOpen = s.recommendOpen;
    s.recommendOpen = false;
    // Only the hide depends on the wall having been open; the unread reset and the close functions
    // follow on every call.
    if (wasOpen) s.links.hide(AdSurface::RECOMMEND_WALL);
    // Opening the wall showed every entry.
    s.status.unread = 0;
    doCloseEvent();
}

void ApplilinkConnect::onRewardClose() {
    State& s = state();
    // A repeated report stops here, so one opening leads to one hide and one fetch.
    if (!s.rewardOpen) return;
    s.rewardOpen = false;
    s.links.hide(AdSurface::REWARD_WALL);
    // Offers taken on the wall change what it has left.
    s.links.fetchStatus();
}

void ApplilinkConnect::onInterstitialClose() {
    closeInterstitial();
}

void ApplilinkConnect::setStatus(const Status& status) {
    Status clean = status;
    // A negative count is stored as 0, so unReadCount never returns less than that.
    if (clean.unread < 0) clean.unread = 0;
    state().status = clean;
}

const ApplilinkConnect::Status& ApplilinkConnect::status() {
    return state().status;
}

void ApplilinkConnect::setLinks(AdLinks links) {
    AdLinks fallback = defaultLinks();
    // Filled in one by one, so a caller may supply only some links; calling an empty std::function
    // would throw.
    if (!links.show) links.show = fallback.show;
    if (!links.hide) links.hide = fallback.hide;
    if (!links.measure) links.measure = fallback.measure;
    if (!links.fetchStatus) links.fetchStatus = fallback.fetchStatus;
    state().links = std::move(links);
}

const AdLinks& ApplilinkConnect::links() {
    return state().links;
}

void ApplilinkConnect::reset() {
    // Taken out first because the assignment below replaces the whole record; the installed links
    // thus outlive a reset.
    AdLinks keep = std::move(state().links);
    state() = stateWith(std::move(keep));
}

void CAReword::open(const std::string& uid, const std::string& location) {
    (void)uid;
    // No open flag is kept for this page, so isWaitReward is unaffected.
    show(AdSurface::REWARD_OFFER, location);
}
