/*
 * Turns the service's tables into the plain structs that the pages show, and stores favourites.
 * The chart lists and the detail page share one column list, kCardColumns, whose rows readCard
 * decodes by position; both must change together. Rankings come from chart_best and are cut to a
 * window around the player, while notices are matched against news_read to tell read from unread.
 * Nothing is cached here: each call queries the database it is given, and preparePageTables must
 * have run before favourites or notices are used.
 */
#include "service/src/PageData.h"

#include <sstream>

#include "service/src/Database.h"
#include "service/src/PageMedia.h"

namespace service {

namespace {
// The columns of a card, in ChartCard order; parameter ?1 is the viewer's uid.
const char* const kCardColumns =
    "c.vazade_id, c.youtube_title, a.name, c.video_id, c.vazade_level,"
    " CASE WHEN c.composer_uid = ?1 THEN 0 ELSE -c.coin_value END,"
    " COALESCE((SELECT MAX(score) FROM results WHERE yid = c.vazade_id AND uid = ?1), -1),"
    " (SELECT COUNT(*) FROM results WHERE yid = c.vazade_id), c.uploaded,"
    " EXISTS (SELECT 1 FROM page_favourites f WHERE f.uid = ?1 AND f.yid = c.vazade_id)";

// Indexes 0 to 9 follow kCardColumns. The price is the negated coin_value, so a stored -10 shows
// as 10, and the composer sees 0.
ChartCard readCard(Database& db, const SqlRow& r) {
    ChartCard card;
    card.id = r.text(0);
    card.title = r.text(1);
    card.composer = r.text(2);
    card.videoId = r.text(3);
    card.level = static_cast<int>(r.integer(4));
    card.price = static_cast<int>(r.integer(5));
    card.best = r.integer(6);
    card.plays = static_cast<int>(r.integer(7));
    card.uploaded = static_cast<long>(r.integer(8));
    card.favourite = r.integer(9) != 0;
    // A chart names its video; the library's title stands in until the chart carries its own.
    if (card.title.empty()) card.title = mediaTitle(db, card.videoId);
    // Last resort when neither the chart nor the library has a title, so that a card with a video
    // id is never blank.
    if (card.title.empty()) card.title = card.videoId;
    return card;
}

std::vector<ChartCard> readCards(Database& db, const std::vector<SqlRow>& rows) {
    std::vector<ChartCard> cards;
    for (const SqlRow& r : rows) cards.push_back(readCard(db, r));
    return cards;
}
}  // namespace

// The key (uid, yid) allows one mark per player and chart; setFavourite relies on it for its ON
// CONFLICT clause.
bool preparePageTables(Database& db) {
    return db.run(
               "CREATE TABLE IF NOT EXISTS page_favourites (uid TEXT NOT NULL, yid TEXT NOT NULL,"
               " added INTEGER NOT NULL, PRIMARY KEY (uid, yid))") &&
           db.run(
               "CREATE TABLE IF NOT EXISTS page_news (id TEXT PRIMARY KEY, posted INTEGER NOT NULL,"
               " title_ja TEXT NOT NULL, body_ja TEXT NOT NULL, title_en TEXT NOT NULL, body_en TEXT NOT "
               "NULL)");
}

// Builds the statement in pieces, but only from constants; the uid, search pattern, limit and
// offset are bound as ?1 to ?4, so the order of the value list matters. The join leaves out a
// chart whose composer has no account.
std::vector<ChartCard> listCharts(Database& db, const std::string& uid, const std::string& word,
                                  ChartOrder order, int offset, int limit) {
    std::string sql = std::string("SELECT ") + kCardColumns +
                      " FROM charts c JOIN accounts a ON a.uid = c.composer_uid"
                      " WHERE (c.youtube_title LIKE ?2 ESCAPE '\\' OR a.name LIKE ?2 ESCAPE '\\'";
    // Charts without their own title are found by the title of their video.
    bool media = db.hasTable("media");
    // Naming a table that does not exist would make the whole statement fail, so this condition is
    // added only when media is there.
    if (media)
        sql +=
            " OR (c.youtube_title = '' AND (SELECT title FROM media WHERE id = c.video_id) LIKE ?2 ESCAPE "
            "'\\')";
    sql += ")";
    // Each order ends with vazade_id, which is what keeps equal rows in a fixed sequence and stops
    // them from repeating or vanishing between pages of OFFSET.
    switch (order) {
        case ChartOrder::NEWEST:
            sql += " ORDER BY c.uploaded DESC, c.vazade_id";
            break;
        case ChartOrder::POPULAR:
            // 8 is the position of the play count in kCardColumns; inserting a column before it
            // would change the sort.
            sql += " ORDER BY 8 DESC, c.uploaded DESC, c.vazade_id";
            break;
        case ChartOrder::LEVEL:
            sql += " ORDER BY c.vazade_level, c.uploaded DESC, c.vazade_id";
            break;
    }
    sql += " LIMIT ?3 OFFSET ?4";
    return readCards(db, db.query(sql.c_str(), {uid, likePattern(word), limit, offset}));
}

// The outer table is called f0 because the favourite test inside kCardColumns already uses f. The
// inner joins drop marks whose chart or composer account is gone.
std::vector<ChartCard> listFavourites(Database& db, const std::string& uid) {
    std::string sql =
        std::string("SELECT ") + kCardColumns +
        " FROM page_favourites f0 JOIN charts c ON c.vazade_id = f0.yid"
        " JOIN accounts a ON a.uid = c.composer_uid WHERE f0.uid = ?1 ORDER BY f0.added DESC, c.vazade_id";
    return readCards(db, db.query(sql.c_str(), {uid}));
}

int countNotes(const std::string& chartText) {
    std::istringstream lines(chartText);
    std::string line;
    int notes = 0;
    while (std::getline(lines, line)) {
        std::istringstream row(line);
        long type = 0, time = 0, position = 0;
        long long param = 0;
        // A line that does not start with four whole numbers is skipped, blank lines included;
        // anything after the fourth is ignored.
        if (!(row >> type >> time >> position >> param)) continue;
        switch (type) {
            case 1:
            case 2:
            case 15:
            case 16:
            case 17:
            case 18:
            case 19:
            case 20:
                ++notes;
                break;
            case 4:
                // A trace is spread over several rows of type 4, and only the one with a nonzero
                // param counts: params 0, 0, 1 add one note.
                if (param != 0) ++notes;
                break;  // the last point of a trace
            default:
                break;
        }
    }
    return notes;
}

// Appends its own columns after the ten of the card, so readCard can decode the same row and the
// extra fields start at index 10.
std::optional<ChartDetail> chartDetail(Database& db, const std::string& uid, const std::string& chartId) {
    std::string sql = std::string("SELECT ") + kCardColumns +
                      ", c.composer_comment, c.vazade_data, c.vazade_duration,"
                      " COALESCE((SELECT MAX(score) FROM results WHERE yid = c.vazade_id), -1),"
                      " COALESCE((SELECT point FROM evaluations WHERE yid = c.vazade_id AND uid = ?1), -1),"
                      " COALESCE((SELECT AVG(point) FROM evaluations WHERE yid = c.vazade_id), 0) * 1000,"
                      " (SELECT COUNT(*) FROM evaluations WHERE yid = c.vazade_id), c.composer_uid = ?1"
                      " FROM charts c JOIN accounts a ON a.uid = c.composer_uid WHERE c.vazade_id = ?2";
    auto rows = db.query(sql.c_str(), {uid, chartId});
    if (rows.empty()) return std::nullopt;
    const SqlRow& r = rows[0];
    ChartDetail d;
    d.card = readCard(db, r);
    d.comment = r.text(10);
    d.notes = countNotes(r.text(11));
    d.durationSec = static_cast<int>(r.integer(12));
    d.topScore = r.integer(13);
    d.myRating = static_cast<int>(r.integer(14));
    // The query multiplies the average by 1000 because it is read as an integer: 87.5 travels as
    // 87500 and keeps its fraction.
    d.averageRating = static_cast<double>(r.integer(15)) / 1000.0;
    d.ratings = static_cast<int>(r.integer(16));
    d.own = r.integer(17) != 0;
    return d;
}

// Places are worked out over the full ranking before it is cut, so the returned rows keep their
// true place and `players` counts everyone, not just the rows returned.
std::vector<RankRow> rankingAround(Database& db, const std::string& uid, const std::string& chartId,
                                   int count, int& myPlace, int& players) {
    // Each player's best score, best first; ties share the earlier place.
    auto rows = db.query(
        "SELECT CASE WHEN b.uid = ? THEN 1 ELSE 0 END, a.name, b.best, b.best_rank FROM chart_best b"
        " JOIN accounts a ON a.uid = b.uid WHERE b.yid = ? ORDER BY b.best DESC, a.created, a.name",
        {uid, chartId});
    std::vector<RankRow> all;
    for (size_t i = 0; i < rows.size(); ++i) {
        RankRow row;
        row.mine = rows[i].integer(0) != 0;
        row.name = rows[i].text(1);
        row.score = rows[i].integer(2);
        row.rank = static_cast<int>(rows[i].integer(3));
        // Scores 900, 900, 800 get places 1, 1, 3. all.back() is the previous row, since every row
        // is pushed.
        row.place = (i > 0 && all.back().score == row.score) ? all.back().place : static_cast<int>(i) + 1;
        all.push_back(row);
    }
    players = static_cast<int>(all.size());
    myPlace = 0;
    size_t mine = 0;
    for (size_t i = 0; i < all.size(); ++i) {
        if (all[i].mine) {
            myPlace = all[i].place;
            // The row index is kept apart from the place, because with ties the two differ and the
            // window needs the index.
            mine = i;
        }
    }
    if (count < 1) count = 1;
    size_t n = static_cast<size_t>(count);
    size_t first = 0;
    // Without a score of the player, or when everything fits, the window starts at the top.
    if (myPlace > 0 && all.size() > n) {
        // With 20 rows and n = 5, row index 10 gives rows 8 to 12. Index 1 is too near the top and
        // starts at 0; index 19 would start at 17, and the next line pulls it back to 15 so that
        // five rows remain.
        first = mine >= n / 2 ? mine - n / 2 : 0;
        if (first + n > all.size()) first = all.size() - n;
    }
    size_t last = std::min(all.size(), first + n);
    return std::vector<RankRow>(all.begin() + static_cast<long>(first),
                                all.begin() + static_cast<long>(last));
}

bool setFavourite(Database& db, const std::string& uid, const std::string& chartId, bool on, long now) {
    if (db.query("SELECT 1 FROM charts WHERE vazade_id = ?", {chartId}).empty()) return false;
    if (on) {
        // Marking a chart again keeps the first `added` time, so it does not move up in
        // listFavourites.
        return db.run("INSERT INTO page_favourites (uid, yid, added) VALUES (?, ?, ?) ON CONFLICT DO NOTHING",
                      {uid, chartId, now});
    }
    return db.run("DELETE FROM page_favourites WHERE uid = ? AND yid = ?", {uid, chartId});
}

// Both statements return the same five columns and bind uid, then limit, so one decoding loop
// serves either language.
std::vector<NewsItem> listNews(Database& db, const std::string& uid, bool english, int limit) {
    auto rows = db.query(
        english ? "SELECT id, posted, title_en, body_en, EXISTS (SELECT 1 FROM news_read r"
                  " WHERE r.uid = ? AND r.news_id = n.id) FROM page_news n ORDER BY posted DESC LIMIT ?"
                : "SELECT id, posted, title_ja, body_ja, EXISTS (SELECT 1 FROM news_read r"
                  " WHERE r.uid = ? AND r.news_id = n.id) FROM page_news n ORDER BY posted DESC LIMIT ?",
        {uid, limit});
    std::vector<NewsItem> items;
    for (const SqlRow& r : rows) {
        items.push_back(
            {r.text(0), static_cast<long>(r.integer(1)), r.text(2), r.text(3), r.integer(4) != 0});
    }
    return items;
}

std::string newestUnreadNews(Database& db, const std::string& uid) {
    auto rows = db.query(
        "SELECT id FROM page_news n WHERE NOT EXISTS (SELECT 1 FROM news_read r WHERE r.uid = ? AND "
        "r.news_id = n.id)"
        " ORDER BY posted DESC LIMIT 1",
        {uid});
    return rows.empty() ? "" : rows[0].text(0);
}

}  // namespace service
