#include "Classes/scene/YoutubeWebPlayer.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "Classes/DDSystem/ddPlayLinks.h"
#include "Classes/DDSystem/ddView.h"
#include "Classes/data/UserData.h"
#include "Classes/online/QMWebAPI.h"
#include "Classes/ui/ContextLayer.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/scene/Director.h"
#include "engine/web/WebView.h"

YoutubeWebPlayer* YoutubeWebPlayer::sInstance = nullptr;

namespace {
// Video ids come from chart records of the service; encoding keeps a stray "&" or "#" from adding
// keys to the page address (an ordinary id is left as it is).
std::string percentEncode(const std::string& text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out.push_back(char(c));
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}
}  // namespace

YoutubeWebPlayer::YoutubeWebPlayer() {
    sInstance = this;
    mWebView = engine::WebView::create();
    if (!mWebView) return;  // no web view on this platform: the player stays silent
    mWebView->retain();
    // The player covers the whole screen behind the play field.
    const engine::Size visible = ddViewDesignResolution();
    mWebView->setFrame(engine::Rect(0, 0, visible.width, visible.height));
    mWebView->setOnShouldStartLoading(
        [this](engine::WebView*, const std::string& url) { return onShouldStartLoading(url); });
    mWebView->setOnDidFinishLoading(
        [this](engine::WebView*, const std::string&) { evaluate("window.scrollTo(0, 1);"); });
    mWebView->setOnJSCallback([](engine::WebView*, const std::string& message) {
        engine::log("onJSCallBack, url is %s", message.c_str());
    });
    mWebView->setUserAgent(mWebView->getUserAgent() + QMWebAPI::getAddUserAgent());
}

void YoutubeWebPlayer::doAddChild() {
    if (!mWebView || !ContextLayer::sContextLayer) return;
    engine::Director* director = engine::Director::getInstance();
    const engine::Size visible = director->getVisibleSize();
    const engine::Vec2 origin = director->getVisibleOrigin();
    mWebView->setFrame(engine::Rect(origin.x, origin.y, visible.width, visible.height));
}

YoutubeWebPlayer::~YoutubeWebPlayer() {
    if (mWebView) {
        evaluate("player.stopVideo();");
        evaluate("player.destroy();");
        mWebView->setOnShouldStartLoading(nullptr);
        mWebView->setOnDidFinishLoading(nullptr);
        mWebView->setOnJSCallback(nullptr);
        mWebView->release();
        mWebView = nullptr;
    }
    if (sInstance == this) sInstance = nullptr;
}

void YoutubeWebPlayer::evaluate(const std::string& script) {
    if (mWebView) mWebView->evaluateJS(script);
}

void YoutubeWebPlayer::setVideoID(const std::string& id, float duration) {
    if (id == mVideoID) {
        play();
        return;
    }
    engine::log("YoutubeNode::setYoutubeID");
    mVideoID = id;
    mDuration = duration > 0 ? duration : 549.0f;
    // The view sizes are always sent as 0: the page fills the view.
    const std::string uid = UserData::getEncryptUid();
    const std::string query =
        "uid=" + percentEncode(uid) + "&yt_vid=" + percentEncode(id) + "&view_w=" + "0" + "&view_h=" + "0";
    if (QM_ROOT.empty()) QMWebAPI::initBaseAddresses();
    if (mWebView) mWebView->loadURL(QM_ROOT + "youtube/open_game_background?" + query);
}

void YoutubeWebPlayer::play() {
    engine::log("YoutubeWebPlayer::play **********************");
    setVolume(100);
    evaluate("player.playVideo();");
    mState = kCommandSent;
}

void YoutubeWebPlayer::pause() {
    engine::log("YoutubeWebPlayer::pause");
    evaluate("player.pauseVideo();");
    mState = kPause;
}

void YoutubeWebPlayer::seek(float s) {
    engine::log("YoutubeWebPlayer::seekTo %f", double(s));
    char script[64];
    std::snprintf(script, sizeof(script), "player.seekTo( %lf, true );", double(s));
    evaluate(script);
    mState = kCommandSent;
}

void YoutubeWebPlayer::mute(bool on) {
    engine::log("YoutubeWebPlayer::mute %d", on ? 1 : 0);
    evaluate(on ? "player.mute();" : "player.unMute();");
}

void YoutubeWebPlayer::setVolume(int v) {
    mVolume = v < 0 ? 0 : (v > 100 ? 100 : v);
    char script[40];
    std::snprintf(script, sizeof(script), "player.setVolume( %d );", mVolume);
    evaluate(script);
}

void YoutubeWebPlayer::setVisible(bool visible) {
    if (mWebView) mWebView->setVisible(visible);
}

bool YoutubeWebPlayer::getSchemeCommand(const std::string& url, std::string& name,
                                        std::vector<std::string>& args) {
    // The address splits at every ':'; the command is the second piece, after "native".
    const auto colon = url.find(':');
    if (colon == std::string::npos || url.compare(0, colon, "native") != 0) return false;
    const auto callEnd = url.find(':', colon + 1);
    const std::string_view call =
        std::string_view(url).substr(colon + 1, callEnd == std::string::npos ? callEnd : callEnd - colon - 1);
    const auto open = call.find('(');
    if (open == std::string_view::npos) return false;
    name.assign(call.substr(0, open));
    std::string_view inside = call.substr(open + 1);
    if (!inside.empty()) inside.remove_suffix(1);  // the closing parenthesis
    // The arguments split at every ','; an empty list is one empty argument.
    std::size_t count = 0;
    for (std::size_t start = 0;; ++count) {
        const auto comma = inside.find(',', start);
        const std::string_view piece =
            inside.substr(start, comma == std::string_view::npos ? comma : comma - start);
        if (count < args.size()) args[count].assign(piece);
        else args.emplace_back(piece);
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    args.resize(count + 1);
    return true;
}

namespace {
// A missing or malformed argument reads as 0, so a short report cannot fail.
float argFloat(const std::vector<std::string>& args, std::size_t i) {
    return i < args.size() ? std::strtof(args[i].c_str(), nullptr) : 0.0f;
}

// Seconds between the page reading the position and the report arriving, from the page's third
// field (wall-clock epoch seconds). Pages that send none, and sample times that cannot be right
// (in the future beyond clock rounding, or older than any report path takes), count as fresh.
double reportAge(const std::vector<std::string>& args, double epochNow) {
    constexpr double kMostAge = 1.0;
    if (args.size() < 3) return 0;
    char* end = nullptr;
    const double sampleTime = std::strtod(args[2].c_str(), &end);
    if (end == args[2].c_str() || !std::isfinite(sampleTime)) return 0;
    const double age = epochNow - sampleTime;
    return age > 0 && age <= kMostAge ? age : 0;
}
}  // namespace

bool YoutubeWebPlayer::onShouldStartLoading(const std::string& url) {
    engine::log("YoutubeWebPlayer url is %s", url.c_str());
    if (url.find("youtubePlay") != std::string::npos) {
        mute(true);
        play();
        return false;
    }
    std::string& name = mCommandName;
    std::vector<std::string>& args = mCommandArgs;
    if (!getSchemeCommand(url, name, args)) {
        engine::log("\tnot command... url %s", url.c_str());
        return true;
    }
    struct Rule {
        const char* word;
        int state;
    };
    // The first rule whose word the name contains wins; the test is case-sensitive, so
    // "seekBuffering" does not match "buffering".
    static const Rule kStates[] = {{"non", kNone},
                                   {"cued", kCued},
                                   {"end", kEnd},
                                   {"play", kPlay},
                                   {"pause", kPause},
                                   {"buffering", kBuffering},
                                   {"seekBuffering", kSeekBuffering},
                                   {"loadBusy", kLoadBusy}};
    for (const Rule& rule : kStates) {
        if (name.find(rule.word) != std::string::npos) {
            mState = rule.state;
            return false;
        }
    }
    if (name.find("error") != std::string::npos) {
        const int code = args.empty() ? 0 : std::atoi(args[0].c_str());
        engine::log("youtube Player Error code %d", code);
        ddPlayLinks().endScreen(3);
        return false;
    }
    if (name.find("status") != std::string::npos) {
        const float position = argFloat(args, 0);
        const float loaded = argFloat(args, 1);
        if (!std::isfinite(position) || !std::isfinite(loaded)) {
            engine::log("\tstatus report ignored: %s", url.c_str());
            return false;
        }
        mPosition = position;
        mLoaded = loaded;
        const engine::Clock& clock = engine::Clock::current();
        const double arrival = clock.now();
        mReportSampledAt = arrival - reportAge(args, clock.epochSeconds());
        ++mReportCount;
        return false;
    }
    return true;
}
