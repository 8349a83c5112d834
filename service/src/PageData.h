#pragma once
// What the pages show, read from the service's database with bound parameters only. Other
// players appear by their public name; no query here returns another player's user id.
#include <optional>
#include <string>
#include <vector>

namespace service {

class Database;

// One published chart as a list card shows it, seen by one player.
struct ChartCard {
    std::string id;
    std::string title;
    std::string composer;
    std::string videoId;
    int level = 0;
    // Coins a play costs this player (0 for the player's own charts).
    int price = 0;
    // The player's best score, or -1 before a first play.
    long long best = -1;
    int plays = 0;
    long uploaded = 0;
    bool favourite = false;
};

enum class ChartOrder { NEWEST, POPULAR, LEVEL };

// Creates the tables of the pages (favourites, news) when missing.
bool preparePageTables(Database& db);

// Published charts whose title or composer name holds `word` (all when empty), in `order`.
std::vector<ChartCard> listCharts(Database& db, const std::string& uid, const std::string& word,
                                  ChartOrder order, int offset, int limit);
// The player's favourite charts, the latest marked first.
std::vector<ChartCard> listFavourites(Database& db, const std::string& uid);

struct ChartDetail {
    ChartCard card;
    std::string comment;
    int notes = 0;
    int durationSec = 0;
    long long topScore = -1;
    // The player's rating (0 to 100, -1 when not rated), the average of all ratings.
    int myRating = -1;
    double averageRating = 0;
    int ratings = 0;
    bool own = false;
};
std::optional<ChartDetail> chartDetail(Database& db, const std::string& uid, const std::string& chartId);

struct RankRow {
    int place = 0;
    std::string name;
    long long score = 0;
    int rank = 0;
    bool mine = false;
};
// `count` rows of the chart's ranking (each player's best), centred on the player's row when
// the player has one, else the top. `myPlace` is 0 when the player has no score.
std::vector<RankRow> rankingAround(Database& db, const std::string& uid, const std::string& chartId,
                                   int count, int& myPlace, int& players);

// Marks or unmarks a chart as a favourite; false when the chart does not exist.
bool setFavourite(Database& db, const std::string& uid, const std::string& chartId, bool on, long now);

// Notes of a chart text: taps, flicks, curves and tap variants one each, a trace once.
int countNotes(const std::string& chartText);

struct NewsItem {
    std::string id;
    long posted = 0;
    std::string title;
    std::string body;
    bool read = false;
};
// The newest notices first, in the page language (Japanese when `english` is false).
std::vector<NewsItem> listNews(Database& db, const std::string& uid, bool english, int limit);
// The id of the newest notice the player has not read ("" when none).
std::string newestUnreadNews(Database& db, const std::string& uid);

}  // namespace service
