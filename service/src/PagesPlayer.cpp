// The player's pages: terms, profile, news, the settings menu and form, help, the comment form
// of a publication and the recommendation badge.

#include <ctime>

#include "service/src/Database.h"
#include "service/src/PageData.h"
#include "service/src/Pages.h"

namespace service {
namespace pages {

namespace {
using page::html;
using page::url;

// Line icons drawn in the text colour, 24 by 24.
std::string icon(const std::string& name) {
    // The shape bodies use single-quoted attributes so they can stand inside C++ string literals
    // unescaped. A new icon needs only a new pair here; the lookup below goes by exact name.
    static const std::pair<const char*, const char*> shapes[] = {
        {"gear",
         "<circle cx='12' cy='12' r='3.2'/><path d='M12 2.5v3M12 18.5v3M2.5 12h3M18.5 12h3M5.3 5.3l2.1 "
         "2.1M16.6 16.6l2.1 2.1M5.3 18.7l2.1-2.1M16.6 7.4l2.1-2.1'/><circle cx='12' cy='12' r='6.5'/>"},
        {"user", "<circle cx='12' cy='8' r='4'/><path d='M4 21c0-4.4 3.6-7 8-7s8 2.6 8 7'/>"},
        {"timer", "<circle cx='12' cy='13' r='8'/><path d='M12 13V8.5M9.5 2.5h5M18.5 6.5l1.5-1.5'/>"},
        {"play", "<circle cx='12' cy='12' r='9.5'/><path d='M10 8l6 4-6 4z'/>"},
        {"trophy",
         "<path d='M7 3.5h10v5a5 5 0 0 1-10 0z'/><path d='M7 5.5H3.5a3.5 3.5 0 0 0 3.8 4M17 5.5h3.5a3.5 3.5 "
         "0 0 1-3.8 4M12 13.5v4M8 21h8M9.5 17.5h5v3.5h-5z'/>"},
        {"bell", "<path d='M6 16.5V11a6 6 0 0 1 12 0v5.5l1.8 2H4.2z'/><path d='M10 21h4'/>"},
        {"doc", "<path d='M6 2.5h8.5L19 7v14.5H6z'/><path d='M14 2.5V7.5h5M9 12h7M9 15.5h7M9 19h4'/>"},
        {"help",
         "<circle cx='12' cy='12' r='9.5'/><path d='M9.2 9.2a2.9 2.9 0 1 1 3.9 2.7c-.8.3-1.1.9-1.1 "
         "1.7v.8'/><circle cx='12' cy='17.6' r='.6'/>"},
        {"chev", "<path d='M9 5l7 7-7 7'/>"},
    };
    // The first match wins. The opening tag is wrapped in std::string because s.second is a plain
    // char pointer, and two char pointers cannot be joined with +.
    for (const auto& s : shapes) {
        if (name == s.first) {
            return std::string("<svg class=\"icon\" viewBox=\"0 0 24 24\" aria-hidden=\"true\">") + s.second +
                   "</svg>";
        }
    }
    // An unknown name yields no markup and no error, so a misspelt icon in menuRow leaves an empty
    // "ic" span while the rest of the row still works.
    return "";
}

// One row of a menu list: an icon, a label, a note, and either a link or a command.
std::string menuRow(const std::string& iconName, const std::string& label, const std::string& note,
                    const std::string& href, const std::string& commandAttr, const std::string& badge = "") {
    // Label and note pass through html() here, so callers hand them over as plain text. The badge
    // is joined in as it is and must already be finished markup, as badgeFor in otherTop builds
    // it.
    std::string inner = "<span class=\"ic\">" + icon(iconName) + "</span><span class=\"label\">" +
                        html(label) + (note.empty() ? "" : "<small>" + html(note) + "</small>") + "</span>" +
                        badge + icon("chev");
    // A non-empty href decides the kind of row and commandAttr is then ignored. The href is
    // escaped here, so callers must not escape it first.
    if (!href.empty()) return "<a class=\"menu-row\" href=\"" + html(href) + "\">" + inner + "</a>";
    // commandAttr goes into the double-quoted attribute unchanged, so it has to come from
    // page::commandAttr rather than from raw text.
    return "<button class=\"menu-row\" data-native=\"" + commandAttr + "\">" + inner + "</button>";
}

// A setting from the address: the integer when it lies in [low, high], else `fallback`.
int settingValue(const std::string& text, int low, int high, int fallback) {
    // The length limit also keeps the sum below from overflowing: six digits reach at most 999999.
    // It counts the sign and leading zeros too, so "0000003" gives the fallback although its value
    // is small.
    if (text.empty() || text.size() > 6) return fallback;
    bool negative = text[0] == '-';
    int v = 0;
    // Builds the number digit by digit: "-12" skips the sign, takes v through 1 and 12, and is
    // negated after the loop. One foreign character, as in "+3" or "3.5", rejects the whole text
    // instead of keeping the digits read so far.
    for (size_t i = negative ? 1 : 0; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return fallback;
        v = v * 10 + (text[i] - '0');
    }
    if (negative) v = -v;
    // A value out of range is replaced, not clamped: a speed of "9" with the range 0 to 8 and
    // fallback 0 becomes 0, not 8.
    return v >= low && v <= high ? v : fallback;
}

// A name the service stores: 1 to 12 characters of plain text on one line, at most 64 bytes.
bool isGoodName(const std::string& name) {
    // Twelve characters of UTF-8 take at most 48 bytes, so the byte limit does not cut off a
    // well-formed name. It bounds input made of continuation bytes, which the count below leaves
    // out.
    if (name.empty() || name.size() > 64) return false;
    size_t characters = 0;
    // The bytes must be read as unsigned. Where char is signed, the bytes of Japanese text would
    // be negative, fall under 0x20 and be refused as control characters.
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7f) return false;
        // Counts each byte that is not a UTF-8 continuation byte (binary 10xxxxxx), which is one
        // per character. "あ" is E3 81 82: only E3 counts, so three bytes make one character.
        if ((c & 0xC0) != 0x80) ++characters;
    }
    // The second test refuses a name made of spaces alone, which would pass the character count
    // but show as blank in rankings.
    return characters <= 12 && name.find_first_not_of(' ') != std::string::npos;
}

// Each entry becomes one paragraph in terms(). Neighbouring literals with no comma between them
// join into one entry, so a comma added or lost changes the number of paragraphs.
const char* kTermsJa[] = {
    "quilmora（以下「本アプリ」）をご利用いただく前に、この利用規約をお読みください。本アプリを利用した時点で"
    "、本規約に同意したものとみなします。",
    "1. "
    "投稿する譜面・コメント・プレイヤー名は、公序良俗に反しないものとしてください。他の人を傷つける言葉や個人"
    "情報は投稿できません。",
    "2. 投稿された譜面は他のプレイヤーに公開され、プレイ・ランキング・シェアに使われます。",
    "3. コインはアプリ内でのみ使えます。払い戻しや換金はできません。",
    "4. 運営は、規約に反する投稿を予告なく非公開にすることがあります。",
    "5. サービスの内容は予告なく変更・中断することがあります。これによる損害について運営は責任を負いません。",
};
// Must hold as many entries as kTermsJa, in the same order, because terms() takes its loop bound
// from the Japanese array for both languages. With fewer entries here the loop would read past the
// end.
const char* kTermsEn[] = {
    "Please read these terms before you use quilmora (\"the app\"). By using the app you accept them.",
    "1. Charts, comments and player names you post must be decent: no words that hurt others and no personal "
    "data.",
    "2. Published charts are shown to other players and used for plays, rankings and shares.",
    "3. Coins can be used in the app only. They are never refunded or exchanged for money.",
    "4. Posts that break these terms may be hidden without notice.",
    "5. The service may change or pause without notice; we are not liable for any loss this causes.",
};
}  // namespace

// Shows the form again after a refusal as well as the first time. It reads only the address
// parameters and nothing of p.viewer, so there is no admit step as in the profile and menu pages.
void commentForm(PageRequest& p) {
    // The game writes a refusal as "&error=ng_word" after the comment it percent-encodes, so it
    // may arrive inside the comment value as well as in its own parameter.
    std::string comment = p.param("comment");
    bool refused = p.param("error") == "ng_word";
    static const std::string marker = "&error=ng_word";
    // Strips the marker only from the very end, and repeatedly, since each refused attempt can add
    // another. For "nice&error=ng_word" the marker starts at 4 and 4 + 14 is the full length 18,
    // so "nice" remains. The same text in the middle of a comment is left as the player wrote it.
    for (size_t at;
         (at = comment.rfind(marker)) != std::string::npos && at + marker.size() == comment.size();) {
        comment.erase(at);
        refused = true;
    }
    std::string body = "<main class=\"comment-form\"><h1>" +
                       std::string(p.tr("コメントをそえて公開", "Publish with a comment")) +
                       "</h1><p class=\"lead\">" +
                       p.tr("譜面のページに表示されます。120文字まで。",
                            "Shown on the chart's page. Up to 120 characters.") +
                       "</p>";
    // Both ways a refusal can arrive have been folded into this one flag, which also marks the
    // text area as bad further down.
    if (refused) {
        body += "<p class=\"error\" role=\"alert\" data-error=\"ng_word\">" +
                std::string(p.tr("使用できない言葉が含まれています。コメントを修正してください。",
                                 "The comment holds a word that cannot be used. Please change it.")) +
                "</p>";
    }
    // The cleaned comment is put back into the text area so the player can correct it instead of
    // typing it again. The limit of 120 appears in the lead text, in maxlength and in the counter,
    // and these have to change together.
    body += std::string("<textarea id=\"comment\" maxlength=\"120\" rows=\"5\" placeholder=\"") +
            p.tr("例: サビの連打がポイント！", "e.g. Watch out for the chorus!") + "\"" +
            (refused ? " class=\"bad\"" : "") + ">" + html(comment) +
            "</textarea><div class=\"counter\"><span id=\"count\">0</span>/120</div>"
            "<div class=\"actions\"><button class=\"btn primary\" id=\"publish\" data-upload-comment>" +
            p.tr("公開する", "Publish") + "</button><button class=\"btn ghost\" data-native=\"" +
            page::commandAttr("close") + "\">" + p.tr("キャンセル", "Cancel") + "</button></div></main>";
    p.send(page::document(p.lang, p.tr("コメント入力", "Comment"), "comment-page", body));
}

// Serves two callers: the title screen, where the player has to agree, and the menu built by
// otherTop, which links here with from=other and so gets the text without a button.
void terms(PageRequest& p) {
    bool fromTitle = p.param("from") == "title";
    std::string body = "<main class=\"terms\"><h1>" + std::string(p.tr("利用規約", "Terms of use")) +
                       "</h1><div class=\"terms-text\">";
    const char** lines = p.lang == page::Lang::JA ? kTermsJa : kTermsEn;
    // The count is taken from the array itself; sizeof on the pointer `lines` would give the size
    // of a pointer instead.
    for (size_t i = 0; i < sizeof(kTermsJa) / sizeof(kTermsJa[0]); ++i)
        body += "<p>" + html(lines[i]) + "</p>";
    body += "</div>";
    if (fromTitle) {
        body += "<div class=\"actions\"><button class=\"btn primary\" data-native=\"" +
                page::commandAttr("agreeToTerms") + "\">" + p.tr("同意してはじめる", "Agree and start") +
                "</button></div>";
    }
    body += "</main>";
    p.send(page::document(p.lang, p.tr("利用規約", "Terms of use"), "terms", body));
}

void profileEdit(PageRequest& p) {
    // In the handlers of this file that use p.viewer, admit comes before the first use. When it
    // returns false the handler stops at once and sends nothing more.
    if (!p.admit(p.group(1))) return;
    // A non-empty second group marks the first start. It changes the heading, the button text and
    // the data-first-start attribute; the form and its save address stay the same.
    bool first = !p.group(2).empty();
    std::string save = pageBase() + "profile/edit/" + url(p.viewer.token) + "/save";
    // The input's maxlength counts UTF-16 units while isGoodName counts characters, so an emoji
    // outside the basic plane uses two of the twelve here but one there. The browser's limit is
    // therefore the stricter one, and profileSave still has to check what arrives.
    std::string body =
        "<main class=\"profile\"" + std::string(first ? " data-first-start" : "") +
        "><div class=\"avatar\">" + icon("user") + "</div><h1>" +
        (first ? p.tr("ようこそ！", "Welcome!") : p.tr("プロフィール", "Profile")) +
        "</h1><p class=\"lead\">" +
        p.tr("ランキングや譜面に表示される名前です。", "Your name as rankings and charts show it.") +
        "</p><form id=\"profile\" data-save=\"" + html(save) + "\"><label for=\"name\">" +
        p.tr("プレイヤー名", "Player name") +
        "</label><input id=\"name\" name=\"name\" maxlength=\"12\" autocomplete=\"off\" value=\"" +
        html(p.viewer.name) + "\"><p class=\"hint\">" + p.tr("12文字まで", "Up to 12 characters") +
        "</p><p class=\"error\" id=\"name-error\" hidden>" +
        p.tr("名前は1〜12文字で入力してください。", "Enter a name of 1 to 12 characters.") +
        "</p><p class=\"saved\" id=\"saved\" hidden>" + p.tr("保存しました", "Saved") +
        "</p><div class=\"actions\"><button class=\"btn primary\" type=\"submit\">" +
        (first ? p.tr("決定して次へ", "Save and continue") : p.tr("保存する", "Save")) +
        "</button></div></form></main>";
    p.send(page::document(p.lang, p.tr("プロフィール", "Profile"), "profile-edit", body));
}

void profileSave(PageRequest& p) {
    if (!p.admit(p.group(1))) return;
    std::string name = p.param("name");
    // The name is checked again on the server because a request need not come from the form. The
    // 400 reply means the player can fix the input, while the 500 below means the name was good
    // but the update failed.
    if (!isGoodName(name)) return p.sendJson("{\"ok\": false, \"error\": \"bad_name\"}", 400);
    if (!p.db.run("UPDATE accounts SET name = ? WHERE uid = ?", {name, p.viewer.uid})) {
        return p.sendJson("{\"ok\": false, \"error\": \"store\"}", 500);
    }
    // This reply is built through Json, unlike the fixed error texts, because the name may hold
    // quotes or backslashes, which isGoodName allows and which have to be escaped.
    p.sendJson(Json(Json::object{{"ok", Json(true)}, {"name", Json(name)}}).dump());
}

void news(PageRequest& p) {
    if (!p.admit(p.group(1))) return;
    std::string open = p.group(2);
    // The address may carry the item id with a closing slash; without this step "12/" would not
    // equal the id "12" and the item would stay closed.
    if (!open.empty() && open.back() == '/') open.pop_back();
    std::vector<NewsItem> items = listNews(p.db, p.viewer.uid, p.lang == page::Lang::EN, 30);
    std::string body =
        "<main class=\"news\"><h2 class=\"section\">" + std::string(p.tr("お知らせ", "News")) + "</h2>";
    if (items.empty())
        body += "<p class=\"empty\">" + std::string(p.tr("お知らせはありません。", "No news.")) + "</p>";
    for (size_t i = 0; i < items.size(); ++i) {
        const NewsItem& n = items[i];
        // Opens the item the address names, or the first one if none is named. The first item also
        // opens while it is unread, so a link to the third item can show two open at once. If the
        // named id is not in the list and the first item is read, all stay closed.
        bool expanded = n.id == open || (open.empty() && i == 0) || (i == 0 && !n.read);
        std::time_t t = static_cast<std::time_t>(n.posted);
        std::tm day{};
        // The day is worked out in UTC, whatever the server's time zone. gmtime_r writes into the
        // local `day` and not into a shared buffer, so requests handled at the same time cannot
        // disturb each other's date.
        gmtime_r(&t, &day);
        // "2024.05.01" takes 10 characters and the closing zero, so 16 bytes leave room to spare.
        // A longer format needs a larger buffer, since strftime leaves the contents undefined when
        // the result does not fit.
        char date[16];
        std::strftime(date, sizeof(date), "%Y.%m.%d", &day);
        body += "<details class=\"news-item\" data-news=\"" + html(n.id) + "\"" + (expanded ? " open" : "") +
                "><summary><time>" + date + "</time>" + (n.read ? "" : "<span class=\"new\">NEW</span>") +
                "<span class=\"news-title\">" + html(n.title) + "</span></summary><div class=\"news-body\">" +
                html(n.body) + "</div></details>";
    }
    body += "</main>";
    p.send(page::document(p.lang, p.tr("お知らせ", "News"), "news", body));
}

void otherTop(PageRequest& p) {
    if (!p.admit(p.group(1))) return;
    // The token is percent-encoded once here and reused in each link of the page. menuRow and the
    // html() call on the profile link then add the HTML escaping, which is a separate step.
    const std::string t = url(p.viewer.token);
    // The badge is written out hidden; its data-badge name is the handle by which it can be found
    // and shown later without building the page again.
    auto badgeFor = [](const char* name) {
        return std::string("<span class=\"badge\" data-badge=\"") + name + "\" hidden>NEW</span>";
    };
    // Rows with an empty href become native command buttons, and the three information rows become
    // links. The achievements panel is sent hidden with zero counts, as this handler does not
    // query them.
    std::string body =
        "<main class=\"other\"><section class=\"player-card\"><div class=\"avatar\">" + icon("user") +
        "</div><div><b class=\"player-name\">" + html(p.viewer.name) + "</b><a href=\"" +
        html(pageBase() + "profile/edit/" + t + "/") + "\">" + p.tr("名前を変える", "Change name") +
        "</a></div></section><nav class=\"menu\"><h2>" + p.tr("ゲーム", "Game") + "</h2>" +
        menuRow("gear", p.tr("ゲーム設定", "Game settings"),
                p.tr("スキン・判定ライン・速度・画質", "Skin, line, speed, quality"), "",
                page::commandAttr("openSetting")) +
        menuRow("timer", p.tr("タイミング調整", "Timing calibration"),
                p.tr("音と判定のずれを合わせる", "Match sound and judgement"), "",
                page::commandAttr("openCalibration", {{"category", Json(1)}})) +
        menuRow("play", p.tr("チュートリアル", "Tutorial"),
                p.tr("遊び方をもう一度", "Learn how to play again"), "", page::commandAttr("openTutorial")) +
        menuRow("trophy", p.tr("実績", "Achievements"), "", "", page::commandAttr("getAchievement")) +
        "<div class=\"achievements\" id=\"achievements\" hidden><div class=\"ach-head\"><b "
        "id=\"ach-count\">0</b> / "
        "<span id=\"ach-total\">0</span> " +
        p.tr("解除", "unlocked") +
        "</div><div class=\"bar\"><i id=\"ach-bar\"></i></div><div class=\"medals\" "
        "id=\"medals\"></div></div>"
        "<h2>" +
        p.tr("インフォメーション", "Information") + "</h2>" +
        menuRow("bell", p.tr("お知らせ", "News"), "",
                pageBase() + "login_info/open_page/uid=" + t + "&type=news", "", badgeFor("news")) +
        menuRow("doc", p.tr("利用規約", "Terms of use"), "", pageBase() + "other.html/links?from=other", "") +
        menuRow("help", p.tr("ヘルプ", "Help"), "", pageBase() + "other/help/" + t + "/", "") +
        "</nav></main>";
    p.send(page::document(p.lang, p.tr("その他", "More"), "other-top", body));
}

void help(PageRequest& p) {
    if (!p.admit(p.group(1))) return;
    // Each entry is a question and an answer, and each of those is a Japanese and English pair:
    // item[0].first is the Japanese question, item[1].second the English answer.
    const std::pair<const char*, const char*> qa[][2] = {
        {{"ノーツの叩き方は？", "How do I hit the notes?"},
         {"ノーツが判定ラインに重なった瞬間にタップ。矢印はその向きにフリック、線はなぞり続けます。",
          "Tap as a note meets the judgement line. Flick arrows in their direction and keep your finger on "
          "traces."}},
        {{"音と判定がずれる", "Sound and judgement feel off"},
         {"その他 → タイミング調整 で端末に合わせてください。",
          "Open More → Timing calibration to match your device."}},
        {{"コインの使い道は？", "What are coins for?"},
         {"他のプレイヤーの譜面を遊ぶときと、1日に2つ以上の譜面を公開するときに使います。",
          "Playing other players' charts, and publishing more than one chart a day."}},
        {{"譜面を作るには？", "How do I make a chart?"},
         {"下の「作る」タブで曲をえらび、曲に合わせてタップして録音します。",
          "Pick a song on the edit tab and tap along to record it."}},
    };
    std::string body =
        "<main class=\"help\"><h2 class=\"section\">" + std::string(p.tr("ヘルプ", "Help")) + "</h2>";
    for (const auto& item : qa) {
        // These texts go into the page without html(), so an entry with "<" or "&" has to be
        // written as HTML in the table above.
        body += "<details class=\"news-item\"><summary><span class=\"news-title\">" +
                std::string(p.tr(item[0].first, item[0].second)) +
                "</span></summary><div class=\"news-body\">" + p.tr(item[1].first, item[1].second) +
                "</div></details>";
    }
    body += "</main>";
    p.send(page::document(p.lang, p.tr("ヘルプ", "Help"), "help", body));
}

void gameConfig(PageRequest& p) {
    if (!p.admit(p.param("uid"))) return;
    // The current values come from the address, not from the database. Each range must match the
    // choices offered below: a value that passes here but has no button would leave its control
    // with nothing selected.
    int skin = settingValue(p.param("skin"), 0, 1, 0);
    int bar = settingValue(p.param("bar"), 0, 1, 0);
    int speed = settingValue(p.param("speed"), 0, 8, 0);
    int quality = settingValue(p.param("quality"), 0, 3, 0);
    int buffer = settingValue(p.param("buffer"), 0, 1, 0);

    // Each control sends its command with the chosen value (data-command, data-key, data-kind).
    auto segmented = [&](const char* command, const char* key, const char* kind, int value,
                         std::vector<std::pair<int, std::string>> options) {
        // The command, key and kind are put in unescaped, which holds because callers pass
        // literals. Option labels are escaped, and the option whose number equals `value` is drawn
        // as pressed.
        std::string out = std::string("<div class=\"segmented\" data-command=\"") + command +
                          "\" data-key=\"" + key + "\" data-kind=\"" + kind + "\">";
        for (const auto& o : options) {
            out += "<button type=\"button\" data-value=\"" + std::to_string(o.first) + "\"" +
                   (o.first == value ? " class=\"on\" aria-pressed=\"true\"" : " aria-pressed=\"false\"") +
                   ">" + html(o.second) + "</button>";
        }
        return out + "</div>";
    };
    std::string speedLabel = p.tr("ノーツの速さ", "Note speed");
    // The speed range 0 to 8 is repeated in data-min, data-max, the settingValue call and the
    // width of the scale. The width multiplies before dividing, so speed 3 gives 300 / 8 = 37
    // percent; dividing first would give 0 for each speed below 8.
    std::string body =
        "<main class=\"config\"><section class=\"setting\"><h2>" +
        std::string(p.tr("ノーツのスキン", "Note skin")) + "</h2>" +
        segmented("setSkin", "skinNum", "int", skin,
                  {{0, p.tr("バブル", "Bubble")}, {1, p.tr("シンプル", "Simple")}}) +
        "<p class=\"hint\">" + p.tr("ノーツを叩いたときのエフェクト", "The effect of a hit note") +
        "</p></section><section class=\"setting\"><h2>" + p.tr("判定ライン", "Judgement line") + "</h2>" +
        segmented("setbar", "isMove", "bool", bar,
                  {{0, p.tr("譜面どおり動く", "Moves with the chart")}, {1, p.tr("固定", "Fixed")}}) +
        "</section><section class=\"setting\"><h2>" + speedLabel +
        "</h2><div class=\"stepper\" data-command=\"setSpeed\" data-key=\"speed\" data-kind=\"int\" "
        "data-min=\"0\" "
        "data-max=\"8\"><button type=\"button\" class=\"step\" data-step=\"-1\" "
        "aria-label=\"slower\">−</button>"
        "<output id=\"speed\" data-value=\"" +
        std::to_string(speed) + "\">" + std::to_string(speed) +
        "</output><button type=\"button\" class=\"step\" data-step=\"1\" "
        "aria-label=\"faster\">+</button></div>"
        "<div class=\"speed-scale\"><i style=\"width:" +
        std::to_string(speed * 100 / 8) + "%\"></i></div></section><section class=\"setting\"><h2>" +
        p.tr("動画の画質", "Video quality") + "</h2>" +
        segmented("setQuality", "quality", "int", quality,
                  {{0, p.tr("自動", "Auto")},
                   {1, p.tr("低", "Low")},
                   {2, p.tr("中", "Mid")},
                   {3, p.tr("高", "High")}}) +
        "</section><section class=\"setting\"><h2>" + p.tr("動画をメモリに残す", "Keep the video loaded") +
        "</h2>" +
        segmented("setIsUseBuffer", "isUse", "bool", buffer,
                  {{0, p.tr("オフ", "Off")}, {1, p.tr("オン", "On")}}) +
        "<p class=\"hint\">" +
        p.tr("同じ曲をくり返し遊ぶときに読み込みが速くなります", "Replays of one song start faster") +
        "</p></section><p class=\"footnote\"><a href=\"" +
        html(pageBase() + "other/top/" + url(p.viewer.token) + "/") + "\">" +
        p.tr("その他のメニューへ", "Back to More") +
        "</a><span class=\"badge\" data-badge=\"news\" hidden>NEW</span></p></main>";
    p.send(page::document(p.lang, p.tr("ゲーム設定", "Game settings"), "game-config", body));
}

void recommend(PageRequest& p) {
    if (!p.admit(p.param("uid"))) return;
    // Missing, malformed or out-of-range counts all become 0, and 0 draws no count at all. "1000"
    // therefore hides the number instead of showing 999.
    int unread = settingValue(p.param("recommend_num"), 0, 999, 0);
    auto rows = p.db.query("SELECT ad_next FROM accounts WHERE uid = ?", {p.viewer.uid});
    // The gift is due from the very second stored in ad_next, as the comparison includes equality.
    // An account without a row gets none, and testing for that first keeps rows[0] from being read
    // on an empty result.
    bool present = !rows.empty() && rows[0].integer(0) <= p.now;
    // The gift element is always written and only its hidden attribute depends on `present`, so
    // the reward amount is in the page even while the gift is not due.
    std::string body =
        "<button class=\"badge-button\" data-native=\"" + page::commandAttr("permanent_link") +
        "\"><span class=\"burst\"></span><span class=\"label\">" + p.tr("おすすめ", "Apps") + "</span>" +
        (unread > 0 ? "<span class=\"count\">" + std::to_string(unread) + "</span>" : "") +
        "<span class=\"coin-gift\" data-ad-incentive" + (present ? "" : " hidden") +
        "><i class=\"coin\"></i>+" + std::to_string(p.settings.presentReward) + "</span></button>";
    p.send(page::document(p.lang, p.tr("おすすめ", "Recommended"), "recommend", body));
}

}  // namespace pages
}  // namespace service
