/*
 * Keeps one pending deep link as parsed JSON and checks the text of desktop links. setScheme
 * stores the link, then asks sScreenTakesScheme whether to call sRunScheme at once; otherwise the
 * link waits until popScheme takes it or a later link replaces it. parseLink does not touch that
 * pending state: it only hands its result back to the caller.
 */
#include "Classes/platform/SchemeHelper.h"

#include "engine/core/Log.h"

namespace {
Json sPending = Json::object{};
bool sHasPending = false;
}  // namespace

std::function<bool()> SchemeHelper::sScreenTakesScheme = [] { return false; };
std::function<void()> SchemeHelper::sRunScheme = [] {};

void SchemeHelper::setScheme(const std::string& text) {
    engine::log("setScheme : %s", text.c_str());
    std::string err;
    Json parsed = Json::parse(text, err);
    if (!err.empty()) {
        engine::log("setScheme error : %s", err.c_str());
        return;
    }
    // The link is stored before the runner is called, so that the runner can fetch it with
    // popScheme.
    sPending = std::move(parsed);
    sHasPending = true;
    if (sScreenTakesScheme()) sRunScheme();
}

Json SchemeHelper::popScheme() {
    Json link = sHasPending ? sPending : Json(Json::object{});
    sPending = Json::object{};
    sHasPending = false;
    return link;
}

bool SchemeHelper::hasScheme() {
    return sHasPending;
}

bool SchemeHelper::isChartId(const std::string& text) {
    if (text.empty() || text.size() > 64) return false;
    for (char c : text) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (!plain) return false;
    }
    return true;
}

bool SchemeHelper::parseLink(const std::string& url, Json& scheme, std::string& error) {
    static const std::string kPrefix = "quilmora://open";
    if (url.size() > kMaxLinkLength) {
        error = "longer than " + std::to_string(kMaxLinkLength) + " bytes";
        return false;
    }
    for (char c : url) {
        // Also keeps control characters out of the error text, which is logged.
        if (c < 0x21 || c > 0x7e) {
            error = "characters outside printable ASCII";
            return false;
        }
    }
    if (url.compare(0, kPrefix.size(), kPrefix) != 0) {
        error = "not a quilmora://open link";
        return false;
    }
    size_t at = kPrefix.size();
    if (at < url.size() && url[at] == '/') ++at;
    if (at >= url.size() || url[at] != '?') {
        error = "no query after quilmora://open/";
        return false;
    }
    std::string method, yid;
    bool hasMethod = false, hasYid = false;
    for (size_t pos = at + 1; pos <= url.size();) {
        size_t end = url.find('&', pos);
        if (end == std::string::npos) end = url.size();
        const std::string pair = url.substr(pos, end - pos);
        const size_t eq = pair.find('=');
        const std::string key = pair.substr(0, eq);
        const std::string value = eq == std::string::npos ? "" : pair.substr(eq + 1);
        // An unknown key also binds to hasYid here, so the key must be checked before seen is read
        // or set.
        bool& seen = key == "method" ? hasMethod : hasYid;
        if ((key != "method" && key != "yid") || eq == std::string::npos) {
            error = "unknown query part \"" + pair + "\"";
            return false;
        }
        if (seen) {
            error = "\"" + key + "\" given twice";
            return false;
        }
        seen = true;
        (key == "method" ? method : yid) = value;
        pos = end + 1;
    }
    // A missing method is still "" here and fails this test, as a missing yid fails isChartId.
    if (method != "openVazade") {
        error = "unknown method \"" + method + "\"";
        return false;
    }
    if (!isChartId(yid)) {
        error = "not a chart id: \"" + yid + "\"";
        return false;
    }
    scheme = Json(Json::object{{"method", Json(method)}, {"yid", Json(yid)}});
    return true;
}
