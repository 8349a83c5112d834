#pragma once
// The web pages of the service: every menu page the game shows in its web view (chart lists and
// details, rankings, the video search, the comment form, terms, profile, news, the settings
// pages, the recommendation badge) and the public page of a shared link. Pages are rendered on
// the server from the database, with one small script that sends the game's "native:" commands
// and answers the JavaScript calls the game makes.
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "service/src/HttpServer.h"
#include "service/src/PageKit.h"
#include "service/src/PageSession.h"

namespace service {

class Database;

struct PageSettings {
    PageSessionRules session;
    // Coins of the advertising present, shown on the recommendation badge.
    int presentReward = 10;
};

// One page request being answered.
struct PageRequest {
    const http::Request& req;
    http::Response& res;
    Database& db;
    const PageSettings& settings;
    long now;
    page::Lang lang;
    Viewer viewer;

    std::string param(const char* name) const;
    // The match group `i` of the route's pattern ("" when it did not take part).
    std::string group(size_t i) const;
    const char* tr(const char* ja, const char* en) const { return page::tr(lang, ja, en); }
    // Checks the token of the address; on refusal the refusal page is the answer.
    bool admit(const std::string& token);
    void send(const std::string& html, int status = 200);
    void sendJson(const std::string& json, int status = 200);
    // A page saying what is missing (a chart, a page), with status 404.
    void notFound(const char* ja, const char* en);
};

class WebPages {
  public:
    WebPages(Database& db, std::mutex& dbMutex, PageSettings settings, std::function<long()> now);
    // Creates the tables of the pages.
    bool prepare(std::string& error);
    void install(http::Server& server);

  private:
    using Handler = void (*)(PageRequest&);
    void route(http::Server& server, bool post, const std::string& pattern, Handler handler);

    Database& mDb;
    std::mutex& mDbMutex;
    PageSettings mSettings;
    std::function<long()> mNow;
};

// The address base of the pages under the service root, "/rc/13/".
std::string pageBase();

// Handlers, one per page (Pages*.cpp).
namespace pages {
void chartList(PageRequest& p);
void favouriteList(PageRequest& p);
void chartDetail(PageRequest& p);
void favouriteSet(PageRequest& p);
void rankingAround(PageRequest& p);
void videoSearch(PageRequest& p);
void commentForm(PageRequest& p);
void terms(PageRequest& p);
void profileEdit(PageRequest& p);
void profileSave(PageRequest& p);
void news(PageRequest& p);
void otherTop(PageRequest& p);
void help(PageRequest& p);
void gameConfig(PageRequest& p);
void recommend(PageRequest& p);
void sharedLink(PageRequest& p);
// The Play Games stand-in's pages (PagesPlayGames.cpp).
void playGamesAchievements(PageRequest& p);
void playGamesLeaderboard(PageRequest& p);
// The house ads (PagesAds.cpp): a surface's page, the partner's reward offer page, the walls'
// state as JSON and the measurement of impressions and taps.
void adPage(PageRequest& p);
void adOffer(PageRequest& p);
void adStatus(PageRequest& p);
void adEvent(PageRequest& p);
}  // namespace pages

// Creates the tables of the house ads (their measurements, the recommendation wall's last visit).
bool prepareAdTables(Database& db);

}  // namespace service
