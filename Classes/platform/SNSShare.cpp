#include "Classes/platform/SNSShare.h"

#include <utility>

#include "engine/app/Application.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/render/Image.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scheduler.h"

namespace {

struct ShareState {
    ShareLinks links;
    // The caller's function of the last share, run when that share is done.
    std::function<void()> done;
    // Gives back the screen held by the share on show.
    std::function<void()> release;
};

ShareLinks defaultLinks() {
    ShareLinks l;
    l.send = SNSShare::doShare;
    l.picturePath = SNSShare::getPicturePath;
    l.holdScreen = [] { return std::function<void()>([] {}); };
    l.shared = [](std::function<void()> done) {
        if (done) done();
    };
    return l;
}

ShareState& state() {
    static ShareState s{defaultLinks(), nullptr, nullptr};
    return s;
}

void onMainThread(std::function<void()> work) {
    engine::Director::getInstance()->getScheduler()->runOnMainThread(std::move(work));
}

}  // namespace

std::string SNSShare::getPicturePath() {
    const std::string path = engine::FileUtils::getInstance().getWritablePath() + "pictures";
    engine::FileUtils::getInstance().createDirectory(path);
    return path;
}

void SNSShare::doShare(const std::string& text, const std::string& url, const std::string& picture,
                       const std::string& kind) {
    engine::Application& app = engine::Application::getInstance();
    const bool copied = app.copyText(url.empty() ? text : text + "\n" + url);
    const bool opened = !url.empty() && app.openURL(url);
    engine::log("SNSShare::doShare %s: text %s, page %s%s%s", kind.c_str(), copied ? "copied" : "not copied",
                opened ? "opened" : "not opened", picture.empty() ? "" : ", picture ", picture.c_str());
    // As the phone's share sheet does, the two reports arrive after the call; the share counts
    // as done only when the player has the text and the page.
    onMainThread([copied, opened] {
        onShown();
        if (copied && opened) onShared();
    });
}

void SNSShare::share(const std::string& kind, const std::string& text, const std::string& url, bool withPicture,
                     std::function<void()> done) {
    engine::log("SNSShare::share %s %s", kind.c_str(), url.c_str());
    ShareState& s = state();
    s.done = std::move(done);
    // A share still on show keeps its hold until it reports; a new share replaces it.
    if (s.release) s.release();
    s.release = s.links.holdScreen();
    if (!withPicture) {
        s.links.send(text, url, "", kind);
        return;
    }
    const std::string picture = s.links.picturePath() + "/screenshot.png";
    engine::Director::getInstance()->captureNextFrame([=](const engine::Image& frame) {
        const bool written = frame.savePNG(picture);
        if (!written) engine::log("SNSShare::share could not write the capture %s", picture.c_str());
        state().links.send(text, url, written ? picture : "", kind);
    });
}

void SNSShare::onShown() {
    ShareState& s = state();
    std::function<void()> release = std::move(s.release);
    s.release = nullptr;
    if (release) release();
}

void SNSShare::onShared() {
    std::function<void()> done = std::move(state().done);
    state().done = nullptr;
    state().links.shared(std::move(done));
}

void SNSShare::setLinks(ShareLinks links) {
    ShareLinks fallback = defaultLinks();
    if (!links.send) links.send = fallback.send;
    if (!links.picturePath) links.picturePath = fallback.picturePath;
    if (!links.holdScreen) links.holdScreen = fallback.holdScreen;
    if (!links.shared) links.shared = fallback.shared;
    state().links = std::move(links);
}
