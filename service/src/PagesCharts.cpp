// The chart pages: the list of published charts, the favourites, a chart's detail page, the
// ranking around the player, the video search of the edit tab and the public page of a shared
// link.

#include <cmath>

#include "service/src/Database.h"
#include "service/src/PageData.h"
#include "service/src/PageMedia.h"
#include "service/src/Pages.h"

namespace service {
namespace pages {

namespace {
using page::html;
using page::url;

// Indexed by the rank number, 0 to 7. rankLetter guards the range, so a new letter needs its upper
// bound raised too.
const char* const kRankLetters[] = {"-", "E", "D", "C", "B", "A", "S", "L"};

const char* rankLetter(int rank) {
    return rank >= 0 && rank <= 7 ? kRankLetters[rank] : "-";
}

// A cover colour of its own for every media id, for items whose picture is missing.
int coverHue(const std::string& id) {
    // FNV-1a style hash: unsigned arithmetic wraps on overflow, so a long id does no harm, and the
    // same id gets the same hue, 0 to 359, on each load.
    unsigned h = 2166136261u;
    for (unsigned char c : id) h = (h ^ c) * 16777619u;
    return static_cast<int>(h % 360);
}

// Builds the picture box shared by the lists, the details and the ranking. The coloured box and
// its note are written first and the image is added only when there is a media id, so an item
// without one still has a cover. badge is inserted as ready HTML and must come escaped; videoId is
// escaped here.
std::string thumb(const std::string& videoId, const std::string& badge, const char* extraClass = "") {
    std::string out = "<div class=\"thumb " + std::string(extraClass) +
                      "\" style=\"--hue:" + std::to_string(coverHue(videoId)) +
                      "\"><span class=\"cover-note\"></span>";
    if (!videoId.empty())
        out += "<img src=\"" + html(thumbnailAddress(videoId)) + "\" alt=\"\" loading=\"lazy\">";
    if (!badge.empty()) out += badge;
    return out + "</div>";
}

std::string levelBadge(int level) {
    return "<span class=\"lv\">Lv<b>" + std::to_string(level) + "</b></span>";
}

// Returns markup, not plain text, so callers must not escape it again. Zero and negative prices
// both read as free.
std::string priceText(const PageRequest& p, int price) {
    if (price <= 0) return std::string("<span class=\"price free\">") + p.tr("無料", "Free") + "</span>";
    return "<span class=\"price\"><i class=\"coin\"></i>" + std::to_string(price) + "</span>";
}

// Must keep the shape of the youtube/detail route in WebPages::install. The token travels in the
// path so that the next page can admit the same viewer.
std::string detailAddress(const std::string& token, const std::string& chartId) {
    return pageBase() + "youtube/detail/" + url(token) + "/verbose/" + url(chartId) + "/";
}

// A negative best means no score yet, while 0 is a real score and is shown as one. Title, composer
// and address pass through html() because they land in markup; the badge, price and score pieces
// are already markup or plain numbers.
std::string card(const PageRequest& p, const ChartCard& c) {
    std::string best =
        c.best >= 0 ? "<span class=\"best\">BEST <b>" + page::grouped(c.best) + "</b></span>"
                    : std::string("<span class=\"best none\">") + p.tr("未プレイ", "Not played") + "</span>";
    return "<a class=\"card\" data-chart=\"" + html(c.id) + "\" href=\"" +
           html(detailAddress(p.viewer.token, c.id)) + "\">" + thumb(c.videoId, levelBadge(c.level)) +
           "<div class=\"info\"><div class=\"title\">" + html(c.title) + "</div><div class=\"by\">" +
           html(c.composer) + "</div><div class=\"meta\">" + priceText(p, c.price) + best +
           "<span class=\"plays\"><i class=\"tri\"></i>" + std::to_string(c.plays) + "</span>" +
           (c.favourite ? "<span class=\"fav-mark\" title=\"favourite\"></span>" : "") + "</div></div></a>";
}

// The empty texts are written unescaped, so they have to be fixed texts of the code and not input.
std::string cardList(const PageRequest& p, const std::vector<ChartCard>& cards, const char* emptyJa,
                     const char* emptyEn) {
    if (cards.empty()) return std::string("<p class=\"empty\">") + p.tr(emptyJa, emptyEn) + "</p>";
    std::string out = "<div class=\"cards\">";
    for (const ChartCard& c : cards) out += card(p, c);
    return out + "</div>";
}

// Unknown names fall back to NEWEST, the same default that chartList writes into its links as
// "new".
ChartOrder orderOf(const std::string& sort) {
    if (sort == "popular") return ChartOrder::POPULAR;
    if (sort == "level") return ChartOrder::LEVEL;
    return ChartOrder::NEWEST;
}

// A page number from the address; 1 for anything that is not a small positive number.
int pageNumber(const std::string& text) {
    // At most four digits keeps n at 9999 or below, so neither the sum here nor the row offset
    // chartList makes from it can overflow an int.
    if (text.empty() || text.size() > 4) return 1;
    int n = 0;
    for (char c : text) {
        // One foreign character makes the whole text count as 1: "12a" is 1, not 12.
        if (c < '0' || c > '9') return 1;
        n = n * 10 + (c - '0');
    }
    // "0" and "000" end here as 1, which keeps the offset in chartList from going negative.
    return n < 1 ? 1 : n;
}

// Works in half stars: 73 gives lround(7.3) = 7 halves, so fill runs 7, 5, 3, 1, -1, which is
// three full stars, one half and one empty. lround takes ties away from zero, so 75 gives 8 halves
// and four full stars. data-rating keeps the rating itself as a whole number.
std::string stars(double rating) {
    // Ratings run from 0 to 100; five stars, filled to the nearest half.
    int halves = static_cast<int>(std::lround(rating / 10.0));
    std::string out = "<span class=\"stars\" data-rating=\"" +
                      std::to_string(static_cast<int>(std::lround(rating))) + "\">";
    for (int i = 0; i < 5; ++i) {
        int fill = halves - 2 * i;
        out += fill >= 2 ? "<i class=\"full\"></i>" : fill == 1 ? "<i class=\"half\"></i>" : "<i></i>";
    }
    return out + "</span>";
}

constexpr int kPageSize = 30;
}  // namespace

// The state of the list lives in the address alone, as sort, q and page, so a link drops whatever
// it does not repeat.
void chartList(PageRequest& p) {
    if (!p.admit(p.group(1))) return;
    std::string word = p.param("q");
    word = page::clip(word, 100);
    std::string sort = p.param("sort");
    // sort is written into links without URL encoding, so it is first narrowed to the three known
    // words.
    if (sort != "popular" && sort != "level") sort = "new";
    int number = pageNumber(p.param("page"));
    // Page 3 reads from offset 60. One row more than a page is asked for, which tells whether a
    // next page exists without a counting query.
    std::vector<ChartCard> cards =
        listCharts(p.db, p.viewer.uid, word, orderOf(sort), (number - 1) * kPageSize, kPageSize + 1);
    bool more = cards.size() > static_cast<size_t>(kPageSize);
    // The 31st row only proves that more follow; kept, it would appear here and again at the top
    // of the next page. Exactly 30 rows mean there is no next page.
    if (more) cards.pop_back();

    std::string self = pageBase() + "vazade/search_youtube_vazade/" + url(p.viewer.token);
    // Builds the links for orders and pages from the current word, so moving around keeps the
    // search. Defaults are left out: page 1 without a word ends at ?sort=new.
    auto address = [&](const std::string& s, int n) {
        std::string a = self + "?sort=" + s;
        if (!word.empty()) a += "&q=" + url(word);
        if (n > 1) a += "&page=" + std::to_string(n);
        return a;
    };
    // A GET form replaces the query of its action address, so the order has to travel as a hidden
    // field. The page number is not sent, and a new search starts at page 1.
    std::string body = "<header class=\"toolbar\"><form class=\"search\" method=\"get\" action=\"" +
                       html(self) + "\"><input type=\"hidden\" name=\"sort\" value=\"" + html(sort) +
                       "\"><input type=\"search\" name=\"q\" maxlength=\"100\" value=\"" + html(word) +
                       "\" placeholder=\"" + p.tr("曲名・作成者でさがす", "Search title or creator") +
                       "\"><button type=\"submit\" class=\"search-go\" aria-label=\"search\"></button></form>"
                       "<nav class=\"chips\">";
    const std::pair<const char*, std::pair<const char*, const char*>> sorts[] = {
        {"new", {"新着", "New"}}, {"popular", {"人気", "Popular"}}, {"level", {"レベル", "Level"}}};
    // Switching the order goes to page 1, since a page number means different charts under another
    // order.
    for (const auto& s : sorts) {
        body += "<a class=\"chip" + std::string(sort == s.first ? " on" : "") + "\" data-sort=\"" + s.first +
                "\" href=\"" + html(address(s.first, 1)) + "\">" + p.tr(s.second.first, s.second.second) +
                "</a>";
    }
    body += "</nav></header><main>";
    if (!word.empty()) {
        body += "<p class=\"result-line\">" + std::string(p.tr("「", "\"")) + html(word) +
                p.tr("」の検索結果", "\": search results") + "</p>";
    }
    body += cardList(p, cards, "該当する譜面はありません。", "No charts found.");
    // Also shown past the last page, where the list is empty, so the viewer can still go back.
    if (number > 1 || more) {
        body += "<nav class=\"pager\">";
        if (number > 1)
            body += "<a class=\"btn ghost\" href=\"" + html(address(sort, number - 1)) + "\">" +
                    p.tr("前へ", "Previous") + "</a>";
        if (more)
            body += "<a class=\"btn ghost\" data-next href=\"" + html(address(sort, number + 1)) + "\">" +
                    p.tr("次へ", "Next") + "</a>";
        body += "</nav>";
    }
    body += "</main>";
    p.send(page::document(p.lang, p.tr("譜面をさがす", "Find charts"), "chart-list", body));
}

// Shares the cards and the empty text handling with chartList but has no pager: it shows whatever
// listFavourites returns.
void favouriteList(PageRequest& p) {
    if (!p.admit(p.group(1))) return;
    std::string body = "<main><h2 class=\"section\">" + std::string(p.tr("お気に入り", "Favourites")) +
                       "</h2>" +
                       cardList(p, listFavourites(p.db, p.viewer.uid),
                                "お気に入りの譜面はまだありません。譜面のページで ♥ を押すとここに並びます。",
                                "No favourites yet. Tap the heart on a chart's page to keep it here.") +
                       "</main>";
    p.send(page::document(p.lang, p.tr("お気に入り", "Favourites"), "favourite-list", body));
}

void chartDetail(PageRequest& p) {
    if (!p.admit(p.group(1))) return;
    std::string chartId = p.group(2);
    // The service:: prefix picks the data lookup, not the page handler of the same name. An empty
    // result must be answered before d is bound to its content below.
    std::optional<ChartDetail> found = service::chartDetail(p.db, p.viewer.uid, chartId);
    if (!found)
        return p.notFound("この譜面は公開されていないか、削除されました。",
                          "This chart is not published or was removed.");
    const ChartDetail& d = *found;
    const ChartCard& c = d.card;
    std::string self = detailAddress(p.viewer.token, c.id);
    int players = 0, myPlace = 0;
    // Two calls: one asks without a user id for the three rows shown below, the other asks as the
    // viewer to learn their own place. Both write myPlace and players, so the viewer's call must
    // come last. The plain name works because the Database argument lets the compiler find
    // service::rankingAround beside the handler of the same name.
    std::vector<RankRow> top = rankingAround(p.db, "", c.id, 3, myPlace, players);
    rankingAround(p.db, p.viewer.uid, c.id, 1, myPlace, players);

    std::string body = "<main class=\"detail\">" + thumb(c.videoId, levelBadge(c.level), "hero") +
                       "<section class=\"headline\"><h1>" + html(c.title) + "</h1><p class=\"by\">" +
                       p.tr("作成者", "By") + " <b>" + html(c.composer) + "</b></p></section>";
    body += "<section class=\"stats\"><div><span>" + std::string(p.tr("レベル", "Level")) + "</span><b>" +
            std::to_string(c.level) + "</b></div><div><span>" + p.tr("ノーツ", "Notes") + "</span><b>" +
            std::to_string(d.notes) + "</b></div><div><span>" + p.tr("長さ", "Length") + "</span><b>" +
            page::minutesSeconds(d.durationSec) + "</b></div><div><span>" + p.tr("コイン", "Coins") +
            "</span><b>" + priceText(p, c.price) + "</b></div></section>";
    // Missing values show in two ways: a negative best or top score prints a dash, and a place of
    // 0 leaves the place out. Place 5 reads 5位 in Japanese and #5 in English; the mark changes
    // sides, so one translated suffix would not do.
    body += "<section class=\"scores\"><div><span>" + std::string(p.tr("自己ベスト", "Your best")) +
            "</span><b class=\"my-best\">" + (c.best >= 0 ? page::grouped(c.best) : "—") + "</b>" +
            (myPlace > 0 ? "<em>" +
                               (p.lang == page::Lang::JA ? std::to_string(myPlace) + "位"
                                                         : "#" + std::to_string(myPlace)) +
                               "</em>"
                         : "") +
            "</div><div><span>" + p.tr("トップ", "Top score") + "</span><b class=\"top-score\">" +
            (d.topScore >= 0 ? page::grouped(d.topScore) : "—") + "</b><em>" + std::to_string(players) +
            p.tr("人がプレイ", " players") + "</em></div></section>";
    // A negative myRating means the viewer has not rated; 0 is a rating and draws five empty
    // stars. The average is drawn in either case, with the number of ratings beside it.
    body += "<section class=\"rating\"><div>" + stars(d.averageRating) + "<span class=\"count\">(" +
            std::to_string(d.ratings) + ")</span></div><div class=\"mine\">" +
            p.tr("あなたの評価", "Your rating") + ": " +
            (d.myRating >= 0
                 ? stars(d.myRating)
                 : std::string("<span class=\"unrated\">") + p.tr("未評価", "not rated") + "</span>") +
            "</div></section>";
    if (!d.comment.empty()) {
        body += "<section class=\"comment\"><h2>" +
                std::string(p.tr("作成者のコメント", "Creator's comment")) + "</h2><p>" + html(d.comment) +
                "</p></section>";
    }
    body += "<section class=\"top-rank\"><h2>" + std::string(p.tr("ランキング", "Ranking")) + "</h2>";
    if (top.empty()) {
        body += "<p class=\"empty small\">" +
                std::string(p.tr("まだ誰もプレイしていません。一番乗りをめざそう！",
                                 "Nobody has played it yet. Be the first!")) +
                "</p>";
    } else {
        body += "<ol class=\"rank-rows\">";
        for (const RankRow& r : top) {
            // The place is also part of a class name, p1 for place 1, so that style rules can
            // single out a place.
            body += "<li><span class=\"place p" + std::to_string(r.place) + "\">" + std::to_string(r.place) +
                    "</span><span class=\"name\">" + html(r.name) + "</span><span class=\"rank\">" +
                    rankLetter(r.rank) + "</span><span class=\"score\">" + page::grouped(r.score) +
                    "</span></li>";
        }
        body += "</ol>";
    }
    // Asks for 10 rows. The last word only has to differ from "result", which would add a close
    // button to the ranking page.
    body += "<a class=\"more\" href=\"" +
            html(pageBase() + "ranking/ranking_around/" + url(p.viewer.token) + "/" + url(c.id) +
                 "/1/10/detail/") +
            "\">" + p.tr("ランキングをすべて見る", "Full ranking") + "</a></section>";
    // Play and preview hand the game the chart id, the media id and this page's own address as
    // return_url, token included, so the same viewer can come back here. The favourite button
    // instead holds the address that favouriteSet answers by POST, and its "on" class and
    // aria-pressed both start from the stored state and have to agree. The price on the play
    // button appears only above 0, matching priceText.
    body += "<div class=\"actions dock\"><button class=\"btn primary play\" data-native=\"" +
            page::commandAttr("openGame",
                              {{"yid", Json(c.id)}, {"vid", Json(c.videoId)}, {"return_url", Json(self)}}) +
            "\">" + p.tr("プレイ", "Play") +
            (c.price > 0 ? "<small><i class=\"coin\"></i>" + std::to_string(c.price) + "</small>" : "") +
            "</button><div class=\"row\"><button class=\"btn preview\" data-native=\"" +
            page::commandAttr("openPreview",
                              {{"yid", Json(c.id)}, {"vid", Json(c.videoId)}, {"return_url", Json(self)}}) +
            "\">" + p.tr("譜面を見る", "Preview") + "</button><button class=\"btn fav" +
            (c.favourite ? " on" : "") + "\" data-favourite=\"" +
            html(pageBase() + "vazade/favorite/" + url(p.viewer.token) + "/" + url(c.id) + "/") +
            "\" aria-pressed=\"" + (c.favourite ? "true" : "false") +
            "\"><i class=\"heart\"></i><span class=\"fav-on\">" + p.tr("お気に入り", "Favourite") +
            "</span></button><button class=\"btn share\" data-native=\"" +
            page::commandAttr(
                "vazadeShare",
                {{"yid", Json(c.id)}, {"title", Json(c.title)}, {"composer_name", Json(c.composer)}}) +
            "\">" + p.tr("シェア", "Share") + "<span class=\"incentive\" data-sns-incentive hidden>" +
            p.tr("コインGET", "+coins") + "</span></button></div></div></main>";
    p.send(page::document(p.lang, c.title, "chart-detail", body));
}

void favouriteSet(PageRequest& p) {
    if (!p.admit(p.group(1))) return;
    // Only "1" asks for the mark; a missing or different value asks to take it off.
    bool on = p.param("on") == "1";
    // Success and failure here are both JSON, whereas a refusal by admit sends an HTML page with
    // status 403, so a caller has to look at the status before parsing.
    if (!setFavourite(p.db, p.viewer.uid, p.group(2), on, p.now)) {
        return p.sendJson("{\"ok\": false}", 404);
    }
    p.sendJson(Json(Json::object{{"ok", Json(true)}, {"favourite", Json(on)}}).dump());
}

void rankingAround(PageRequest& p) {
    if (!p.admit(p.group(1))) return;
    std::string chartId = p.group(2);
    // Loaded first for the title and cover, and so that a chart that cannot be found gives a 404
    // instead of an empty ranking.
    std::optional<ChartDetail> found = service::chartDetail(p.db, p.viewer.uid, chartId);
    if (!found)
        return p.notFound("この譜面は公開されていないか、削除されました。",
                          "This chart is not published or was removed.");
    // The route allows up to four digits: 0 becomes 1 through pageNumber, and 200 becomes 50 on
    // the next line. The cap bounds the rows one request can read and print.
    int count = pageNumber(p.group(4));
    if (count > 50) count = 50;
    int myPlace = 0, players = 0;
    // Also fills myPlace and players, which the heading below needs before the rows are written.
    std::vector<RankRow> rows = service::rankingAround(p.db, p.viewer.uid, chartId, count, myPlace, players);
    std::string body = "<main class=\"ranking\"><section class=\"rank-head\">" +
                       thumb(found->card.videoId, "", "mini") + "<div><h1>" + html(found->card.title) +
                       "</h1><p>";
    // Place 0 stands for a viewer without a score. Japanese puts a counter after the total, as in
    // 5 / 120人, while English has an empty suffix and prints 5 / 120.
    if (myPlace > 0) {
        body += std::string(p.tr("あなたの順位", "Your place")) + " <b class=\"my-place\">" +
                std::to_string(myPlace) + "</b> / " + std::to_string(players) + p.tr("人", "");
    } else {
        body += std::string(p.tr("まだスコアがありません", "No score yet")) + " · " +
                std::to_string(players) + p.tr("人がプレイ", " players");
    }
    body += "</p></div></section>";
    if (rows.empty()) {
        body += "<p class=\"empty\">" +
                std::string(p.tr("まだ誰もプレイしていません。", "Nobody has played it yet.")) + "</p>";
    } else {
        body += "<ol class=\"rank-rows big\">";
        for (const RankRow& r : rows) {
            // The viewer's own row gets a class of its own, so it can stand out among the
            // neighbours.
            body += std::string("<li") + (r.mine ? " class=\"mine\"" : "") + "><span class=\"place p" +
                    std::to_string(r.place) + "\">" + std::to_string(r.place) +
                    "</span><span class=\"name\">" + html(r.name) + "</span><span class=\"rank\">" +
                    rankLetter(r.rank) + "</span><span class=\"score\">" + page::grouped(r.score) +
                    "</span></li>";
        }
        body += "</ol>";
    }
    // Opened from a result, the page is a dialog over the result screen.
    if (p.group(5) == "result") {
        body += "<div class=\"actions\"><button class=\"btn ghost close\" data-native=\"" +
                page::commandAttr("close") + "\">" + p.tr("閉じる", "Close") + "</button></div>";
    }
    body += "</main>";
    p.send(page::document(p.lang, p.tr("ランキング", "Ranking"), "ranking", body));
}

void videoSearch(PageRequest& p) {
    if (!p.admit(p.group(1))) return;
    // The word comes from the path, not from a q parameter, and is "" when the address stops after
    // the token. An empty word matches the whole library, so the page opens with songs to pick
    // from.
    std::string word = p.group(2);
    word = page::clip(word, 100);
    // There is no pager, so a result longer than 100 items can only be narrowed by a more exact
    // word.
    std::vector<MediaItem> items = searchMedia(p.db, word, 100);
    std::string self = pageBase() + "youtube/youtube_search/view/" + url(p.viewer.token);
    // The form has no action; its base address stands in data-video-search, because this route
    // takes the word in the path, where a plain GET form cannot put it.
    std::string body =
        "<header class=\"toolbar\"><form class=\"search\" data-video-search=\"" + html(self) +
        "\"><input type=\"search\" name=\"q\" maxlength=\"100\" value=\"" + html(word) + "\" placeholder=\"" +
        p.tr("曲・動画をさがす", "Search songs and videos") +
        "\"><button type=\"submit\" class=\"search-go\" aria-label=\"search\"></button></form></header>"
        "<main><p class=\"lead\">" +
        p.tr("譜面を作る曲をえらんでください。タップすると録音がはじまります。",
             "Pick the song for your chart. Tap it to start recording.") +
        "</p>";
    if (items.empty()) {
        body +=
            "<p class=\"empty\">" + std::string(p.tr("見つかりませんでした。", "Nothing found.")) + "</p>";
    } else {
        body += "<div class=\"cards media\">";
        for (const MediaItem& m : items) {
            // The command carries id, title and length in seconds together, so the tap alone
            // describes the song to the game. The length badge is markup built from a number, as
            // thumb() inserts it unescaped.
            body +=
                "<button class=\"card\" data-media=\"" + html(m.id) + "\" data-native=\"" +
                page::commandAttr("openEdit", {{"vid", Json(m.id)},
                                               {"youtube_title", Json(m.title)},
                                               {"youtube_duration", Json(static_cast<int>(m.durationSec))}}) +
                "\">" +
                thumb(m.id, "<span class=\"dur\">" + page::minutesSeconds(m.durationSec) + "</span>") +
                "<div class=\"info\"><div class=\"title\">" + html(m.title) + "</div><div class=\"by\">" +
                p.tr("この曲で作る", "Make a chart") + "</div></div></button>";
        }
        body += "</div>";
    }
    body += "</main>";
    p.send(page::document(p.lang, p.tr("曲をえらぶ", "Pick a song"), "video-search", body));
}

// Answers without admit, because a shared link carries no token. The chart is looked up with an
// empty user id, and the page prints only values of the chart, no personal best, rating or
// favourite mark.
void sharedLink(PageRequest& p) {
    // "S.method=openVazade;S.yid=<id>/": the extras of the link that reopens the game.
    std::string parameter = p.param("parameter");
    // Only one closing slash is taken off. Left in place it would become part of the last value,
    // and an id ending in it would fail the check below.
    if (!parameter.empty() && parameter.back() == '/') parameter.pop_back();
    std::string method, chartId;
    size_t pos = 0;
    // Walks the parts between semicolons: "S.method=openVazade;S.yid=abc" gives two. After the
    // last part pos is size + 1, which ends the loop, also for an empty parameter. Unknown parts
    // are skipped, and a repeated one overrides the earlier.
    while (pos <= parameter.size()) {
        size_t end = parameter.find(';', pos);
        if (end == std::string::npos) end = parameter.size();
        std::string extra = parameter.substr(pos, end - pos);
        // rfind at position 0 tests for a prefix only; 9 here and 6 below are the lengths of the
        // prefixes cut off.
        if (extra.rfind("S.method=", 0) == 0) method = extra.substr(9);
        if (extra.rfind("S.yid=", 0) == 0) chartId = extra.substr(6);
        pos = end + 1;
    }
    // Same characters and length as the ids in the page routes. The app addresses below carry the
    // chart id unencoded, where a ; or & would end the value early.
    bool plainId =
        !chartId.empty() && chartId.size() <= 64 &&
        chartId.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_") ==
            std::string::npos;
    std::optional<ChartDetail> found;
    // A different method, a malformed id and an unknown chart all leave found empty and end in the
    // same 404, and the first two do so without a query.
    if (method == "openVazade" && plainId) found = service::chartDetail(p.db, "", chartId);
    if (!found)
        return p.notFound("このリンクの譜面は見つかりません。", "The chart of this link cannot be found.");
    const ChartDetail& d = *found;
    // Android opens the app through an intent address carrying the two extras; a desktop through
    // the game's own "quilmora://" scheme with the same two values as a query.
    const bool android = p.req.get_header_value("User-Agent").find("Android") != std::string::npos;
    std::string intent =
        android ? "intent://open/#Intent;scheme=quilmora;S.method=openVazade;S.yid=" + d.card.id + ";end"
                : "quilmora://open/?method=openVazade&yid=" + d.card.id;
    std::string body =
        "<main class=\"shared\"><div class=\"brand\">quilmora</div>" +
        thumb(d.card.videoId, levelBadge(d.card.level), "hero") + "<section class=\"headline\"><h1>" +
        html(d.card.title) + "</h1><p class=\"by\">" + p.tr("作成者", "By") + " <b>" + html(d.card.composer) +
        "</b></p></section><section class=\"stats\"><div><span>" + p.tr("レベル", "Level") + "</span><b>" +
        std::to_string(d.card.level) + "</b></div><div><span>" + p.tr("ノーツ", "Notes") + "</span><b>" +
        std::to_string(d.notes) + "</b></div><div><span>" + p.tr("トップ", "Top score") + "</span><b>" +
        (d.topScore >= 0 ? page::grouped(d.topScore) : "—") + "</b></div></section>";
    if (!d.comment.empty()) body += "<section class=\"comment\"><p>" + html(d.comment) + "</p></section>";
    // The address is escaped only here, so intent itself stays a plain address: the & of the
    // desktop form becomes an entity in the attribute, and the browser turns it back when the link
    // is followed.
    body += "<div class=\"actions\"><a class=\"btn primary open-app\" href=\"" + html(intent) + "\">" +
            p.tr("アプリでこの譜面を開く", "Open this chart in the app") + "</a><p class=\"hint\">" +
            p.tr("quilmora をインストールした端末で開いてください。",
                 "Open this link on a device with quilmora installed.") +
            "</p></div></main>";
    p.send(page::document(p.lang, d.card.title + " - quilmora", "shared-link", body));
}

}  // namespace pages
}  // namespace service
