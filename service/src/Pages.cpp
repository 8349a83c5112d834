/*
 * Binds page addresses to handler functions and gives each handler a PageRequest with the tools to
 * check the viewer and answer. WebPages::install registers the patterns; when one matches, the
 * function built in route takes the database lock, gathers the time and language, and calls the
 * handler. Handlers call admit where a page needs a known player, then answer through send,
 * sendJson or notFound. prepare creates the tables of the pages, so it belongs before the first
 * request.
 */
#include "service/src/Pages.h"


#include "protocol/PlayGamesPaths.h"
#include "protocol/ServicePaths.h"
#include "service/src/Database.h"
#include "service/src/PageData.h"

namespace service {

std::string pageBase() {
    return std::string("/") + protocol::kCallBase;
}

std::string PageRequest::param(const char* name) const {
    return req.has_param(name) ? req.get_param_value(name) : "";
}

std::string PageRequest::group(size_t i) const {
    return i < req.matches.size() ? req.matches[i] : "";
}

// On false the refusal page is already in the response, so a handler must return at once and write
// nothing more. The viewer is filled only on true.
bool PageRequest::admit(const std::string& token) {
    std::string setCookie;
    Admission a =
        admitViewer(db, settings.session, token, req.get_header_value("Cookie"), now, viewer, setCookie);
    if (a == Admission::ADMITTED) {
        if (!setCookie.empty()) res.set_header("Set-Cookie", setCookie);
        return true;
    }
    if (a == Admission::EXPIRED) {
        send(page::refusal(
                 lang, tr("ページの有効期限が切れました", "This page has expired"),
                 tr("ゲームの画面からもう一度開いてください。", "Please open it again from the game.")),
             403);
    } else {
        send(page::refusal(lang, tr("プレイヤーを確認できません", "Player not recognised"),
                           tr("このアドレスではページを開けません。ゲームの画面から開いてください。",
                              "This address does not open a page. Please open it from the game.")),
             403);
    }
    return false;
}

void PageRequest::send(const std::string& html, int status) {
    res.status = status;
    // Pages show one player's data: never kept by a cache in between.
    res.set_header("Cache-Control", "no-store");
    // Makes the browser keep to the declared content type instead of guessing one from the body.
    res.set_header("X-Content-Type-Options", "nosniff");
    res.set_content(html, "text/html; charset=utf-8");
}

void PageRequest::sendJson(const std::string& json, int status) {
    res.status = status;
    res.set_header("Cache-Control", "no-store");
    res.set_content(json, "application/json");
}

void PageRequest::notFound(const char* ja, const char* en) {
    send(page::refusal(lang, tr("見つかりません", "Not found"), tr(ja, en)), 404);
}

// The database and its mutex are held by reference and must outlive this object.
WebPages::WebPages(Database& db, std::mutex& dbMutex, PageSettings settings, std::function<long()> now)
    : mDb(db), mDbMutex(dbMutex), mSettings(std::move(settings)), mNow(std::move(now)) {}

bool WebPages::prepare(std::string& error) {
    std::lock_guard<std::mutex> lock(mDbMutex);
    if (!preparePageSessions(mDb) || !preparePageTables(mDb) || !prepareAdTables(mDb)) {
        error = "the tables of the pages cannot be created";
        return false;
    }
    return true;
}

void WebPages::route(http::Server& server, bool post, const std::string& pattern, Handler handler) {
    // The function keeps this, so the WebPages object must live as long as the server can call it.
    auto run = [this, handler](const http::Request& req, http::Response& res) {
        // The lock lasts until the handler returns, so its reads and writes form one unit towards
        // other users of the mutex. A handler must not lock it again: std::mutex is not recursive.
        std::lock_guard<std::mutex> lock(mDbMutex);
        PageRequest p{
            req,
            res,
            mDb,
            mSettings,
            mNow(),
            page::languageOf(req.get_header_value("User-Agent"), req.get_header_value("Accept-Language")),
            {}};
        handler(p);
    };
    server.routePattern(post ? "POST" : "GET", pattern, run);
}

void WebPages::install(http::Server& server) {
    const std::string v = pageBase();
    // A token is URL-safe base64; a chart or media id is a plain id.
    const std::string tok = "([A-Za-z0-9_-]{1,512})";
    const std::string id = "([A-Za-z0-9_-]{1,64})";
    route(server, false, v + "vazade/search_youtube_vazade/" + tok + "/?", pages::chartList);
    route(server, false, v + "vazade/favorite_list/" + tok + "/?", pages::favouriteList);
    route(server, false, v + "youtube/detail/" + tok + "/verbose/" + id + "/?", pages::chartDetail);
    route(server, true, v + "vazade/favorite/" + tok + "/" + id + "/?", pages::favouriteSet);
    // Groups are 1 token, 2 chart, 3 and 4 numbers of up to four digits, 5 a lower-case word that
    // may be empty.
    route(server, false,
          v + "ranking/ranking_around/" + tok + "/" + id + "/([0-9]{1,4})/([0-9]{1,4})/([a-z]{0,16})/?",
          pages::rankingAround);
    // The outer group does not capture, so the search word is group 2 and the handler gets "" when
    // the address ends at the token.
    route(server, false, v + "youtube/youtube_search/view/" + tok + "(?:/(.*))?", pages::videoSearch);
    route(server, false, "/rc/ext2/ad/inputVazadeComment.html", pages::commentForm);
    route(server, false, v + "other.html/links", pages::terms);
    route(server, false, v + "profile/edit/" + tok + "(/init)?/?", pages::profileEdit);
    route(server, true, v + "profile/edit/" + tok + "/save", pages::profileSave);
    route(server, false, v + "login_info/open_page/uid=" + tok + "(?:&type=(.*))?", pages::news);
    route(server, false, v + "other/top/" + tok + "/?", pages::otherTop);
    route(server, false, v + "other/help/" + tok + "/?", pages::help);
    route(server, false, v + "other/game_config/?", pages::gameConfig);
    route(server, false, v + "recommend_view/open", pages::recommend);
    route(server, false, "/recommend_view/open", pages::recommend);
    route(server, false, "/info/?", pages::sharedLink);
    route(server, false, std::string("/") + protocol::kPlayGamesAchievementsPage + id, pages::playGamesAchievements);
    route(server, false, std::string("/") + protocol::kPlayGamesLeaderboardPage + id, pages::playGamesLeaderboard);
    // No token stands in this path: the kind is group 1 and the placement group 2, and the handler
    // reads the token from the uid parameter.
    route(server, false, v + "ad/(banner|interstitial|reward|recommend)/([A-Za-z_]{1,32})/?", pages::adPage);
    route(server, false, v + "ad/offer/?", pages::adOffer);
    route(server, false, v + "ad/status/?", pages::adStatus);
    route(server, true, v + "ad/event/" + tok + "/?", pages::adEvent);
}

}  // namespace service
