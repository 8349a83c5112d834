#include "Classes/online/QMWebAPI.h"

#include <climits>
#include <cmath>
#include <ctime>

#include "Classes/data/GameConfig.h"
#include "Classes/data/LockManager.h"
#include "Classes/data/NetWorkData.h"
#include "Classes/data/UserData.h"
#include "Classes/online/OnlineHooks.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/net/HttpClient.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Scheduler.h"

std::string QM_ROOT;
std::string QM_URLV;
std::string QM_URLOUT;

namespace {
const char* const kDefaultRoot = "http://127.0.0.1:8080/";

std::string withSlash(std::string address) {
    if (address.empty() || address.back() != '/') address += '/';
    return address;
}

// Replaces whatever runs by a blocking screen, under the current screen's lock category. The
// category is cleared first, so a screen waiting on its own lock (a loading indicator held
// during a call) cannot keep the blocking screen out; the lock is kept, so the old screen takes
// no more user actions before it goes.
void takeOver(const char* lockName, const std::function<engine::Scene*()>& makeScene) {
    LockManager* locks = LockManager::getInstance();
    const std::string category = gOnlineHooks().currentCategory();
    locks->clear(category);
    locks->lock(category, lockName, [makeScene] {
        if (engine::Scene* scene = makeScene()) engine::Director::getInstance()->replaceScene(scene);
        return true;
    });
}
}  // namespace

void QMWebAPI::initBaseAddresses() {
    QM_ROOT = withSlash(GameConfig::getString("service_root", "QUILMORA_SERVICE_ROOT", kDefaultRoot));
    QM_URLV = QM_ROOT + protocol::kCallBase;
    QM_URLOUT = withSlash(GameConfig::getString("public_root", "QUILMORA_PUBLIC_ROOT", kDefaultRoot));
}

Json QMWebFunc::to_json() const {
    return Json(Json::object{{"scheme", Json(scheme)}, {"param", Json(param)}});
}

QMWebAPI* QMWebAPI::create() {
    return engine::createAutoreleased<QMWebAPI>();
}

bool QMWebAPI::init() {
    // Held until every call has been answered, whatever the autorelease pool does.
    retain();
    return true;
}

void QMWebAPI::add(const std::string& scheme, const std::string& param, QMWebFunc::Callback callback,
                   std::function<void()> abandon) {
    funcs.push_back(QMWebFunc{scheme, param, std::move(callback), std::move(abandon)});
}

std::string QMWebAPI::logHead(const std::string& text) {
    if (text.size() <= kLogHeadBytes) return text;
    return text.substr(0, kLogHeadBytes) + "... (" + std::to_string(text.size()) + " bytes)";
}

void QMWebAPI::submit(std::function<void(bool)> doneCallback) {
    if (QM_URLV.empty()) initBaseAddresses();
    done = std::move(doneCallback);
    Json::array calls;
    for (const QMWebFunc& f : funcs) calls.push_back(f.to_json());
    log = Json(Json::object{{"func", Json(calls)}});
    engine::log("QMWebAPI::submit : %s", logHead(log.dump()).c_str());
    answered = 0;
    // Nothing will answer an empty batch: let it go now rather than keep it forever.
    if (funcs.empty()) {
        release();
        return;
    }
    std::string userAgent = NetWorkData::getUserAgent() + getAddUserAgent();
    for (const QMWebFunc& func : funcs) {
        engine::HttpRequest request;
        request.method = engine::HttpRequest::Method::POST;
        request.url = QM_URLV + func.scheme;
        request.body = func.param;
        request.headers.push_back("User-Agent: " + userAgent);
        engine::log("userAgent = %s", userAgent.c_str());
        retain();
        engine::HttpClient::getInstance().send(
            request, [this, func](const engine::HttpRequest&, const engine::HttpResponse& response) {
                // Network thread: log and copy, all handling happens on the main thread.
                engine::log("response error = %s", response.errorText.c_str());
                engine::log("response code = %ld", response.statusCode);
                std::string body = response.body;
                if (body.empty()) engine::log("result is empty! %s", response.errorText.c_str());
                long code = response.statusCode;
                engine::Director::getInstance()->getScheduler()->runOnMainThread(
                    [this, func, code, body] { handleReply(func, code, body); });
            });
    }
}

void QMWebAPI::handleReply(const QMWebFunc& func, long code, const std::string& body) {
    engine::log("result = %s", logHead(body).c_str());
    if (func.callback) {
        std::string err;
        Json reply = Json::parse(body, err);
        if (err.empty() && parseCommonQM(reply["QM"], static_cast<int>(code))) {
            // Taken over: this batch is abandoned and its done never runs, but it still lets go
            // of itself once all its replies are in.
            abandoned = true;
            if (func.abandon) func.abandon();
        } else {
            // A 503 without a maintenance block (a proxy's page, a broken reply) is a failed call
            // whatever its body says.
            if (code == protocol::kMaintenanceHttpStatus && err.empty()) err = "service unavailable (HTTP 503)";
            func.callback(QM_URLV + func.scheme, code, reply, err);
        }
    }
    if (++answered == static_cast<int>(funcs.size())) {
        if (done && !abandoned) done(true);
        release();
    }
    release();
}

bool QMWebAPI::parseCommonQM(const Json& common, int code) {
    engine::log("QMWebAPI::parseCommonQM");
    if (!common.is_object()) return false;
    if (code == protocol::kMaintenanceHttpStatus) {
        takeOver("maintenance", [] { return gOnlineHooks().makeMaintenanceScene(); });
        return true;
    }
    if (common["status"].int_value() == protocol::STATE_FORCE_UPDATE) {
        std::string newVersion = common["new_version"].string_value();
        takeOver("forceUpdate", [newVersion] { return gOnlineHooks().makeForceUpdateScene(newVersion); });
        return true;
    }
    if (common["coin"].is_number()) {
        int coin = common["coin"].int_value();
        engine::log("\tcoin = %d", coin);
        if (coin >= 0) {
            UserData::setCoin(coin);
            gOnlineHooks().headerSetCoin(coin);
        }
    }
    const Json& time = common["time"];
    if (time.is_number()) {
        NetWorkData::setServerTime(wholeSeconds(time));
    } else if (time.is_string()) {
        const std::string& text = time.string_value();
        size_t digits = 0;
        while (digits < text.size() && digits < 18 && text[digits] >= '0' && text[digits] <= '9') ++digits;
        if (digits > 0) NetWorkData::setServerTime(std::stol(text.substr(0, digits)));
    }
    return false;
}

long QMWebAPI::wholeSeconds(const Json& value) {
    // Out-of-range numbers clamp instead of the undefined conversion.
    const double seconds = value.number_value();
    if (std::isnan(seconds)) return 0;
    if (seconds >= static_cast<double>(LONG_MAX)) return LONG_MAX;
    if (seconds <= static_cast<double>(LONG_MIN)) return LONG_MIN;
    return static_cast<long>(seconds);
}

std::string QMWebAPI::getAddUserAgent() {
    static std::string suffix;
    if (!suffix.empty()) return suffix;
    tzset();
    std::time_t now = static_cast<std::time_t>(engine::Clock::current().epochSeconds());
    std::tm local{};
    localtime_r(&now, &local);
    long offset = local.tm_gmtoff;
    long hours = offset / 3600;
    long minutes = (offset % 3600) / 60;
    char tz[24];
    std::snprintf(tz, sizeof(tz), "%+05ld", hours * 100 + minutes);
    OnlineHooks& h = gOnlineHooks();
    suffix = " ::: quilmora(app_version; " + h.appVersion() + ";locale; " + h.location() + ";device; " +
             h.device() + ";os; " + h.os() + ";tz; " + tz + ";)";
    return suffix;
}

std::string QMWebAPI::urlEncode(const std::string& text) {
    std::string out;
    out.reserve(text.size() * 3);
    for (unsigned char c : text) {
        bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                          c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out += static_cast<char>(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof(hex), "%%%02x", c);
            out += hex;
        }
    }
    return out;
}

char decode_hex_to_char(char hi, char lo) {
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return 0;
    };
    return static_cast<char>(digit(hi) * 16 + digit(lo));
}

std::string QMWebAPI::urlDecode(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '%') {
            // A "%" without two characters after it is kept as it is: nothing past the end is read.
            if (i + 2 < text.size()) {
                out += decode_hex_to_char(text[i + 1], text[i + 2]);
                i += 2;
            } else {
                out += c;
            }
        } else if (c == '+') {
            out += ' ';
        } else {
            out += c;
        }
    }
    return out;
}
