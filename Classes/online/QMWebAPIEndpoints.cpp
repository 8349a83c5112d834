// The endpoint methods of QMWebAPI: request bodies, reply members, stored state, pending queues.
#include <algorithm>
#include <set>

#include "Classes/GameBM/VazadeData.h"
#include "Classes/data/EditData.h"
#include "Classes/data/FlagData.h"
#include "Classes/data/NetWorkData.h"
#include "Classes/data/SimpleSave.h"
#include "Classes/data/UserData.h"
#include "Classes/online/OnlineHooks.h"
#include "Classes/online/QMWebAPI.h"
#include "engine/core/Log.h"
#include "engine/net/HttpClient.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scheduler.h"

namespace {
// A request body: key=value pairs joined by "&", each value percent-encoded.
class Body {
  public:
    Body& add(const char* key, const std::string& value) {
        if (!mText.empty()) mText += '&';
        mText += key;
        mText += '=';
        mText += QMWebAPI::urlEncode(value);
        return *this;
    }
    Body& add(const char* key, long value) { return add(key, std::to_string(value)); }
    const std::string& text() const { return mText; }

  private:
    std::string mText;
};

Body withUid() {
    return Body().add("uid", UserData::getEncryptUid());
}

bool failed(const std::string& err, const Json& reply) {
    return !err.empty() || reply["stat"].int_value() != protocol::STAT_OK;
}

// A transaction id is a non-empty string; anything else in its place makes the reply unusable.
bool hasTransactionId(const Json& reply) {
    const Json& id = reply["transaction_id"];
    return id.is_string() && !id.string_value().empty();
}

// The pending lists go to the save file at once rather than with the delayed save: an entry
// must be on disk before its request leaves, or an ending process could lose it.
void storeMissResults(const std::vector<Json>& results) {
    NetWorkData::setMissResults(results);
    SimpleSave::getInstance()->flush();
}

void storeMissEvaluation(const std::vector<Json>& evaluations) {
    NetWorkData::setMissEvaluation(evaluations);
    SimpleSave::getInstance()->flush();
}

// Serial numbers of results sent by this process whose reply has not been handled yet. A pending
// entry that still carries its serial number but is not in this set was cut off by an ended
// process: its resend keeps the number, so the service stores the play once.
std::set<int>& resultsInFlight() {
    static std::set<int> serials;
    return serials;
}

// Takes the entry of `serial` out of the pending results and appends `replacement` (when not
// null), in one write so that an ending process never loses the entry in between.
void replacePendingResult(int serial, const Json& replacement) {
    std::vector<Json> results = NetWorkData::getMissResults();
    auto it = std::find_if(results.begin(), results.end(), [serial](const Json& entry) {
        return entry["play_serial_no"].is_number() && entry["play_serial_no"].int_value() == serial;
    });
    if (it != results.end()) results.erase(it);
    if (!replacement.is_null()) results.push_back(replacement);
    storeMissResults(results);
}

void appendPendingResult(Json::object entry) {
    std::vector<Json> results = NetWorkData::getMissResults();
    results.push_back(Json(std::move(entry)));
    storeMissResults(results);
}

// Evaluations of this process whose reply has not been handled yet. Equal entries stand for each
// other: the service keeps one evaluation per player and chart, so which of two equal ones is
// answered first does not matter.
using EvaluationKey = std::pair<std::string, int>;
std::multiset<EvaluationKey>& evaluationsInFlight() {
    static std::multiset<EvaluationKey> keys;
    return keys;
}

void leaveEvaluationsInFlight(const std::string& yid, int point) {
    auto& inFlight = evaluationsInFlight();
    auto it = inFlight.find({yid, point});
    if (it != inFlight.end()) inFlight.erase(it);
}

EvaluationKey evaluationKey(const Json& entry) {
    return {entry["yid"].string_value(), entry["evalution_point"].int_value()};
}

Json evaluationEntry(const std::string& yid, int point) {
    return Json(Json::object{{"yid", Json(yid)}, {"evalution_point", Json(point)}});
}

// Lists a new evaluation before it is sent. Older pending evaluations of the same chart go in the
// same write: the new one supersedes them, and resending one later would overwrite it.
void listNewEvaluation(const std::string& yid, int point) {
    std::vector<Json> evaluations = NetWorkData::getMissEvaluation();
    evaluations.erase(std::remove_if(evaluations.begin(), evaluations.end(),
                                     [&yid](const Json& e) { return e["yid"].string_value() == yid; }),
                      evaluations.end());
    evaluations.push_back(evaluationEntry(yid, point));
    storeMissEvaluation(evaluations);
}

// After the reply: a delivered evaluation leaves the list, a failed one moves to its end, in one
// write. One that a newer evaluation of its chart superseded meanwhile is not listed again.
void settleEvaluation(const std::string& yid, int point, bool delivered) {
    std::vector<Json> evaluations = NetWorkData::getMissEvaluation();
    auto it = std::find_if(evaluations.begin(), evaluations.end(),
                           [&](const Json& e) { return evaluationKey(e) == EvaluationKey(yid, point); });
    if (it == evaluations.end()) return;
    evaluations.erase(it);
    if (!delivered) evaluations.push_back(evaluationEntry(yid, point));
    storeMissEvaluation(evaluations);
}
}  // namespace

void QMWebAPI::addMissResults(const std::string& yid, int score, int rank) {
    appendPendingResult({{"yid", Json(yid)}, {"score", Json(score)}, {"rank", Json(rank)}});
}

void QMWebAPI::addMissEvaluation(const std::string& yid, int point) {
    std::vector<Json> evaluations = NetWorkData::getMissEvaluation();
    evaluations.push_back(evaluationEntry(yid, point));
    storeMissEvaluation(evaluations);
}

void QMWebAPI::createAccount(const std::string& name, std::function<void(int, bool)> cb) {
    add(paths[protocol::ACCOUNT_CREATE], Body().add("username", name).text(),
        [cb](std::string, long code, Json reply, std::string err) {
            std::string uid = reply["uid"].string_value();
            bool ok = !failed(err, reply) && !uid.empty();
            if (ok) {
                UserData::setUid(uid);
                UserData::setGameID(reply["game_id"].string_value());
                gOnlineHooks().applilinkSetUserID(uid);
            }
            if (cb) cb(static_cast<int>(code), ok);
        });
}

void QMWebAPI::bootAccount(std::function<void(int, bool, Json)> cb) {
    Body body = withUid();
    std::string transaction = NetWorkData::getTransactionId();
    if (!transaction.empty()) {
        // A transaction that a crash left open is settled now; the id stays stored until a
        // close succeeds or a new transaction replaces it.
        body.add("transaction_cmd", NetWorkData::getTransactionCoin() < 0 ? "commit" : "rollback");
        body.add("transaction_id", transaction);
    }
    std::string push = gOnlineHooks().pushRegistrationId();
    if (!push.empty()) body.add("push_token", push);
    add(paths[protocol::ACCOUNT_BOOT], body.text(),
        [cb](std::string, long code, Json reply, std::string err) {
            if (failed(err, reply)) {
                if (cb) cb(static_cast<int>(code), false, Json());
                return;
            }
            FlagData::setNotification(reply["notification_flg"].int_value() == 1);
            const Json& info = reply["vazade_info"];
            EditData::setUploadFreeTime(info["free_upload_time"].number_value());
            EditData::setUploadCoinValue(info["upload_coin_value"].int_value());
            if (cb) cb(static_cast<int>(code), true, reply);
        });
}

void QMWebAPI::begin_play(const std::string& yid, int pay, std::function<void(int, bool, int)> cb) {
    std::string body = withUid().add("yid", yid).add("pay_amount", pay).text();
    add(paths[protocol::BEGIN_PLAY], body, [cb, pay](std::string, long code, Json reply, std::string err) {
        int c = static_cast<int>(code);
        if (!err.empty()) {
            if (cb) cb(c, false, -1);
            return;
        }
        int stat = reply["stat"].int_value();
        const bool opened = stat == protocol::STAT_OK || stat == protocol::STAT_OPEN_TRANSACTION;
        if (opened && !hasTransactionId(reply)) {
            if (cb) cb(c, false, -1);
            return;
        }
        if (opened) NetWorkData::setTransactionId(reply["transaction_id"].string_value());
        // On 2 the open transaction is an earlier one: its coin stays what that play stored.
        if (stat == protocol::STAT_OK) NetWorkData::setTransactionCoin(pay);
        if (cb) cb(c, stat == protocol::STAT_OK, stat);
    });
}

void QMWebAPI::closeCoin(protocol::Path path) {
    std::string body = withUid().add("transaction_id", NetWorkData::getTransactionId()).text();
    add(paths[path], body, [](std::string, long, Json reply, std::string err) {
        if (!failed(err, reply)) NetWorkData::setTransactionId("");
    });
}

void QMWebAPI::commit_coin() {
    closeCoin(protocol::COMMIT_COIN);
}
void QMWebAPI::rollback_coin() {
    closeCoin(protocol::ROLLBACK_COIN);
}

void QMWebAPI::bigin_upload(int pay, std::function<void(int, bool)> cb) {
    add(paths[protocol::BEGIN_UPLOAD], withUid().add("pay_amount", pay).text(),
        [cb](std::string, long code, Json reply, std::string err) {
            int stat = err.empty() ? reply["stat"].int_value() : -1;
            const bool opened = (stat == protocol::STAT_OK || stat == protocol::STAT_OPEN_TRANSACTION) &&
                                hasTransactionId(reply);
            if (opened) NetWorkData::setTransactionId(reply["transaction_id"].string_value());
            if (cb) cb(static_cast<int>(code), opened && stat == protocol::STAT_OK);
        });
}

void QMWebAPI::store_results(const std::string& yid, int score, int rank,
                             std::function<void(int, bool, int)> cb) {
    int serial = NetWorkData::getSerialNo();
    NetWorkData::setSerialNo(serial + 1);
    appendPendingResult(
        {{"yid", Json(yid)}, {"score", Json(score)}, {"rank", Json(rank)}, {"play_serial_no", Json(serial)}});
    sendResult(yid, score, rank, serial, std::move(cb));
}

void QMWebAPI::sendResult(const std::string& yid, int score, int rank, int serial,
                          std::function<void(int, bool, int)> cb, bool mayRenumber) {
    // The result is in the pending results (with its serial number) while it is on its way, so
    // that a process ending before the reply loses nothing.
    resultsInFlight().insert(serial);
    std::string body =
        withUid().add("yid", yid).add("score", score).add("rank", rank).add("play_serial_no", serial).text();
    add(paths[protocol::STORE_RESULTS], body,
        [cb, yid, score, rank, serial, mayRenumber](std::string, long code, Json reply, std::string err) {
            resultsInFlight().erase(serial);
            const Json& next = reply["next_play_serial_no"];
            if (err.empty() && reply["stat"].int_value() == protocol::STAT_SERIAL_TAKEN && next.is_number() &&
                next.number_value() > serial && next.number_value() < 2147483647.0) {
                // Another play of this account (another device) holds the number: this one takes
                // a number past both counters and is listed and sent again under it, once now;
                // if that is taken too, the next resend of the pending results tries again.
                int renumbered = std::max(NetWorkData::getSerialNo(), next.int_value());
                NetWorkData::setSerialNo(renumbered + 1);
                Json::object entry{{"yid", Json(yid)},
                                   {"score", Json(score)},
                                   {"rank", Json(rank)},
                                   {"play_serial_no", Json(renumbered)}};
                replacePendingResult(serial, Json(entry));
                if (!mayRenumber) {
                    if (cb) cb(static_cast<int>(code), false, -1);
                    return;
                }
                QMWebAPI* again = QMWebAPI::create();
                again->sendResult(yid, score, rank, renumbered, cb, false);
                again->submit(nullptr);
                return;
            }
            if (failed(err, reply)) {
                Json::object entry{{"yid", Json(yid)}, {"score", Json(score)}, {"rank", Json(rank)}};
                // Without an answer the service may have stored it: the resend keeps the number.
                // A refusal makes the resend a new play with a new number.
                if (!err.empty()) entry["play_serial_no"] = Json(serial);
                replacePendingResult(serial, Json(entry));
                if (cb) cb(static_cast<int>(code), false, -1);
                return;
            }
            replacePendingResult(serial, Json());
            if (cb) cb(static_cast<int>(code), true, reply["my_ranking"].int_value());
        },
        // Taken over: the result stays pending with its number and is resent with the others.
        [serial] { resultsInFlight().erase(serial); });
}

void QMWebAPI::evaluation_regist(const std::string& yid, int point) {
    // Listed while it is on its way, like a result, so that an ending process loses nothing.
    listNewEvaluation(yid, point);
    sendEvaluation(yid, point);
}

void QMWebAPI::sendEvaluation(const std::string& yid, int point) {
    evaluationsInFlight().insert({yid, point});
    add(paths[protocol::EVALUATION_REGIST],
        withUid().add("vazade_id", yid).add("evalution_point", point).text(),
        [yid, point](std::string, long, Json reply, std::string err) {
            leaveEvaluationsInFlight(yid, point);
            settleEvaluation(yid, point, !failed(err, reply));
        },
        // Taken over: it stays listed and is resent with the others.
        [yid, point] { leaveEvaluationsInFlight(yid, point); });
}

void QMWebAPI::download_youtube_vazade(const std::string& yid, std::function<void(int, VazadeData*)> cb) {
    add(paths[protocol::DOWNLOAD_VAZADE], withUid().add("yid", yid).text(),
        [cb](std::string, long code, Json reply, std::string err) {
            const Json& info = reply["vazade_info"];
            // Without the chart text as text there is nothing to play.
            if (failed(err, reply) || !info["vazade_data"].is_string()) {
                if (cb) cb(static_cast<int>(code), nullptr);
                return;
            }
            VazadeData* record = VazadeData::create();
            record->vazade_id = info["vazade_id"].string_value();
            record->composer_id = info["composer_id"].string_value();
            record->composer_name = info["composer_name"].string_value();
            record->vazade_level = info["vazade_level"].int_value();
            record->vazade_uploaddate = info["vazade_uploaddate"].int_value();
            record->vazade_data = info["vazade_data"].string_value();
            record->composer_comment = info["composer_comment"].string_value();
            record->youtube_title = info["youtube_title"].string_value();
            record->youtube_duration = info["youtube_duration"].int_value();
            record->youtube_published_at = info["youtube_published_at"].int_value();
            record->video_id = info["video_id"].string_value();
            record->vazade_coin_value = info["vazade_coin_value"].int_value();
            record->best_score = info["best_score"].int_value();
            record->high_score = info["high_score"].int_value();
            record->my_evaluation_point = info["my_evaluation_point"].int_value();
            engine::log("download_youtube_vazade() json = %s", QMWebAPI::logHead(reply.dump()).c_str());
            engine::log("vazade_data = %s", QMWebAPI::logHead(record->vazade_data).c_str());
            if (cb) cb(static_cast<int>(code), record);
        });
}

void QMWebAPI::upload_vazade(const std::string& vid, const std::string& vazadeText, int duration, int level,
                             const std::string& comment, std::function<void(int, bool, Json)> cb) {
    std::string body = withUid()
                           .add("vid", vid)
                           .add("vazade_data", vazadeText)
                           .add("vazade_duration", duration)
                           .add("vazade_level", level)
                           .add("comment", comment)
                           .text();
    add(paths[protocol::UPLOAD_VAZADE], body, [cb](std::string, long code, Json reply, std::string err) {
        if (!err.empty()) {
            if (cb) cb(static_cast<int>(code), false, Json());
            return;
        }
        // The next free upload time is news whether or not this upload went through.
        EditData::setUploadFreeTime(static_cast<double>(wholeSeconds(reply["next_free_upload_time"])));
        bool ok = reply["stat"].int_value() == protocol::STAT_OK;
        if (ok) gOnlineHooks().achievementsUpload();
        if (cb) cb(static_cast<int>(code), ok, reply);
    });
}

void QMWebAPI::vazade_charge(const std::string& yid, std::function<void(int, bool, int)> cb) {
    add(paths[protocol::VAZADE_CHARGE], withUid().add("yid", yid).text(),
        [cb](std::string, long code, Json reply, std::string err) {
            if (!cb) return;
            if (!err.empty()) return cb(static_cast<int>(code), false, 0);
            cb(static_cast<int>(code), true, reply["vazade_charge"].int_value());
        });
}

void QMWebAPI::sendAppliLinkInfo() {
    OnlineHooks& h = gOnlineHooks();
    std::string body = withUid()
                           .add("reward_disp_status", h.applilinkIsOpenRewardAppliView() ? "1" : "0")
                           .add("reward_all_install_flg", h.applilinkIsRewardAllInstall() ? "1" : "0")
                           .add("recommend_disp_status", h.applilinkIsOpenRecommendAppliView() ? "1" : "0")
                           .add("recommend_unread_count", static_cast<long>(h.applilinkUnReadCount()))
                           .text();
    add(paths[protocol::APPLILINK_INFO], body, nullptr);
}

void QMWebAPI::new_badge() {
    add(paths[protocol::NEW_BADGE], withUid().text(), [](std::string, long, Json reply, std::string err) {
        if (!err.empty()) return;
        bool notification = reply["notification_flg"].int_value() == 1;
        FlagData::setNotification(notification);
        FlagData::setNews(reply["notification_news_flg"].int_value() == 1);
        FlagData::setPresent(reply["notification_present_flg"].int_value() == 1);
        gOnlineHooks().footerSetNotificationFlg(notification);
    });
}

void QMWebAPI::new_toast(void*) {}

void QMWebAPI::achievement_store(const std::string& achievementId, std::function<void(int, bool)> cb) {
    add(paths[protocol::ACHIEVEMENT_STORE], withUid().add("achievement_id", achievementId).text(),
        [cb](std::string, long code, Json reply, std::string err) {
            if (cb) cb(static_cast<int>(code), !failed(err, reply));
        });
}

void QMWebAPI::info_read(const std::string& newsId) {
    add(paths[protocol::INFO_READ], withUid().add("news_id", newsId).text(), nullptr);
}

void QMWebAPI::setPresent(PresentType type, std::function<void(bool)> cb) {
    add(paths[protocol::SET_PRESENT], withUid().add("type", type == PRESENT_SNS ? "sns" : "ad").text(),
        [cb, type](std::string, long, Json reply, std::string err) {
            if (!err.empty()) {
                if (cb) cb(false);
                return;
            }
            long next = wholeSeconds(reply["grant_next_time"]);
            engine::log("next time = %ld", next);
            if (reply["stat"].int_value() != protocol::STAT_OK) {
                engine::log("setPresent error : %s", QMWebAPI::logHead(reply["message"].string_value()).c_str());
                if (cb) cb(false);
                return;
            }
            if (type == PRESENT_SNS) {
                FlagData::setSNSIncentiveTime(next);
            } else {
                FlagData::setADIncentiveTime(next);
            }
            FlagData::setPresent(true);
            FlagData::setNotification(true);
            if (cb) cb(true);
        });
}

void QMWebAPI::changeTrendSetting(int msec) {
    add(paths[protocol::CHANGE_TREND_SETTING], withUid().add("timing_msec", msec).text(), nullptr);
}

void QMWebAPI::upload_miss_datas() {
    // Evaluations stay listed while they are resent; those of this process still on their way
    // are left alone. Of several of one chart only the newest is kept: sent together they could
    // reach the service in any order.
    std::vector<Json> evaluations = NetWorkData::getMissEvaluation();
    std::vector<Json> newest;
    std::set<std::string> charts;
    for (auto e = evaluations.rbegin(); e != evaluations.rend(); ++e) {
        if (charts.insert((*e)["yid"].string_value()).second) newest.insert(newest.begin(), *e);
    }
    if (newest.size() != evaluations.size()) storeMissEvaluation(newest);
    std::multiset<EvaluationKey> busy = evaluationsInFlight();
    for (const Json& e : newest) {
        auto it = busy.find(evaluationKey(e));
        if (it != busy.end()) {
            busy.erase(it);
            continue;
        }
        sendEvaluation(e["yid"].string_value(), e["evalution_point"].int_value());
    }
    std::vector<Json> results = NetWorkData::getMissResults();

    // Results stay listed while they are resent, so that nothing is lost if the process ends
    // now. A result the service refused takes a new serial number; one whose send was cut off
    // keeps its number; one of this process still on its way is left alone.
    std::vector<Json> listed;
    std::vector<Json> resend;
    int serial = NetWorkData::getSerialNo();
    for (const Json& entry : results) {
        const Json& number = entry["play_serial_no"];
        if (number.is_number() && resultsInFlight().count(number.int_value()) > 0) {
            listed.push_back(entry);
            continue;
        }
        Json::object item = entry.object_items();
        if (!number.is_number()) item["play_serial_no"] = Json(serial++);
        listed.push_back(Json(item));
        resend.push_back(Json(item));
    }
    NetWorkData::setSerialNo(serial);
    storeMissResults(listed);
    for (const Json& r : resend) {
        sendResult(r["yid"].string_value(), r["score"].int_value(), r["rank"].int_value(),
                   r["play_serial_no"].int_value(), nullptr);
    }
}

void QMWebAPI::getTips(std::function<void(Json)> cb) {
    engine::log("QMWebAPI::getTips");
    if (QM_ROOT.empty()) initBaseAddresses();
    engine::HttpRequest request;
    request.method = engine::HttpRequest::Method::GET;
    request.url = QM_ROOT + protocol::kTipsPath;
    engine::HttpClient::getInstance().send(
        request, [cb](const engine::HttpRequest&, const engine::HttpResponse& response) {
            engine::log("response code = %ld", response.statusCode);
            if (response.body.empty()) {
                engine::log("result is empty! %s", response.errorText.c_str());
                return;
            }
            std::string err;
            Json tips = Json::parse(response.body, err);
            if (!err.empty()) {
                engine::log("result is error! %s", err.c_str());
                engine::log("result = %s", QMWebAPI::logHead(response.body).c_str());
                return;
            }
            if (cb)
                engine::Director::getInstance()->getScheduler()->runOnMainThread([cb, tips] { cb(tips); });
        });
}
