// The pages of the Play Games stand-in that the desktop opens in place of the client's own
// screens: a player's achievements and a leaderboard. Both show public progress only (a player
// is named by the display name of its first sign-in, never by its secret).

#include "protocol/AchievementTable.h"
#include "protocol/LeaderboardTable.h"
#include "service/src/Database.h"
#include "service/src/Pages.h"

namespace service {
namespace pages {

namespace {
using page::html;

// A name in Japanese and in English.
struct Title {
    const char* ja;
    const char* en;
};

// What each achievement asks, by key, as the Play Games entry lists it.
Title achievementText(std::size_t key) {
    static const char* const kJa[] = {"すべての実績を解除", "はじめての一歩", "ログイン", "", "", "", "", "", "", "",
                                      "", "Aランク以上", "", "", "", "Sランク以上", "", "", "", "Lランク", "", "",
                                      "譜面を公開", "", "", "初めて遊ばれた", "コイン999枚", "フルコンボ",
                                      "スコア末尾468", "最大コンボ468"};
    static const char* const kEn[] = {"Every achievement", "First step", "Logins", "", "", "", "", "", "", "",
                                      "", "Rank A or better", "", "", "", "Rank S or better", "", "", "", "Rank L", "",
                                      "", "Charts published", "", "", "First played by another", "999 coins",
                                      "Full combo", "A score ending in 468", "A max combo of 468"};
    // Achievements of one kind in a row share the first one's title.
    std::size_t k = key;
    while (k > 0 && kJa[k][0] == '\0') --k;
    if (key >= 5 && key <= 10) return {"記録", "Milestone"};
    return {kJa[k], kEn[k]};
}

std::string playerName(Database& db, const std::string& player) {
    auto rows = db.query("SELECT name FROM play_games_players WHERE player = ?", {player});
    return rows.empty() ? "" : rows[0].text(0);
}
}  // namespace

void playGamesAchievements(PageRequest& p) {
    const std::string player = p.group(1);
    const std::string name = playerName(p.db, player);
    if (name.empty()) return p.notFound("このプレイヤーは見つかりません。", "There is no such player.");
    auto rows = p.db.query("SELECT achievement_id, steps, unlocked FROM play_games_achievements WHERE player = ?",
                           {player});
    std::string list;
    int unlockedCount = 0;
    for (std::size_t key = 0; key < protocol::kAchievementCount; ++key) {
        const protocol::AchievementInfo& info = protocol::kAchievements[key];
        const std::string id = protocol::achievementId(key);
        long long steps = 0;
        bool unlocked = false;
        for (const SqlRow& r : rows) {
            if (r.text(0) != id) continue;
            steps = r.integer(1);
            unlocked = r.integer(2) != 0;
        }
        unlockedCount += unlocked ? 1 : 0;
        // A secret achievement shows what it is once it is unlocked.
        const bool secret = info.hidden && !unlocked;
        const Title text = achievementText(key);
        std::string title = secret ? p.tr("シークレット実績", "Secret achievement") : p.tr(text.ja, text.en);
        if (!secret && info.max > 0) title += " " + std::to_string(info.max);
        std::string progress;
        if (unlocked) {
            progress = p.tr("解除済み", "Unlocked");
        } else if (info.max > 0) {
            progress = std::to_string(steps) + " / " + std::to_string(info.max);
        } else {
            progress = p.tr("未解除", "Locked");
        }
        list += std::string("<li class=\"achievement") + (unlocked ? " unlocked" : "") + "\" data-id=\"" + html(id) +
                "\"><span class=\"place\">" + (unlocked ? "★" : "☆") + "</span><span class=\"name\">" + html(title) +
                "</span><span class=\"score\">" + html(progress) + "</span></li>";
    }
    const std::string heading = p.tr("実績", "Achievements");
    std::string body = "<main class=\"play-games\"><section class=\"rank-head\"><div><h1>" + html(heading) +
                       "</h1><p>" + html(name) + " · " + std::to_string(unlockedCount) + " / " +
                       std::to_string(protocol::kAchievementCount) + "</p></div></section><ol class=\"rank-rows big\">" +
                       list + "</ol></main>";
    p.send(page::document(p.lang, heading, "play-games", body));
}

void playGamesLeaderboard(PageRequest& p) {
    const std::string board = p.group(1);
    // The game's own boards by name, as the Play Games entry lists them; any other by its id.
    static const Title kBoardNames[protocol::kLeaderboardCount] = {{"スコア", "Score"}, {"最大コンボ", "Longest combo"}};
    const int key = protocol::leaderboardKey(board);
    const std::string name = key < 0 ? board : p.tr(kBoardNames[key].ja, kBoardNames[key].en);
    auto rows = p.db.query(
        "SELECT pl.name, s.score FROM play_games_scores s JOIN play_games_players pl ON pl.player = s.player"
        " WHERE s.leaderboard = ? ORDER BY s.score DESC, s.submitted ASC LIMIT 100",
        {board});
    const std::string heading = p.tr("リーダーボード", "Leaderboard");
    std::string body = "<main class=\"play-games\"><section class=\"rank-head\"><div><h1>" + html(heading) +
                       "</h1><p>" + html(name) + "</p></div></section>";
    if (rows.empty()) {
        body += std::string("<p class=\"empty\">") + p.tr("まだスコアがありません。", "No scores yet.") + "</p>";
    } else {
        body += "<ol class=\"rank-rows big\">";
        // Equal scores share a place.
        int place = 0;
        long long last = -1;
        for (size_t i = 0; i < rows.size(); ++i) {
            if (rows[i].integer(1) != last) place = static_cast<int>(i) + 1;
            last = rows[i].integer(1);
            body += "<li><span class=\"place p" + std::to_string(place) + "\">" + std::to_string(place) +
                    "</span><span class=\"name\">" + html(rows[i].text(0)) + "</span><span class=\"score\">" +
                    page::grouped(rows[i].integer(1)) + "</span></li>";
        }
        body += "</ol>";
    }
    body += "</main>";
    p.send(page::document(p.lang, heading, "play-games", body));
}

}  // namespace pages
}  // namespace service
