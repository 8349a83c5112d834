/*
 * Holds at most one pending notification in memory, mirrored in a JSON file, and hands it to a
 * presenter once its time has come. The calls that use the pending notice first go through load(),
 * which reads the file once until reload() asks for it again, and changes are written back by
 * save(). The file has the same format as an incoming request, so parse() serves both. The state
 * is static and has no locks, so calls belong on one thread.
 */
#include "Classes/platform/NotificationManager.h"

#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>

#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/json/Json.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scheduler.h"

namespace {
bool sLoaded = false;
std::optional<NotificationManager::Notice> sScheduled;

std::function<void(const NotificationManager::Notice&)>& presenter() {
    static std::function<void(const NotificationManager::Notice&)> show = [](const NotificationManager::Notice& n) {
        engine::log("Notification: %s / %s", n.title.c_str(), n.text.c_str());
    };
    return show;
}

std::optional<NotificationManager::Notice> parse(const std::string& json, long long now, std::string& why) {
    std::string err;
    const Json request = Json::parse(json, err);
    if (!err.empty()) {
        why = err;
        return std::nullopt;
    }
    if (!request.is_object() || request["method"].string_value() != "notification" || !request["params"].is_object()) {
        why = "not a notification request";
        return std::nullopt;
    }
    const Json& p = request["params"];
    NotificationManager::Notice n;
    // load() passes 0 as now, so a stored request without a time counts as overdue, while a new
    // one gets the current time.
    n.time = request["time"].is_number() ? static_cast<long long>(request["time"].number_value()) : now;
    n.type = p["type"].string_value();
    n.ticker = p["ticker"].string_value();
    n.title = p["title"].string_value();
    n.text = p["text"].string_value();
    n.summary = p["summary"].string_value();
    n.picture = p["picture"].string_value();
    return n;
}

std::string toJson(const NotificationManager::Notice& n) {
    Json::object params{{"type", n.type},       {"ticker", n.ticker},   {"title", n.title},
                                {"text", n.text},       {"summary", n.summary}, {"picture", n.picture}};
    return Json(Json::object{
                            {"method", "notification"}, {"time", double(n.time)}, {"params", params}})
        .dump();
}

void save() {
    const std::string path = NotificationManager::storePath();
    // Nothing pending is stored as no file at all, which load() takes as an empty state.
    if (!sScheduled) {
        std::remove(path.c_str());
        return;
    }
    // Written beside and renamed over, so a cut write never leaves half a file.
    const std::string temporary = path + ".tmp";
    {
        // The inner scope closes the stream, and so flushes it, before the rename below.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << toJson(*sScheduled);
        if (!out) {
            engine::log("NotificationManager: could not write %s", temporary.c_str());
            return;
        }
    }
    std::rename(temporary.c_str(), path.c_str());
}

void load() {
    if (sLoaded) return;
    // Set before the read, so a missing or unreadable file is not tried again on each call.
    sLoaded = true;
    std::ifstream in(NotificationManager::storePath(), std::ios::binary);
    if (!in) return;
    std::stringstream text;
    text << in.rdbuf();
    std::string why;
    sScheduled = parse(text.str(), 0, why);
    if (!sScheduled) engine::log("NotificationManager: stored notification unreadable (%s), dropped", why.c_str());
}
}  // namespace

static std::string& lastRequest() {
    static std::string request;
    return request;
}

void NotificationManager::setNotification(const std::string& json) {
    // Kept before parsing, so lastNotification() also returns a text that was rejected.
    lastRequest() = json;
    engine::log("NotificationManager::setNotification %s", json.c_str());
    // Marks the file as read first; otherwise a later load() could put the stored notice over the
    // new one.
    load();
    std::string why;
    std::optional<Notice> notice = parse(json, static_cast<long long>(std::time(nullptr)), why);
    if (!notice) {
        engine::log("NotificationManager::setNotification error : %s", why.c_str());
        return;
    }
    sScheduled = std::move(notice);
    save();
}

const std::string& NotificationManager::lastNotification() {
    return lastRequest();
}

void NotificationManager::removeNotification() {
    load();
    sScheduled.reset();
    save();
}

std::optional<NotificationManager::Notice> NotificationManager::scheduled() {
    load();
    return sScheduled;
}

bool NotificationManager::showDue(long long now) {
    load();
    // The due second itself counts: a time of 100 is shown at now 100, but not at 99.
    if (!sScheduled || sScheduled->time > now) return false;
    const Notice due = *sScheduled;
    // Forgotten and saved before it is shown, so a notification that the presenter itself
    // schedules is not wiped afterwards.
    sScheduled.reset();
    save();
    presenter()(due);
    return true;
}

void NotificationManager::startShowing() {
    // Only its address matters: together with the key it identifies the timer, so a second call
    // finds the timer and returns.
    static int target;
    engine::Scheduler* scheduler = engine::Director::getInstance()->getScheduler();
    const std::string key = "NotificationManager::showDue";
    if (scheduler->isScheduled(key, &target)) return;
    scheduler->schedule([](float) { showDue(static_cast<long long>(std::time(nullptr))); }, &target, 1.0f, false,
                        key);
}

void NotificationManager::setPresenter(std::function<void(const Notice&)> show) {
    // An empty function becomes one that does nothing, so showDue() can call the presenter
    // unchecked; due notices are still used up.
    presenter() = show ? std::move(show) : [](const Notice&) {};
}

std::string NotificationManager::storePath() {
    return engine::FileUtils::getInstance().getWritablePath() + "notifications.json";
}

void NotificationManager::reload() {
    sLoaded = false;
    sScheduled.reset();
}
