// The house ads of the reference service: the advertising network of the desktop game. The
// banner, the interstitial, the offer wall, the recommendation wall and the partner's reward
// offer page advertise the service's own newest charts and the game's features; the pages report
// impressions and taps through the game ("showOwnAd", "touchOwnAd"), which passes them on to the
// measurement route here. Coins for a tap are granted by the present rules of the account calls,
// never by these pages.

#include <algorithm>

#include "service/src/Database.h"
#include "service/src/PageData.h"
#include "service/src/PageMedia.h"
#include "service/src/Pages.h"

namespace service {

bool prepareAdTables(Database& db) {
    return db.run(
               "CREATE TABLE IF NOT EXISTS ad_events (uid TEXT NOT NULL, kind TEXT NOT NULL,"
               " location TEXT NOT NULL, target TEXT NOT NULL, creative TEXT NOT NULL, at INTEGER NOT NULL)") &&
           db.run(
               "CREATE TABLE IF NOT EXISTS ad_walls (uid TEXT PRIMARY KEY, recommend_seen INTEGER NOT NULL)");
}

namespace pages {

namespace {
using page::html;

// The application id the house ads advertise: this game itself.
constexpr const char* kHouseApp = "quilmora";
// Charts the walls list.
constexpr int kWallCharts = 12;
constexpr int kUnreadCap = 99;

struct Creative {
    std::string id;
    std::string title;
    std::string text;
    // A chart cover's video id, "" for a feature.
    std::string videoId;
    long uploaded = 0;
};

// The game's own features, advertised when there are few charts (and after them on the walls).
std::vector<Creative> features(const PageRequest& p) {
    return {
        {"feature-edit", p.tr("diz作成に挑戦", "Make your own chart"),
         p.tr("好きな動画でdizを作って公開しよう", "Tap along to any video and publish it"), "", 0},
        {"feature-ranking", p.tr("ランキングに挑戦", "Climb the rankings"),
         p.tr("ハイスコアで上位を目指そう", "Beat the top scores of every chart"), "", 0},
        {"feature-calibration", p.tr("タイミング調整", "Tune your timing"),
         p.tr("判定のずれを合わせてもっと気持ちよく", "Match the judgement to your device"), "", 0},
    };
}

std::vector<Creative> creatives(PageRequest& p, int charts) {
    std::vector<Creative> out;
    for (const ChartCard& c : listCharts(p.db, p.viewer.uid, "", ChartOrder::NEWEST, 0, charts)) {
        out.push_back({"chart-" + c.id, c.title,
                       std::string(p.tr("新着diz / 作成者 ", "New chart by ")) + c.composer, c.videoId, c.uploaded});
    }
    for (Creative& f : features(p)) out.push_back(std::move(f));
    return out;
}

long recommendSeen(PageRequest& p) {
    auto rows = p.db.query("SELECT recommend_seen FROM ad_walls WHERE uid = ?", {p.viewer.uid});
    return rows.empty() ? 0 : static_cast<long>(rows[0].integer(0));
}

int unreadCount(PageRequest& p) {
    auto rows = p.db.query("SELECT COUNT(*) FROM charts WHERE uploaded > ?", {recommendSeen(p)});
    long n = rows.empty() ? 0 : static_cast<long>(rows[0].integer(0));
    return static_cast<int>(std::min<long>(n, kUnreadCap));
}

bool presentAvailable(PageRequest& p) {
    auto rows = p.db.query("SELECT ad_next FROM accounts WHERE uid = ?", {p.viewer.uid});
    return !rows.empty() && rows[0].integer(0) <= p.now;
}

// Creatives this player has tapped, by id.
std::vector<std::string> touched(PageRequest& p) {
    std::vector<std::string> ids;
    for (const SqlRow& r :
         p.db.query("SELECT DISTINCT creative FROM ad_events WHERE uid = ? AND kind = 'touch'", {p.viewer.uid}))
        ids.push_back(r.text(0));
    return ids;
}

// A placement as the game names them: capitals and underscores.
bool isPlacement(const std::string& text) {
    if (text.empty() || text.size() > 32) return false;
    return std::all_of(text.begin(), text.end(), [](char c) { return (c >= 'A' && c <= 'Z') || c == '_'; });
}

Json::object ownAdParams(const std::string& location, const Creative& c) {
    return {{"adLocation", Json(location)}, {"appli_id_to", Json(kHouseApp)}, {"creativeId", Json(c.id)}};
}

// One creative as a card: its picture (the chart's cover, or a drawn feature mark), its texts,
// the coin gift while the advertising present is available. Tapping reports the tap.
std::string card(const std::string& location, const Creative& c, bool gift, int reward, bool isNew,
                 const char* newLabel) {
    std::string cover = c.videoId.empty() ? "<span class=\"ad-mark\"></span>"
                                          : "<img src=\"" + html(thumbnailAddress(c.videoId)) + "\" alt=\"\">";
    return "<button class=\"ad-card\" data-native=\"" + page::commandAttr("touchOwnAd", ownAdParams(location, c)) +
           "\" data-own-ad=\"" + page::commandAttr("showOwnAd", ownAdParams(location, c)) + "\">" +
           "<span class=\"ad-cover\">" + cover + "</span><span class=\"ad-text\"><b>" + html(c.title) +
           "</b><small>" + html(c.text) + "</small></span>" +
           (isNew ? "<span class=\"ad-new\">" + html(newLabel) + "</span>" : "") +
           "<span class=\"coin-gift\" data-ad-incentive" + (gift ? "" : " hidden") + "><i class=\"coin\"></i>+" +
           std::to_string(reward) + "</span></button>";
}

std::string closeButton(const char* surface, const char* label) {
    return "<button class=\"ad-close\" data-native=\"" +
           page::commandAttr("closeAd", {{"surface", Json(surface)}}) + "\">" + html(label) + "</button>";
}

// The creative a banner or interstitial shows: one of the list, turning every 30 s.
const Creative& rotating(const std::vector<Creative>& list, long now) {
    return list[static_cast<size_t>((now / 30) % static_cast<long>(list.size()))];
}

void banner(PageRequest& p, const std::string& location) {
    std::vector<Creative> list = creatives(p, 6);
    const Creative& c = rotating(list, p.now);
    std::string body = "<div class=\"ad-banner\">" + card(location, c, false, 0, false, "") +
                       "<span class=\"ad-label\">AD</span></div>";
    p.send(page::document(p.lang, p.tr("広告", "Ad"), "ad-frame", body));
}

void interstitial(PageRequest& p, const std::string& location) {
    std::vector<Creative> list = creatives(p, 6);
    const Creative& c = rotating(list, p.now);
    std::string body = "<main class=\"ad-full\"><header class=\"ad-head\"><span class=\"ad-label\">AD</span>" +
                       closeButton("interstitial", p.tr("閉じる", "Close")) + "</header>" +
                       card(location, c, false, 0, false, "") + "</main>";
    p.send(page::document(p.lang, p.tr("おすすめ", "Featured"), "ad-frame ad-interstitial", body));
}

void wall(PageRequest& p, const std::string& location, bool recommend) {
    std::vector<Creative> list = creatives(p, kWallCharts);
    const long seen = recommendSeen(p);
    const bool gift = !recommend && presentAvailable(p);
    std::vector<std::string> done = touched(p);
    std::string cards;
    for (const Creative& c : list) {
        bool tried = std::find(done.begin(), done.end(), c.id) != done.end();
        bool isNew = recommend ? (c.uploaded > seen) : !tried;
        cards += card(location, c, gift, p.settings.presentReward, isNew,
                      recommend ? p.tr("NEW", "NEW") : p.tr("未チャレンジ", "Not tried"));
    }
    const char* title = recommend ? p.tr("おすすめ", "Recommended") : p.tr("チャレンジでコイン", "Coins for trying");
    std::string body = "<main class=\"ad-wall\"><header class=\"ad-head\"><h1>" + html(title) + "</h1>" +
                       closeButton(recommend ? "recommend" : "reward", p.tr("閉じる", "Close")) + "</header>";
    if (!recommend)
        body += "<p class=\"ad-note\">" +
                html(p.tr("気になるものをタップするとコインがもらえます(一定時間に1回)。",
                          "Tap one you like to earn coins (once in a while).")) +
                "</p>";
    body += "<div class=\"ad-list\">" + cards + "</div></main>";
    if (recommend) {
        // Opening the wall shows every entry: they are no longer unread.
        p.db.run("INSERT INTO ad_walls (uid, recommend_seen) VALUES (?, ?) ON CONFLICT (uid) DO UPDATE SET "
                 "recommend_seen = excluded.recommend_seen",
                 {p.viewer.uid, p.now});
    }
    p.send(page::document(p.lang, title, std::string("ad-frame ") + (recommend ? "ad-recommend" : "ad-reward"), body));
}
}  // namespace

void adPage(PageRequest& p) {
    if (!p.admit(p.param("uid"))) return;
    const std::string kind = p.group(1);
    const std::string location = p.group(2);
    if (!isPlacement(location)) return p.notFound("この広告枠はありません。", "There is no such ad placement.");
    if (kind == "banner") return banner(p, location);
    if (kind == "interstitial") return interstitial(p, location);
    return wall(p, location, kind == "recommend");
}

void adOffer(PageRequest& p) {
    if (!p.admit(p.param("uid"))) return;
    std::string location = p.param("location");
    if (!isPlacement(location)) location = "ADL_TOP";
    // The partner offers three at a time: the newest charts first.
    std::vector<Creative> list = creatives(p, 3);
    list.resize(std::min<size_t>(list.size(), 3));
    std::string cards;
    for (const Creative& c : list) cards += card(location, c, presentAvailable(p), p.settings.presentReward, false, "");
    std::string body = "<main class=\"ad-wall\"><header class=\"ad-head\"><h1>" +
                       html(p.tr("ポイントオファー", "Reward offers")) + "</h1>" +
                       closeButton("offer", p.tr("閉じる", "Close")) + "</header><div class=\"ad-list\">" + cards +
                       "</div></main>";
    p.send(page::document(p.lang, p.tr("ポイントオファー", "Reward offers"), "ad-frame ad-reward", body));
}

void adStatus(PageRequest& p) {
    if (!p.admit(p.param("uid"))) return;
    std::vector<Creative> list = creatives(p, kWallCharts);
    std::vector<std::string> done = touched(p);
    bool all = std::all_of(list.begin(), list.end(), [&](const Creative& c) {
        return std::find(done.begin(), done.end(), c.id) != done.end();
    });
    p.sendJson(Json(Json::object{{"reward_disp_status", Json(!list.empty())},
                                 {"reward_all_install_flg", Json(all)},
                                 {"recommend_disp_status", Json(!list.empty())},
                                 {"recommend_unread_count", Json(unreadCount(p))}})
                   .dump());
}

void adEvent(PageRequest& p) {
    if (!p.admit(p.group(1))) return;
    const std::string kind = p.param("kind");
    if (kind != "show" && kind != "touch" && kind != "analysis")
        return p.sendJson("{\"ok\": false, \"error\": \"bad_kind\"}", 400);
    // Kept short: a measurement is a few words, never a place to store anything large.
    auto field = [&](const char* name) { return page::clip(p.param(name), 256); };
    if (!p.db.run("INSERT INTO ad_events (uid, kind, location, target, creative, at) VALUES (?, ?, ?, ?, ?, ?)",
                  {p.viewer.uid, kind, field("location"), field("appli_id_to"), field("creative_id"), p.now}))
        return p.sendJson("{\"ok\": false, \"error\": \"store\"}", 500);
    p.sendJson("{\"ok\": true}");
}

}  // namespace pages
}  // namespace service
