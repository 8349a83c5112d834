/*
 * Looks up titles in the media table and builds the search patterns and thumbnail paths used with
 * them. A database without that table yields empty results.
 */
#include "service/src/PageMedia.h"

#include "service/src/Database.h"
#include "service/src/PageKit.h"

namespace service {

namespace {
bool hasMediaTable(Database& db) {
    return db.hasTable("media");
}
}  // namespace

// The backslashes work only in a LIKE with ESCAPE '\', as in searchMedia and listCharts. "50%"
// becomes "%50\%%"; an empty word gives "%%", which matches every title.
std::string likePattern(const std::string& word) {
    std::string out = "%";
    for (char c : word) {
        if (c == '%' || c == '_' || c == '\\') out += '\\';
        out += c;
    }
    return out + "%";
}

std::vector<MediaItem> searchMedia(Database& db, const std::string& word, int limit) {
    std::vector<MediaItem> items;
    if (!hasMediaTable(db)) return items;
    auto rows = db.query(
        "SELECT id, title, duration FROM media WHERE title LIKE ? ESCAPE '\\' ORDER BY title LIMIT ?",
        {likePattern(word), limit});
    for (const SqlRow& r : rows) items.push_back({r.text(0), r.text(1), static_cast<long>(r.integer(2))});
    return items;
}

std::string mediaTitle(Database& db, const std::string& id) {
    if (!hasMediaTable(db)) return "";
    auto rows = db.query("SELECT title FROM media WHERE id = ?", {id});
    // An unknown id gives "", which readCard takes as a sign to fall back to the video id.
    return rows.empty() ? "" : rows[0].text(0);
}

std::string thumbnailAddress(const std::string& mediaId) {
    return "/vi/" + page::url(mediaId) + "/default.jpg";
}

}  // namespace service
