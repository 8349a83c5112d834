// The service's pages in a real browser engine: each page loads from the service with seeded
// data, shows its content, and its controls send exactly the game's commands. One service and
// one browser serve every test of this program.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>

#include "engine/json/Json.h"
#include "protocol/AchievementTable.h"
#include "protocol/LeaderboardTable.h"
#include "protocol/PlayGamesPaths.h"
#include "service/src/PageKit.h"
#include "tests/pages/PageFixture.h"

namespace pagetest {
namespace {

// The world is built once by the environment below and reached through this pointer by the Pages
// fixture. A test puts a page in the browser with open() or load(), reads the result back through
// eval(), and collects the commands the page sent with takeCommands(). The service, its database,
// the browser's cookies and the loaded page all outlive a single test, so a test that changes rows
// has to undo the change or keep to accounts that other tests do not read.
World* gWorld = nullptr;

// Google Test runs SetUp() once before the first test and TearDown() once after the last,
// whichever tests a filter selects. The plain TESTs that call service functions directly therefore
// also start the service and the browser.
class Environment : public ::testing::Environment {
  public:
    void SetUp() override {
        // The pointer is set before start() runs, because TearDown() is called even when SetUp()
        // fails. World::stop() copes with a half-started world: it checks for a service and a
        // folder before it uses them.
        gWorld = new World();
        std::string error;
        ASSERT_TRUE(gWorld->start(error)) << error;
    }
    void TearDown() override {
        // stop() comes before the delete because World has no destructor of its own to do this
        // work. It is stop() that ends the service and removes the temporary folder.
        gWorld->stop();
        delete gWorld;
        gWorld = nullptr;
    }
};
// The registration has to happen before RUN_ALL_TESTS(), and the initialiser of a namespace-scope
// constant does that without a main() here. Google Test owns the environment from then on and
// deletes it, so nothing else may.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new Environment);

// Uses EXPECT and not ASSERT because an ASSERT can only return from a void function. A text that
// does not parse fails the test with its content in the message, and the caller goes on with
// whatever the parser gave back.
Json parse(const std::string& text) {
    std::string err;
    Json j = Json::parse(text, err);
    EXPECT_TRUE(err.empty()) << err << " in " << text;
    return j;
}

// The commands of the caught "native:" URLs, each {"method", "params"}, in order.
std::vector<Json> commands(const std::vector<std::string>& urls) {
    // One URL holds a "command" array, so the result can be longer than `urls`. The number passed
    // to takeCommands() counts URLs, while the sizes the tests check afterwards count the single
    // commands.
    std::vector<Json> out;
    for (const std::string& u : urls) {
        Json j = parse(u);
        for (const Json& c : j["command"].array_items()) out.push_back(c);
    }
    return out;
}

// SetUp() puts back the three things that would most easily leak from one test to the next: the
// user agent (and with it the page language), the service's clock and the commands not yet taken.
// Database rows and cookies are not reset.
class Pages : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fatal failure here makes Google Test skip the test body, so the helpers below can
        // dereference gWorld without checking it.
        ASSERT_NE(gWorld, nullptr);
        b().setUserAgent(gameUserAgent("ja_JP"));
        // The clock stands still unless a test moves it, so token ages are exact. The token test
        // moves it 2000 seconds on, and without this line the tests after it would start from
        // there.
        gWorld->now = kNow;
        // A count of 0 with 0 milliseconds does not wait; it only empties the list. A command left
        // by the previous test's page would otherwise be taken for one sent by this test.
        b().takeCommands(0, 0);
    }
    PageBrowser& b() { return *gWorld->browser; }
    World& w() { return *gWorld; }
    // `path` is relative to /rc/13/ and World::page() puts a token for `uid` in place of its first
    // "{t}". `age` is in seconds before the service's clock, so 301 means a token made 301 seconds
    // ago. The ASSERT ends only this helper: after a failed load the calling test is marked failed
    // but carries on.
    void open(const std::string& path, const std::string& uid = "u-me", long age = 0) {
        ASSERT_TRUE(b().load(w().page(path, uid, age))) << path;
    }
    // Reads the first match only. When nothing matches, the empty object stands in for the
    // element, its textContent is undefined and eval() gives "". The selector is pasted between
    // single quotes, so it may use double quotes but no single ones.
    std::string text(const std::string& selector) {
        return b().eval("(document.querySelector('" + selector + "')||{}).textContent");
    }
    // eval() gives the length as text, for example "10", which atoi turns back into a number. As
    // in text(), the selector must not hold a single quote.
    int count(const std::string& selector) {
        return std::atoi(b().eval("document.querySelectorAll('" + selector + "').length").c_str());
    }
    // Clicks and returns the one command the click sent.
    Json clickCommand(const std::string& selector) {
        // takeCommands() hands over everything caught so far, not only what this click caused.
        // Commands a page sends while loading must therefore be taken before the first call, or
        // two commands arrive and the size check fails.
        EXPECT_TRUE(b().click(selector)) << selector;
        std::vector<Json> sent = commands(b().takeCommands(1));
        EXPECT_EQ(sent.size(), 1u) << selector;
        // Without a command a default Json is returned instead of reading sent[0] of an empty
        // vector, which would be undefined behaviour. The caller's own checks then run on that
        // empty value.
        return sent.empty() ? Json() : sent[0];
    }
    // QM_PAGE_SHOTS is a folder name defined by the build. The result of mkdir is ignored because
    // the folder already exists from the second picture on; only the last level of the path is
    // created. The pictures are not compared with anything: the check is only that one was
    // written.
    void shot(const char* name) {
        std::string dir = std::string(QM_PAGE_SHOTS);
        mkdir(dir.c_str(), 0755);
        EXPECT_TRUE(b().screenshot(dir + "/" + name + ".png"));
    }
};

// Calls languageOf() directly, without the browser, because the game's real user agent contains
// ":::" and WebKit does not accept that in a user agent. The browser tests use the form without
// it, so this is where the full form is covered.
TEST(PageLanguage, JapaneseUnlessTheGamesLocaleOrTheBrowserSaysOtherwise) {
    const std::string game =
        "Mozilla/5.0 (Linux; Android 13) AppleWebKit/537.36 ::: quilmora(app_version; 1.0.0;locale; ";
    struct Case {
        std::string userAgent;
        const char* acceptLanguage;
        service::page::Lang lang;
    };
    // The game's locale wins over the browser's language header: en_US with "ja" in the header
    // gives English. Any language other than Japanese also gives English, as fr_FR and " de" (with
    // its leading space) show. Only when neither source names a language does the page fall back
    // to Japanese.
    const Case cases[] = {
        {game + "ja_JP;device; SO-01;os; 13;tz; +0900;)", "", service::page::Lang::JA},
        {game + "en_US;device; SO-01;os; 13;tz; -0500;)", "ja", service::page::Lang::EN},
        {game + "fr_FR;device; SO-01;os; 13;tz; +0100;)", "", service::page::Lang::EN},
        {"Mozilla/5.0 (X11; Linux x86_64)", "en-GB,en;q=0.9", service::page::Lang::EN},
        {"Mozilla/5.0 (X11; Linux x86_64)", "ja-JP,ja;q=0.9,en;q=0.8", service::page::Lang::JA},
        {"Mozilla/5.0 (X11; Linux x86_64)", "", service::page::Lang::JA},
        {"", " de", service::page::Lang::EN},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(service::page::languageOf(c.userAgent, c.acceptLanguage), c.lang)
            << c.userAgent << " / " << c.acceptLanguage;
    }
}

// clip() takes its limit in bytes. Each of these characters is three bytes in UTF-8, so a limit of
// 8 falls inside the third one and the cut moves back to 6, leaving two characters. A limit of 2
// is less than one character and leaves nothing.
TEST(PageText, ClipNeverSplitsACharacter) {
    const std::string sakura = "さくら";  // three bytes a character
    EXPECT_EQ(service::page::clip(sakura, 9), sakura);
    EXPECT_EQ(service::page::clip(sakura, 8), "さく");
    EXPECT_EQ(service::page::clip(sakura, 6), "さく");
    EXPECT_EQ(service::page::clip(sakura, 2), "");
    EXPECT_EQ(service::page::clip("abc", 2), "ab");
}

TEST_F(Pages, ChartListShowsPublishedChartsInEachOrderAndSearches) {
    struct Case {
        const char* query;
        std::vector<std::string> ids;
    };
    // The upload times are kNow minus 100, 200, 300 and 400 seconds for c-sakura, c-evil, c-night
    // and c-mine, and the levels 12, 3, 7 and 5. Night Drive has 15 stored plays (14 accounts and
    // one extra play), c-sakura has one, and the two charts with none keep the newest-first order.
    // An unknown sort or page value gives the default order and the first page.
    const Case cases[] = {
        {"", {"c-sakura", "c-evil", "c-night", "c-mine"}},               // newest first
        {"?sort=popular", {"c-night", "c-sakura", "c-evil", "c-mine"}},  // most plays first
        {"?sort=level", {"c-evil", "c-mine", "c-night", "c-sakura"}},    // easiest first
        {"?q=%E3%81%95%E3%81%8F%E3%82%89", {"c-sakura"}},                // a title word (さくら)
        {"?q=Rin", {"c-sakura", "c-night"}},                             // a composer name
        {"?q=%25", {}},                                                  // "%" matches itself only
        {"?sort=nonsense&page=x", {"c-sakura", "c-evil", "c-night", "c-mine"}},
    };
    for (const Case& c : cases) {
        open(std::string("vazade/search_youtube_vazade/{t}") + c.query);
        // The cards are read in document order and compared as an ordered list, so a wrong sort
        // fails just as a missing chart does. The ids travel as a JSON array because eval() can
        // only return text.
        Json ids =
            parse(b().json("Array.from(document.querySelectorAll('.card')).map(e => e.dataset.chart)"));
        std::vector<std::string> got;
        for (const Json& id : ids.array_items()) got.push_back(id.string_value());
        EXPECT_EQ(got, c.ids) << c.query;
    }
    open("vazade/search_youtube_vazade/{t}");
    EXPECT_EQ(b().eval("document.title"), "譜面をさがす");
    // The card of Night Drive: composer, price, the player's best (not the lower later play).
    std::string card = b().eval("document.querySelector('[data-chart=c-night]').textContent");
    // The text of a card is all its parts run together, so the checks look for pieces in it. The
    // price is the seeded coin_value of -10 shown without its sign. The best score follows from
    // the seeding: the player has place index 7, and 990000 - 7 * 10000 is 920000.
    EXPECT_NE(card.find("Night Drive"), std::string::npos);
    EXPECT_NE(card.find("Rin"), std::string::npos);
    EXPECT_NE(card.find("10"), std::string::npos);
    EXPECT_NE(card.find("920,000"), std::string::npos);
    // The player's own chart is free and takes the title of its video.
    std::string mine = b().eval("document.querySelector('[data-chart=c-mine]').textContent");
    // c-mine is seeded with an empty title and with the video m-night, so "Night Drive" can only
    // have come from the media library's row for that video.
    EXPECT_NE(mine.find("無料"), std::string::npos);
    EXPECT_NE(mine.find("Night Drive"), std::string::npos);
    shot("chart_list");
    // A card opens the detail page, keeping the token of the address.
    std::string href = b().eval("document.querySelector('[data-chart=c-night]').href");
    EXPECT_NE(href.find("/rc/13/youtube/detail/"), std::string::npos);
    EXPECT_NE(href.find("/verbose/c-night/"), std::string::npos);
    // click() does not wait for the page it leads to, unlike load(), so the main loop has to run
    // for a while before the new page can be read. The same goes for the other clicks on links in
    // these tests.
    EXPECT_TRUE(b().click("[data-chart=c-night]"));
    b().pump(600);
    EXPECT_EQ(text("h1"), "Night Drive");
}

TEST_F(Pages, LongListsComeInPagesOfThirty) {
    // The recursive query counts i from 1 to 30 and inserts one chart for each. Their upload
    // times, 1700000001 to 1700000030, lie well before those of the seeded charts. That makes 34
    // charts in all: the four seeded ones and bulk-30 down to bulk-5 fill the first page of 30,
    // and four are left for the second.
    ASSERT_TRUE(w().sql(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 30)"
        " INSERT INTO charts (vazade_id, composer_uid, video_id, vazade_data, vazade_level, vazade_duration,"
        " composer_comment, youtube_title, coin_value, uploaded)"
        " SELECT 'bulk-' || i, 'u-rin', 'm-run', '1 1000 384 0', 1, 61, '', 'Bulk ' || i, -10, 1700000000 + "
        "i FROM n"));
    open("vazade/search_youtube_vazade/{t}");
    EXPECT_EQ(count(".card"), 30);
    EXPECT_EQ(count("[data-next]"), 1);
    EXPECT_TRUE(b().click("[data-next]"));
    b().pump(700);
    // The four seeded charts are the newest; the oldest bulk charts make the second page.
    EXPECT_EQ(b().json("Array.from(document.querySelectorAll('.card')).map(e => e.dataset.chart)"),
              "[\"bulk-4\",\"bulk-3\",\"bulk-2\",\"bulk-1\"]");
    // The link to a next page disappears on the last page, so the list cannot be paged past its
    // end.
    EXPECT_EQ(count("[data-next]"), 0);
    // The rows are removed again because other tests compare complete chart lists and expect only
    // the seeded charts.
    ASSERT_TRUE(w().sql("DELETE FROM charts WHERE vazade_id LIKE 'bulk-%'"));
}

TEST_F(Pages, DetailPageShowsTheChartAndItsButtonsSendTheGamesCommands) {
    open("youtube/detail/{t}/verbose/c-night/");
    // The game's load call asks whether sharing earns coins; the page shows the mark when so.
    std::vector<Json> onLoad = commands(b().takeCommands(1));
    // Taking this command also clears it away, so that the clickCommand() calls further down see
    // only the command of their own click.
    ASSERT_EQ(onLoad.size(), 1u);
    EXPECT_EQ(onLoad[0]["method"].string_value(), "isSNSIncentiveEnabled");
    EXPECT_EQ(b().eval("document.querySelector('[data-sns-incentive]').hidden"), "true");
    // The test plays the part of the game here. The page's question goes out as a command and the
    // game answers by calling a function of the page, so the mark stays hidden until that call is
    // made.
    b().eval("setSNSIncentiveEnabled(true)");
    EXPECT_EQ(b().eval("document.querySelector('[data-sns-incentive]').hidden"), "false");

    EXPECT_EQ(b().eval("document.title"), "Night Drive");
    EXPECT_EQ(text(".by b"), "Rin");
    EXPECT_EQ(text(".my-best"), "920,000");
    EXPECT_EQ(text(".top-score"), "990,000");
    // Five notes come from the seeded chart text: three taps, one flick and one trace, whose three
    // points count once, while the base line command does not count. The 95 seconds become 1:35.
    // The labels and values are joined because textContent puts nothing between elements.
    EXPECT_EQ(text(".stats"), "レベル7ノーツ5長さ1:35コイン10");
    // The stars carry the average of the seeded evaluations, (80 + 100) / 2 = 90. The player's own
    // evaluation of 80 is shown apart from it.
    EXPECT_EQ(b().eval("document.querySelector('.rating .stars').dataset.rating"), "90");
    EXPECT_EQ(b().eval("document.querySelector('.mine .stars').dataset.rating"), "80");
    // The comment holds quotes, an ampersand and a bold tag. Reading it back with the tag still in
    // it shows that the page wrote it as text and did not turn it into an element.
    EXPECT_EQ(text(".comment p"), "サビの連打に注意! \"quoted\" & <b>bold</b>");
    EXPECT_EQ(count(".top-rank li"), 3);
    shot("chart_detail");

    // The return address sent to the game is the page's own address without scheme, host and port,
    // starting at "/rc/13/". It still holds the token, so the expected value has to be cut from
    // the loaded address and cannot be written as a constant.
    std::string self = b().address();
    struct Case {
        const char* selector;
        const char* method;
        Json::object params;
    };
    const Case cases[] = {
        {".play",
         "openGame",
         {{"yid", Json("c-night")},
          {"vid", Json("m-night")},
          {"return_url", Json(self.substr(self.find("/rc/13/")))}}},
        {".preview",
         "openPreview",
         {{"yid", Json("c-night")},
          {"vid", Json("m-night")},
          {"return_url", Json(self.substr(self.find("/rc/13/")))}}},
        {".share",
         "vazadeShare",
         {{"yid", Json("c-night")}, {"title", Json("Night Drive")}, {"composer_name", Json("Rin")}}},
    };
    for (const Case& c : cases) {
        Json sent = clickCommand(c.selector);
        EXPECT_EQ(sent["method"].string_value(), c.method);
        // Both sides are compared as dumped JSON, so a parameter that is missing, added or of
        // another type fails, not only one with a wrong value.
        EXPECT_EQ(sent["params"].dump(), Json(c.params).dump()) << c.method;
    }

    // Favourite on: the button turns on, nothing goes to the game, the favourites list holds it.
    EXPECT_TRUE(b().click(".fav"));
    // The button's request to the service runs in the background and sends no command that could
    // be waited for, so the test gives it a fixed time. Leaving the page at once could cut the
    // request off before the favourite is stored.
    b().pump(500);
    EXPECT_EQ(b().eval("document.querySelector('.fav').getAttribute('aria-pressed')"), "true");
    EXPECT_TRUE(b().takeCommands(0, 0).empty());
    open("vazade/favorite_list/{t}");
    EXPECT_EQ(b().json("Array.from(document.querySelectorAll('.card')).map(e => e.dataset.chart)"),
              "[\"c-night\"]");
    shot("favourites");
    open("youtube/detail/{t}/verbose/c-night/");
    // The second click is made on a freshly loaded page, so it turns the favourite off only if the
    // page showed the stored state correctly. It also leaves the player with no favourites for the
    // tests that follow.
    EXPECT_TRUE(b().click(".fav"));
    b().pump(500);
    open("vazade/favorite_list/{t}");
    EXPECT_EQ(count(".card"), 0);
    EXPECT_NE(text(".empty").find("お気に入り"), std::string::npos);

    // A chart that does not exist says so.
    open("youtube/detail/{t}/verbose/no-such-chart/");
    // open() expects this load to succeed as well: the answer for an unknown chart is a complete
    // page with its own heading, not a failed navigation.
    EXPECT_EQ(text("h1"), "見つかりません");
}

// Each hostile text sets window.pwned to its own number: 1 for the name, 2 for the chart title, 3
// for the media title, 4 for the search word and 5 in the comment form's test. If a check fails,
// the value in the message tells which text was run as script.
TEST_F(Pages, PlayerTextShowsAsTextWhereverItIsWritten) {
    const char* pages[] = {
        "vazade/search_youtube_vazade/{t}",
        "youtube/detail/{t}/verbose/c-evil/",
        "ranking/ranking_around/{t}/c-night/1/10/result/",
        "youtube/youtube_search/view/{t}",
        "login_info/open_page/uid={t}&type=news",
    };
    for (const char* path : pages) {
        open(path);
        // An image's error handler runs only after its load has failed, which is later than the
        // page's own load. Without the wait a handler that is about to run would be missed. The
        // count of img[onerror] also catches a title that became an element whose handler has not
        // run yet.
        b().pump(200);
        EXPECT_EQ(b().eval("String(window.pwned)"), "undefined") << path;
        EXPECT_EQ(count("img[onerror]"), 0) << path;
    }
    open("youtube/detail/{t}/verbose/c-evil/");
    b().takeCommands(1);  // the load's isSNSIncentiveEnabled
    // Not running is not enough: the text must also arrive unchanged. The title ends in "&amp;" as
    // five literal characters, so a page that wrote it without escaping the ampersand would show a
    // single "&" and fail here.
    EXPECT_EQ(text("h1"), kHostileTitle);
    EXPECT_EQ(text(".by b"), kHostileName);
    EXPECT_EQ(b().eval("document.title"), kHostileTitle);
    Json share = clickCommand(".share");
    // On its way into the command the title passes through the page's script, JSON and
    // percent-encoding. Comparing it with the seeded constant checks that none of these steps
    // loses or doubles an escape.
    EXPECT_EQ(share["params"]["title"].string_value(), kHostileTitle);
    EXPECT_EQ(share["params"]["composer_name"].string_value(), kHostileName);

    open("youtube/youtube_search/view/{t}");
    Json edit = clickCommand("[data-media=m-evil]");
    // The media title ends in a backslash followed by "u2028", six ordinary characters. They have
    // to come back as six characters; if the text were read as a script escape somewhere, a single
    // line separator would arrive instead.
    EXPECT_EQ(edit["params"]["youtube_title"].string_value(), kHostileMedia);

    // A search word comes back in the search field as typed.
    open("vazade/search_youtube_vazade/{t}?q=%22%3E%3Cscript%3Ewindow.pwned%3D4%3C%2Fscript%3E");
    EXPECT_EQ(b().eval("document.querySelector('input[type=search]').value"),
              "\"><script>window.pwned=4</script>");
    EXPECT_EQ(b().eval("String(window.pwned)"), "undefined");
}

TEST_F(Pages, RankingIsCentredOnThePlayersRowAndMarksIt) {
    open("ranking/ranking_around/{t}/c-night/1/10/result/");
    // The 10 in the address is the number of rows asked for. Fourteen accounts have played this
    // chart, so the player in 8th place has enough rows on both sides and the window is full.
    EXPECT_EQ(count(".rank-rows li"), 10);
    EXPECT_EQ(count(".rank-rows li.mine"), 1);
    EXPECT_EQ(text("li.mine .name"), "ミナト");
    EXPECT_EQ(text("li.mine .place"), "8");
    EXPECT_EQ(text("li.mine .score"), "920,000");
    EXPECT_EQ(text(".my-place"), "8");
    shot("ranking");
    EXPECT_EQ(clickCommand(".close")["method"].string_value(), "close");
    // Rows 3 to 12: five above the player, four below.
    EXPECT_EQ(text(".rank-rows li:first-child .place"), "3");
    EXPECT_EQ(text(".rank-rows li:last-child .place"), "12");
    // Other players appear by name only: no user id or game id is anywhere in the page.
    std::string html = b().eval("document.documentElement.outerHTML");
    for (const char* id : {"u-rin", "u-p01", "u-evil", "9u-p01", "u-me"})
        EXPECT_EQ(html.find(id), std::string::npos) << id;

    // A player without a score sees the top of the ranking.
    ASSERT_TRUE(
        w().sql("INSERT OR IGNORE INTO accounts (uid, game_id, name, coins, start_coins, created)"
                " VALUES ('u-new', '1', 'New', 100, 100, 0)"));
    // This account is there but has no result, so there is no row to centre on or to mark. The
    // list starts at place 1 with the 5 rows the address asks for.
    open("ranking/ranking_around/{t}/c-night/1/5/detail/", "u-new");
    EXPECT_EQ(count(".rank-rows li"), 5);
    EXPECT_EQ(count(".rank-rows li.mine"), 0);
    EXPECT_EQ(text(".rank-rows li:first-child .place"), "1");
    EXPECT_EQ(count(".close"), 0) << "only the result's dialog closes";
}

TEST_F(Pages, VideoSearchListsTheLibraryAndStartsTheRecorder) {
    open("youtube/youtube_search/view/{t}");
    EXPECT_EQ(count("[data-media]"), 4);
    shot("video_search");
    Json sent = clickCommand("[data-media=m-run]");
    EXPECT_EQ(sent["method"].string_value(), "openEdit");
    // The duration is the number 61, not the text "61"; the comparison of the dumps would tell the
    // two apart.
    EXPECT_EQ(sent["params"].dump(), Json(Json::object{{"vid", Json("m-run")},
                                                       {"youtube_title", Json("Morning Run")},
                                                       {"youtube_duration", Json(61)}})
                                         .dump());
    // Every item's picture is the thumbnail address the game builds for its media id (read in
    // the page as served: the browser drops a picture that does not load).
    httplib::Client client("127.0.0.1", w().service->port());
    // Fetches the page with a plain HTTP client, which runs no script, so the body is exactly what
    // the service wrote. The seeded media have no thumbnail, and the live document may no longer
    // hold the picture by the time it is read.
    auto served = client.Get(("/rc/13/youtube/youtube_search/view/" + w().token("u-me")).c_str());
    ASSERT_TRUE(served);
    EXPECT_NE(served->body.find("<img src=\"/vi/m-run/default.jpg\""), std::string::npos);

    // Searching tells the game the word, then shows the matches; a word with "/" and "&" too.
    const std::pair<const char*, std::vector<std::string>> words[] = {
        {"night", {"m-night"}}, {"さくら", {"m-sakura"}}, {"a/b&c", {}}};
    for (const auto& word : words) {
        open("youtube/youtube_search/view/{t}");
        // dump() turns the word into a quoted and escaped JSON string, which is also a valid
        // script literal, so any word can be placed in the assignment.
        b().eval(std::string("document.querySelector('.search input').value = ") + Json(word.first).dump());
        // requestSubmit() fires the form's submit event as a real submission does, while submit()
        // would skip it and with it the page's handler that sends the command.
        b().eval("document.querySelector('.search').requestSubmit()");
        std::vector<Json> sent2 = commands(b().takeCommands(1));
        // The page loads afresh in each round and the search itself sends exactly one command. An
        // ASSERT is used because the next lines read sent2[0].
        ASSERT_EQ(sent2.size(), 1u);
        EXPECT_EQ(sent2[0]["method"].string_value(), "setSearchWord");
        EXPECT_EQ(sent2[0]["params"]["searchWord"].string_value(), word.first);
        b().pump(800);
        Json ids = parse(
            b().json("Array.from(document.querySelectorAll('[data-media]')).map(e => e.dataset.media)"));
        std::vector<std::string> got;
        for (const Json& id : ids.array_items()) got.push_back(id.string_value());
        EXPECT_EQ(got, word.second) << word.first;
        EXPECT_EQ(b().eval("document.querySelector('.search input').value"), word.first);
    }
}

TEST_F(Pages, CommentFormMarksARefusedCommentAndSendsTheComment) {
    struct Case {
        const char* query;
        bool refused;
        const char* comment;
    };
    // In the fourth query the "&error=ng_word" is encoded, so it arrives as part of the comment's
    // value: "badword here&error=ng_word". The form has to split it off, mark the refusal and show
    // only "badword here". The last query tries to close the text area early and must come back as
    // its content.
    const Case cases[] = {
        {"", false, ""},
        {"?comment=%E6%A5%BD%E3%81%97%E3%82%93%E3%81%A7", false, "楽しんで"},
        {"?comment=badword%20here&error=ng_word", true, "badword here"},
        // The game appends the refusal to the comment before it percent-encodes it.
        {"?comment=badword%20here%26error%3Dng_word", true, "badword here"},
        {"?comment=%3C%2Ftextarea%3E%3Cscript%3Ewindow.pwned%3D5%3C%2Fscript%3E", false,
         "</textarea><script>window.pwned=5</script>"},
    };
    for (const Case& c : cases) {
        // The form's address has no token and does not lie under /rc/13/, so it is built from the
        // service's root and not with open().
        ASSERT_TRUE(b().load(w().root() + "/rc/ext2/ad/inputVazadeComment.html" + c.query));
        EXPECT_EQ(count("[data-error=ng_word]"), c.refused ? 1 : 0) << c.query;
        EXPECT_EQ(b().eval("document.getElementById('comment').value"), c.comment) << c.query;
        EXPECT_EQ(b().eval("String(window.pwned)"), "undefined");
        if (c.refused) shot("comment_form_refused");
    }
    ASSERT_TRUE(b().load(w().root() +
                         "/rc/ext2/ad/inputVazadeComment.html?comment=%E6%A5%BD%E3%81%97%E3%82%93%E3%81%A7"));
    shot("comment_form");
    // The doubled backslash leaves the escape for the page's script to read, so the text area
    // holds a real line break. The comment in the command must hold that line break too.
    b().eval("document.getElementById('comment').value = '新しい\\nコメント'");
    Json sent = clickCommand("#publish");
    EXPECT_EQ(sent["method"].string_value(), "uploadVazade");
    EXPECT_EQ(sent["params"]["comment"].string_value(), "新しい\nコメント");
    EXPECT_EQ(clickCommand(".btn.ghost")["method"].string_value(), "close");
}

// Posts straight to the service because the form only shows a refusal: the decision is made at the
// upload. A stat of 88 means the comment was refused and 1 means the chart was taken.
TEST_F(Pages, TheServiceRefusesACommentWithARefusedWord) {
    httplib::Client client("127.0.0.1", w().service->port());
    struct Case {
        const char* comment;
        int stat;
    };
    // A refused word anywhere, in any letter case, refuses the upload; the word is set by the
    // service's configuration (here "badword" and "死ね").
    const Case cases[] = {{"a BADWORD inside", 88}, {"死ねばいい", 88}, {"good words only", 1}};
    for (const Case& c : cases) {
        // Sets the account's stored upload time back before every post, so the result of a case
        // depends on its comment alone and not on the upload before it.
        w().sql("UPDATE accounts SET free_upload_time = 0 WHERE uid = 'u-rin'");
        auto res = client.Post("/rc/13/vazade.json/upload_youtube_vazade/",
                               httplib::Params{{"uid", w().token("u-rin")},
                                               {"vid", "m-run"},
                                               {"vazade_data", "1 1000 384 0\n0 0 0 0\n"},
                                               {"vazade_duration", "61"},
                                               {"vazade_level", "2"},
                                               {"comment", c.comment}});
        ASSERT_TRUE(res);
        EXPECT_EQ(parse(res->body)["stat"].int_value(), c.stat) << c.comment;
    }
    // The accepted upload added a chart, which has to go again or it would show up in the chart
    // lists of other tests. No seeded chart of u-rin uses m-run, so the condition matches nothing
    // else.
    w().sql("DELETE FROM charts WHERE composer_uid = 'u-rin' AND video_id = 'm-run'");
}

TEST_F(Pages, TermsFromTheTitleAskForAgreement) {
    // The terms need no account, so there is no token in the address. The "from" value decides
    // whether the button to agree is there: only the title asks for it.
    ASSERT_TRUE(b().load(w().root() + "/rc/13/other.html/links?from=title"));
    EXPECT_GE(count(".terms-text p"), 3);
    shot("terms");
    EXPECT_EQ(clickCommand(".btn.primary")["method"].string_value(), "agreeToTerms");
    ASSERT_TRUE(b().load(w().root() + "/rc/13/other.html/links?from=other"));
    EXPECT_EQ(count(".btn.primary"), 0);
}

TEST_F(Pages, ProfileEditorStoresTheNameAndDrivesTheFirstStart) {
    // An account of its own keeps the renaming away from u-me, whose name other tests check. OR
    // IGNORE lets the insert succeed when the row is already there.
    ASSERT_TRUE(
        w().sql("INSERT OR IGNORE INTO accounts (uid, game_id, name, coins, start_coins, created)"
                " VALUES ('u-fresh', '2', '未設定', 100, 100, 0)"));
    // The "init/" part makes this the first start: saving then sends the name and also opens the
    // calibration. The same form without it, loaded further down, sends the name alone.
    open("profile/edit/{t}/init/", "u-fresh");
    EXPECT_EQ(b().eval("document.getElementById('name').value"), "未設定");
    shot("profile_first_start");
    // A bad name is refused on the page and sends nothing.
    b().eval("document.getElementById('name').value = '   '");
    b().eval("document.getElementById('profile').requestSubmit()");
    b().pump(300);
    EXPECT_EQ(b().eval("document.getElementById('name-error').hidden"), "false");
    EXPECT_TRUE(b().takeCommands(0, 0).empty());

    b().eval("document.getElementById('name').value = 'ユウ<b>'");
    b().eval("document.getElementById('profile').requestSubmit()");
    // Two URLs are waited for because the page sends its commands one after the other; waiting for
    // one could return before the second has come. The order matters too: the name comes first,
    // then the calibration.
    std::vector<Json> sent = commands(b().takeCommands(2));
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].dump(), Json(Json::object{{"method", Json("setUserName")},
                                                {"params", Json(Json::object{{"name", Json("ユウ<b>")}})}})
                                  .dump());
    EXPECT_EQ(sent[1].dump(), Json(Json::object{{"method", Json("openCalibration")},
                                                {"params", Json(Json::object{{"category", Json(0)}})}})
                                  .dump());
    // The service keeps the name: the next load shows it.
    open("profile/edit/{t}/", "u-fresh");
    // The name is read from a new page, so it has made the trip to the service's database and
    // back. The tag in it has to survive as plain characters.
    EXPECT_EQ(b().eval("document.getElementById('name').value"), "ユウ<b>");
    b().eval("document.getElementById('name').value = 'ユウ'");
    b().eval("document.getElementById('profile').requestSubmit()");
    sent = commands(b().takeCommands(1));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["method"].string_value(), "setUserName");
    EXPECT_EQ(b().eval("document.getElementById('saved').hidden"), "false");
}

TEST_F(Pages, SettingsMenuSendsItsCommandsAndShowsAchievementsAndBadges) {
    open("other/top/{t}");
    // Opening the menu asks the game for the badges. Taking that command here keeps it out of the
    // one-command checks for the buttons.
    std::vector<Json> onLoad = commands(b().takeCommands(1));
    ASSERT_EQ(onLoad.size(), 1u);
    EXPECT_EQ(onLoad[0]["method"].string_value(), "getNewBadge");
    EXPECT_EQ(text(".player-name"), "ミナト");
    struct Case {
        const char* label;
        const char* method;
        Json::object params;
    };
    // The calibration opens with category 1 from this menu and with category 0 from the first
    // start of the profile editor, so the two ways in stay distinct.
    const Case cases[] = {
        {"ゲーム設定", "openSetting", {}},
        {"タイミング調整", "openCalibration", {{"category", Json(1)}}},
        {"チュートリアル", "openTutorial", {}},
        {"実績", "getAchievement", {}},
    };
    for (const Case& c : cases) {
        // CSS cannot select by text, so the button is found by its label in the page's script.
        // Only the label's first text node is compared, which leaves out anything else the label
        // holds after it. If no button fits, find() gives undefined, no click takes place and the
        // size check below reports the label.
        std::string js = std::string(
                             "Array.from(document.querySelectorAll('button.menu-row')).find(e => "
                             "e.querySelector('.label').firstChild.textContent === ") +
                         Json(c.label).dump() + ").click()";
        b().eval(js);
        std::vector<Json> sent = commands(b().takeCommands(1));
        ASSERT_EQ(sent.size(), 1u) << c.label;
        EXPECT_EQ(sent[0]["method"].string_value(), c.method);
        EXPECT_EQ(sent[0]["params"].dump(), Json(c.params).dump());
    }
    // The game answers "getAchievement" and "getNewBadge" by calling the page.
    b().eval(
        "setAchievement({\"a01\": {\"status\": \"unlock\", \"value\": 0, \"max\": 0, \"reword\": true},"
        " \"a02\": {\"status\": \"lock\", \"value\": 3, \"max\": 7, \"reword\": false},"
        " \"a03\": {\"status\": \"hidden\", \"value\": 0, \"max\": 0, \"reword\": false}})");
    EXPECT_EQ(b().eval("document.getElementById('achievements').hidden"), "false");
    // Of the three achievements passed in, one has the status "unlock", so the page shows 1 of 3:
    // the locked and the hidden ones count towards the total.
    EXPECT_EQ(text("#ach-count"), "1");
    EXPECT_EQ(text("#ach-total"), "3");
    EXPECT_EQ(count(".medal.unlock"), 1);
    EXPECT_EQ(count(".medal.hidden"), 1);
    b().eval("setNewBadge({\"notification_news_flg\": true, \"notification_present_flg\": false})");
    EXPECT_EQ(b().eval("document.querySelector('[data-badge=news]').hidden"), "false");
    shot("other_top");
    // The second call switches the mark off again, which shows that the page follows each answer
    // and does not merely add marks.
    b().eval("setNewBadge({\"notification_news_flg\": false, \"notification_present_flg\": false})");
    EXPECT_EQ(b().eval("document.querySelector('[data-badge=news]').hidden"), "true");

    // The news link opens the news page: newest first, unread marked.
    EXPECT_TRUE(b().click("a.menu-row[href*=login_info]"));
    b().pump(700);
    // n-1 is dated one day before kNow and n-2 three days before, hence the order. The seeding
    // marks n-2 as read for u-me, so only n-1 carries the mark for new.
    EXPECT_EQ(b().json("Array.from(document.querySelectorAll('[data-news]')).map(e => e.dataset.news)"),
              "[\"n-1\",\"n-2\"]");
    EXPECT_EQ(count("[data-news=n-1] .new"), 1);
    EXPECT_EQ(count("[data-news=n-2] .new"), 0);
    shot("news");
    EXPECT_EQ(text("[data-news=n-2] .news-body"), kHostileName);
}

// Runs as u-rin, for whom the seeding marks nothing as read, so both notices start out unread.
// Reading them here leaves u-me's read state alone, which the settings menu test depends on.
TEST_F(Pages, TheBootNamesTheNewestUnreadNoticeAndTheNewsPageOpensOnIt) {
    httplib::Client client("127.0.0.1", w().service->port());
    // Every boot uses a new token and asks the service again, so calling it after each read shows
    // how the read state changes the answer: first n-1, then n-2, then no notice at all and a flag
    // of 0.
    auto boot = [&] {
        auto res = client.Post("/rc/13/account.json/boot/", httplib::Params{{"uid", w().token("u-rin")}});
        return res ? parse(res->body) : Json();
    };
    Json first = boot();
    EXPECT_EQ(first["news_info"]["id"].string_value(), "n-1");
    EXPECT_EQ(first["news_info"]["contents"].string_value(), "n-1");
    EXPECT_EQ(first["notification_news_flg"].int_value(), 1);
    // The title opens the page with the notice as "type"; the page opens that notice.
    open("login_info/open_page/uid={t}&type=n-2", "u-rin");
    // `open` is the property that tells whether a notice is unfolded. n-2 is open because the
    // address names it, and n-1 because it is unread, although the address does not name it.
    EXPECT_EQ(b().eval("document.querySelector('[data-news=n-2]').open"), "true");
    EXPECT_EQ(b().eval("document.querySelector('[data-news=n-1]').open"), "true") << "unread";
    auto read = [&](const char* id) {
        client.Post("/rc/13/info.json/read/", httplib::Params{{"uid", w().token("u-rin")}, {"news_id", id}});
    };
    read("n-1");
    EXPECT_EQ(boot()["news_info"]["id"].string_value(), "n-2");
    read("n-2");
    Json last = boot();
    EXPECT_TRUE(last["news_info"].is_null());
    EXPECT_EQ(last["notification_news_flg"].int_value(), 0);
}

TEST_F(Pages, SettingsFormShowsTheValuesOfItsAddressAndSendsEachChange) {
    // The game hands its current settings to the page in the address, and the form has to show
    // these values as selected. The token is the uid parameter here and not a part of the path.
    open("other/game_config/?uid={t}&skin=0&bar=0&speed=3&quality=2&buffer=1");
    commands(b().takeCommands(1));  // getNewBadge
    // Gives the value of the selected button in the group that sends `command`. Exactly that group
    // is looked at, because the selector ties the "on" class to the data-command around it.
    auto on = [&](const char* command) {
        return b().eval(std::string("document.querySelector('[data-command=") + command +
                        "] .on').dataset.value");
    };
    EXPECT_EQ(on("setSkin"), "0");
    EXPECT_EQ(on("setbar"), "0");
    EXPECT_EQ(on("setQuality"), "2");
    EXPECT_EQ(on("setIsUseBuffer"), "1");
    EXPECT_EQ(text("#speed"), "3");
    shot("game_config");
    struct Case {
        const char* selector;
        const char* method;
        const char* key;
        Json value;
    };
    // The page's buttons hold texts such as "1", but the commands carry the type of each setting:
    // numbers for skin, speed and quality, true or false for the bar and the buffer. The cases run
    // on one page in this order, so the speed goes from 3 to 4 and back to 3.
    const Case cases[] = {
        {"[data-command=setSkin] [data-value=\"1\"]", "setSkin", "skinNum", Json(1)},
        {"[data-command=setbar] [data-value=\"1\"]", "setbar", "isMove", Json(true)},
        {"[data-step=\"1\"]", "setSpeed", "speed", Json(4)},
        {"[data-step=\"-1\"]", "setSpeed", "speed", Json(3)},
        {"[data-command=setQuality] [data-value=\"3\"]", "setQuality", "quality", Json(3)},
        {"[data-command=setIsUseBuffer] [data-value=\"0\"]", "setIsUseBuffer", "isUse", Json(false)},
    };
    for (const Case& c : cases) {
        Json sent = clickCommand(c.selector);
        EXPECT_EQ(sent["method"].string_value(), c.method);
        EXPECT_EQ(sent["params"].dump(), Json(Json::object{{c.key, c.value}}).dump()) << c.selector;
    }
    // The speed stops at its ends; an unusable value in the address shows the default.
    open("other/game_config/?uid={t}&skin=7&bar=x&speed=8&quality=-1&buffer=1");
    commands(b().takeCommands(1));
    EXPECT_EQ(on("setSkin"), "0");
    EXPECT_EQ(on("setQuality"), "0");
    EXPECT_TRUE(b().click("[data-step=\"1\"]"));
    // This wait is expected to run out, so it is kept to 400 milliseconds instead of the default
    // of three seconds. It still gives a wrongly sent command time to arrive.
    EXPECT_TRUE(b().takeCommands(1, 400).empty());
    EXPECT_EQ(text("#speed"), "8");
}

TEST_F(Pages, RecommendationBadgeSendsPermanentLinkAndShowsThePresent) {
    ASSERT_TRUE(b().load(w().root() + "/recommend_view/open?uid=" + w().token("u-me") +
                         "&owner=SelectScene&os=linux&ver=1.0.0&recommend_num=3"));
    EXPECT_EQ(text(".badge-button .count"), "3");
    shot("recommend_badge");
    // The present shows from the start and is taken away only when the game calls the page with
    // false. The sharing mark on the detail page works the other way round and starts hidden.
    EXPECT_EQ(b().eval("document.querySelector('[data-ad-incentive]').hidden"), "false");
    EXPECT_EQ(clickCommand(".badge-button")["method"].string_value(), "permanent_link");
    b().eval("setADIncentiveEnabled(false)");
    EXPECT_EQ(b().eval("document.querySelector('[data-ad-incentive]').hidden"), "true");
}

TEST_F(Pages, SharedLinkShowsTheChartAndReopensTheGame) {
    // QM_URLOUT + "info/?parameter=" + urlEncode("S.method=openVazade;S.yid=" + yid) + "/".
    ASSERT_TRUE(b().load(w().root() + "/info/?parameter=S.method%3dopenVazade%3bS.yid%3dc-night/"));
    EXPECT_EQ(text("h1"), "Night Drive");
    shot("shared_link");
    // This browser is a desktop one: the game's own scheme.
    EXPECT_EQ(b().eval("document.querySelector('.open-app').getAttribute('href')"),
              "quilmora://open/?method=openVazade&yid=c-night");
    httplib::Client client("127.0.0.1", w().service->port());
    // The link into the game depends on the user agent of the request. The shared browser reports
    // a desktop, so the Android form, an intent address, is fetched with a plain client that names
    // a phone.
    auto phone = client.Get("/info/?parameter=S.method%3dopenVazade%3bS.yid%3dc-night/",
                            {{"User-Agent", "Mozilla/5.0 (Linux; Android 14; Pixel 8)"}});
    ASSERT_TRUE(phone);
    EXPECT_NE(phone->body.find("intent://open/#Intent;scheme=quilmora;S.method=openVazade;S.yid=c-night;end"),
              std::string::npos);
    // In turn: a method other than openVazade, a chart id with a space in it, no parameter at all,
    // and an id without a method. Each one gets the not-found page and not a link into the game.
    const char* bad[] = {"S.method%3dother%3bS.yid%3dc-night/", "S.method%3dopenVazade%3bS.yid%3dc%20night/",
                         "", "S.yid%3dnone/"};
    for (const char* parameter : bad) {
        ASSERT_TRUE(b().load(w().root() + "/info/?parameter=" + parameter));
        EXPECT_EQ(text("h1"), "見つかりません") << parameter;
    }
}

TEST_F(Pages, OddAddressesGetAPageOrAClearRefusal) {
    httplib::Client client("127.0.0.1", w().service->port());
    const std::string t = w().token("u-me");
    struct Case {
        std::string path;
        int status;
    };
    // Texts that are not UTF-8 may be refused at the door (400) or answered with a page.
    constexpr int kPageOrRefusal = -1;
    // Values that cannot be used, such as a huge page number, a speed beyond any integer range or
    // a negative count, still give a page with status 200. A chart or link that does not exist
    // gives 404, and a missing token 403.
    const Case gets[] = {
        {"/rc/13/vazade/search_youtube_vazade/" + t + "?page=99999999999&sort=%00&q=%ff%fe%00",
         kPageOrRefusal},
        {"/rc/13/vazade/search_youtube_vazade/" + t + "?q=" + std::string(3000, 'a'), 200},
        {"/rc/13/youtube/detail/" + t + "/verbose/%27%3B--/", 404},
        {"/rc/13/ranking/ranking_around/" + t + "/c-night/1/9999/result/", 200},
        {"/rc/13/ranking/ranking_around/" + t + "/c-night/0/0/result/", 200},
        {"/rc/13/other/game_config/?uid=", 403},
        {"/rc/13/other/game_config/?uid=" + t + "&speed=99999999999999&skin=-", 200},
        {"/info/?parameter=%%%%", 404},
        {"/info/", 404},
        {"/rc/ext2/ad/inputVazadeComment.html?comment=%E3%81&error=", kPageOrRefusal},
        {"/rc/13/login_info/open_page/uid=" + t + "&type=%2F..%2F..%2Fetc%2Fpasswd", 200},
        {"/recommend_view/open?uid=" + t + "&recommend_num=-5", 200},
        {"/rc/13/youtube/youtube_search/view/" + t + "/%00%ff", kPageOrRefusal},
    };
    for (const Case& c : gets) {
        auto res = client.Get(c.path.c_str());
        ASSERT_TRUE(res) << c.path;
        if (c.status == kPageOrRefusal) {
            EXPECT_TRUE(res->status == 200 || res->status == 400) << c.path << " " << res->status;
        } else {
            EXPECT_EQ(res->status, c.status) << c.path;
        }
    }
    auto res = client.Get(("/rc/13/ranking/ranking_around/" + t + "/c-night/1/9999/result/").c_str());
    size_t rows = 0;
    // Counts the rows in the raw markup. The search starts one character after the previous hit,
    // so no hit is counted twice. 9999 rows were asked for, but only the 14 seeded accounts have a
    // score on this chart.
    for (size_t at = 0; (at = res->body.find("class=\"place", at)) != std::string::npos; ++at) ++rows;
    EXPECT_EQ(rows, 14u) << "every player, at most 50 rows";

    // The fourth name is 13 full-width digits, which take 39 bytes in UTF-8. It is refused
    // although it has fewer bytes than the first name's 65, so names are not measured by one byte
    // limit near 64 alone.
    const std::pair<std::string, int> names[] = {{std::string(65, 'a'), 400},
                                                 {"two\nlines", 400},
                                                 {"", 400},
                                                 {"１２３４５６７８９０１２３", 400},
                                                 {"Ok name", 200}};
    for (const auto& n : names) {
        auto saved =
            client.Post(("/rc/13/profile/edit/" + t + "/save").c_str(), httplib::Params{{"name", n.first}});
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->status, n.second) << n.first;
    }
    // The last name in the list was accepted and replaced the player's own. Other tests check for
    // the seeded name, so it is put back.
    client.Post(("/rc/13/profile/edit/" + t + "/save").c_str(), httplib::Params{{"name", "ミナト"}});
    auto fav =
        client.Post(("/rc/13/vazade/favorite/" + t + "/no-chart/").c_str(), httplib::Params{{"on", "1"}});
    ASSERT_TRUE(fav);
    EXPECT_EQ(fav->status, 404);
}

TEST_F(Pages, AStaleOrForeignTokenNeverOpensAPageWithoutTheSameAccountsSession) {
    const std::string list = "vazade/search_youtube_vazade/{t}";
    // Pages opened by earlier tests may have left a session cookie, and with one the stale token
    // below would be let in.
    b().clearCookies();
    // A first load with a token past its window is refused.
    open(list, "u-me", 301);
    EXPECT_EQ(text("h1"), "ページの有効期限が切れました");
    EXPECT_EQ(count(".card"), 0);
    // A fresh token opens the session; the page's links go on working after the token ages.
    open(list, "u-me", 0);
    std::string detail = b().eval("document.querySelector('[data-chart=c-night]').href");
    // The link still holds the token from the first page, now 2000 seconds old and far past the
    // 301 seconds refused above. It works only because the fresh token opened a session for the
    // same account.
    w().now = kNow + 2000;
    ASSERT_TRUE(b().load(detail));
    EXPECT_EQ(text("h1"), "Night Drive");
    EXPECT_EQ(text(".my-best"), "920,000");
    // The session is the player's: a stale token of another account is refused, and a fresh
    // one shows that account's own data.
    open(list, "u-rin", 301);
    EXPECT_EQ(text("h1"), "ページの有効期限が切れました");
    open("youtube/detail/{t}/verbose/c-night/", "u-rin", 0);
    // 990,000 is u-rin's best score, the top of the seeded ranking. Seeing 920,000 here would mean
    // that the page followed the old session and not the token.
    EXPECT_EQ(text(".my-best"), "990,000");
    // A token that does not open, or names no account, says so.
    ASSERT_TRUE(b().load(w().root() + "/rc/13/vazade/search_youtube_vazade/not-a-token"));
    EXPECT_EQ(text("h1"), "プレイヤーを確認できません");
    // This token is sealed with the right key and fresh, but no account has the uid. It gets the
    // same answer as a text that is no token at all.
    open(list, "u-nobody", 0);
    EXPECT_EQ(text("h1"), "プレイヤーを確認できません");
    // Without the cookie the stale link is refused again.
    b().clearCookies();
    // The very link that worked before the cookies were cleared is refused now, which shows that
    // the session and nothing else had kept it alive.
    ASSERT_TRUE(b().load(detail));
    EXPECT_EQ(text("h1"), "ページの有効期限が切れました");
    shot("expired");
}

TEST_F(Pages, TheSampleContentShowsWithItsPictures) {
    // A service as a player first meets it: the sample songs and their charts.
    char tmpl[] = "/tmp/qm_pages_samples_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl;
    // A second service with a folder of its own, so the samples do not mix with the seeded rows.
    // Port 0 lets the system choose a free port. No test clock is set, which is why the token
    // below is stamped with the real time.
    service::ServiceOptions o;
    o.port = 0;
    o.dataDir = dir;
    o.tokenKey = kKey;
    o.samplesDir = QM_PAGE_SAMPLES;
    o.logSink = [](const std::string&) {};
    service::QuilmoraService samples(o);
    std::string error;
    ASSERT_TRUE(samples.start(error)) << error;
    httplib::Client client("127.0.0.1", samples.port());
    // This database has no seeded accounts, so a player is created through the service's own
    // interface. Its uid then goes into a token sealed with the same key the service was given.
    auto created = client.Post("/rc/13/account.json/create/", httplib::Params{{"username", "Player"}});
    ASSERT_TRUE(created);
    const std::string uid = parse(created->body)["uid"].string_value();
    ASSERT_FALSE(uid.empty());
    const std::string root = "http://127.0.0.1:" + std::to_string(samples.port()) + "/rc/13/";
    const std::string t = token::sealStamped(uid, static_cast<long>(std::time(nullptr)), kKey);
    // Every card's picture loads (a made thumbnail, not the cover behind it).
    auto picturesLoaded = [&](const std::string& selector) {
        // Checks up to 100 times with 100 milliseconds between, about ten seconds in all. The
        // script gives loaded/total, such as "3/5", and the loop ends when both halves are equal.
        // "0/0" is equal as well but means that nothing matched, so it does not count as loaded.
        for (int i = 0; i < 100; ++i) {
            std::string state =
                b().eval("(function(){var a=document.querySelectorAll('" + selector +
                         "');var n=0;a.forEach(function(e){var im=e.querySelector('img');if(im&&im.complete&&"
                         "im.naturalWidth>0)n++;});return n+'/'+a.length;})()");
            if (!state.empty() && state.substr(0, state.find('/')) == state.substr(state.find('/') + 1) &&
                state != "0/0") {
                return state;
            }
            b().pump(100);
        }
        return std::string("timeout");
    };
    ASSERT_TRUE(b().load(root + "vazade/search_youtube_vazade/" + t));
    EXPECT_GE(count(".card"), 1);
    EXPECT_NE(picturesLoaded(".card"), "timeout");
    shot("chart_list_samples");
    ASSERT_TRUE(b().load(root + "youtube/youtube_search/view/" + t));
    EXPECT_GE(count("[data-media]"), 1);
    EXPECT_NE(picturesLoaded("[data-media]"), "timeout");
    shot("video_search_samples");
    std::string first = b().eval("document.querySelector('[data-media]').dataset.media");
    Json sent = clickCommand("[data-media]");
    EXPECT_EQ(sent["params"]["vid"].string_value(), first);
    EXPECT_GT(sent["params"]["youtube_duration"].int_value(), 0);
    // The service is stopped before its folder is deleted, so that it is no longer using the files
    // in it.
    samples.stop();
    std::string cmd = "rm -rf " + dir;
    EXPECT_EQ(system(cmd.c_str()), 0);
}

TEST_F(Pages, PagesSpeakEnglishWhenTheGamesLanguageIsNotJapanese) {
    struct Case {
        const char* locale;
        const char* newest;
        const char* title;
    };
    const Case cases[] = {
        {"ja_JP", "新着", "譜面をさがす"}, {"en_US", "New", "Find charts"}, {"fr_FR", "New", "Find charts"}};
    for (const Case& c : cases) {
        // The language is decided from the user agent of the request, so it has to be set before
        // the page is opened. The fixture's SetUp() goes back to Japanese for the next test.
        b().setUserAgent(gameUserAgent(c.locale));
        open("vazade/search_youtube_vazade/{t}");
        EXPECT_EQ(text(".chip[data-sort=new]"), c.newest) << c.locale;
        EXPECT_EQ(b().eval("document.title"), c.title) << c.locale;
    }
    b().setUserAgent(gameUserAgent("en_US"));
    open("youtube/detail/{t}/verbose/c-night/");
    // Only the first four characters are compared, so whatever the button shows after the word
    // does not matter.
    EXPECT_EQ(text(".play").substr(0, 4), "Play");
    shot("chart_detail_en");
}

TEST_F(Pages, HouseAdPagesReportTheirCreativesAndSendTheGamesCommands) {
    open("ad/reward/ADL_TOP?uid={t}");
    const int cards = count(".ad-card");
    // The newest charts, then the game's three features.
    EXPECT_GT(cards, 3);
    // Each card reports itself once when shown, so the number of cards is also the number of
    // commands to wait for. Taking them all here leaves the list empty for the tap that follows.
    std::vector<Json> shown = commands(b().takeCommands(size_t(cards)));
    ASSERT_EQ(shown.size(), size_t(cards));
    for (const Json& c : shown) {
        EXPECT_EQ(c["method"].string_value(), "showOwnAd");
        EXPECT_EQ(c["params"]["adLocation"].string_value(), "ADL_TOP");
        EXPECT_EQ(c["params"]["appli_id_to"].string_value(), "quilmora");
    }
    EXPECT_EQ(b().eval("document.querySelector('[data-ad-incentive]').hidden"), "false");
    shot("ad_reward_wall");
    Json tap = clickCommand(".ad-card");
    EXPECT_EQ(tap["method"].string_value(), "touchOwnAd");
    // The tap is on the first card and must name the creative of the first report, which ties the
    // order of the reports to the order of the cards.
    EXPECT_EQ(tap["params"]["creativeId"].string_value(), shown[0]["params"]["creativeId"].string_value());
    Json close = clickCommand(".ad-close");
    EXPECT_EQ(close["method"].string_value(), "closeAd");
    EXPECT_EQ(close["params"]["surface"].string_value(), "reward");

    struct Surface {
        const char* path;
        const char* shotName;
        int cards;
    } surfaces[] = {{"ad/banner/ADL_OTHER?uid={t}", "ad_banner", 1},
                    {"ad/interstitial/ADL_TOP?uid={t}", "ad_interstitial", 1},
                    {"ad/offer?uid={t}&location=ADL_TOP", "ad_offer", 3}};
    for (const Surface& s : surfaces) {
        open(s.path);
        EXPECT_EQ(count(".ad-card"), s.cards) << s.path;
        // The reports of the cards are taken and dropped, so that they do not mix with those of
        // the next surface.
        b().takeCommands(size_t(s.cards));
        shot(s.shotName);
    }
    // A placement the game does not name is no page.
    open("ad/banner/adl_top?uid={t}");
    EXPECT_EQ(text("h1"), "見つかりません");
}

TEST_F(Pages, TheRecommendationWallMarksItsEntriesSeen) {
    httplib::Client client("127.0.0.1", w().service->port());
    auto status = [&] {
        auto res = client.Get(("/rc/13/ad/status?uid=" + w().token("u-p01")).c_str());
        return res && res->status == 200 ? parse(res->body) : Json();
    };
    // No other test opens an advertising page as u-p01, so its entries are still unseen at this
    // point and the unread count has to be above zero.
    Json before = status();
    const int unread = before["recommend_unread_count"].int_value();
    EXPECT_GT(unread, 0);
    EXPECT_TRUE(before["recommend_disp_status"].bool_value());
    open("ad/recommend/ADL_PERMANENT?uid={t}", "u-p01");
    // The wall may show fewer cards than there are unread entries, so the number of marked cards
    // is the smaller of the two counts.
    EXPECT_EQ(count(".ad-new"), std::min(unread, count(".ad-card")));
    // Waits for the reports of all cards before the status is asked for again, so the count is
    // read after the page has finished its work.
    b().takeCommands(size_t(count(".ad-card")));
    shot("ad_recommend_wall");
    EXPECT_EQ(status()["recommend_unread_count"].int_value(), 0);
    open("ad/recommend/ADL_PERMANENT?uid={t}", "u-p01");
    EXPECT_EQ(count(".ad-new"), 0);
    b().takeCommands(size_t(count(".ad-card")));
}

TEST_F(Pages, MeasurementsAreKeptForTheTokensPlayerAndOddOnesRefused) {
    httplib::Client client("127.0.0.1", w().service->port());
    // Gives the HTTP status, or 0 when no answer came. None of the checks expects 0, so a lost
    // connection fails the test instead of being overlooked.
    auto report = [&](const std::string& token, const std::string& kind, const std::string& creative) {
        auto res = client.Post(("/rc/13/ad/event/" + token).c_str(),
                               httplib::Params{{"kind", kind}, {"location", "ADL_TOP"},
                                               {"appli_id_to", "quilmora"}, {"creative_id", creative}});
        return res ? res->status : 0;
    };
    // Here the token is good and the kind is not, which gives 400. In the next line the kind is
    // good and the token ten days old, which gives 403.
    EXPECT_EQ(report(w().token("u-p02"), "bogus", "x"), 400);
    EXPECT_EQ(report(w().token("u-p02", 10 * 24 * 3600), "touch", "x"), 403);
    // Every creative of the offer wall tried: the wall has nothing left to offer.
    open("ad/reward/ADL_TOP?uid={t}", "u-p02");
    const int cards = count(".ad-card");
    std::vector<Json> shown = commands(b().takeCommands(size_t(cards)));
    // Reports a touch for every creative the wall showed. Only with the last one is nothing left
    // untried, which turns reward_all_install_flg on and leaves no card marked as new.
    for (const Json& c : shown)
        EXPECT_EQ(report(w().token("u-p02"), "touch", c["params"]["creativeId"].string_value()), 200);
    auto res = client.Get(("/rc/13/ad/status?uid=" + w().token("u-p02")).c_str());
    ASSERT_TRUE(res);
    EXPECT_TRUE(parse(res->body)["reward_all_install_flg"].bool_value());
    open("ad/reward/ADL_TOP?uid={t}", "u-p02");
    EXPECT_EQ(count(".ad-new"), 0);
    b().takeCommands(size_t(cards));
    // Another player has tried none.
    res = client.Get(("/rc/13/ad/status?uid=" + w().token("u-rin")).c_str());
    ASSERT_TRUE(res);
    EXPECT_FALSE(parse(res->body)["reward_all_install_flg"].bool_value());
}

TEST_F(Pages, PlayGamesAchievementsAndLeaderboardShowProgressAndPlaces) {
    ASSERT_TRUE(w().sql("INSERT INTO play_games_players (player, secret_hash, name, created) VALUES"
                        " ('pg-ann', 'h', 'アン', 0), ('pg-bob', 'h', '<b>Bob</b>', 0), ('pg-cy', 'h', 'Cy', 0)"));
    // The ids come from the protocol's own tables, so the test does not have to change when an id
    // does. Only the key numbers 1, 7 and 28 are fixed here.
    const std::string id1 = protocol::achievementId(1), id7 = protocol::achievementId(7),
                      id28 = protocol::achievementId(28);
    ASSERT_TRUE(w().sql("INSERT INTO play_games_achievements (player, achievement_id, steps, unlocked) VALUES"
                        " ('pg-ann', '" + id1 + "', 0, 1), ('pg-ann', '" + id7 + "', 42, 0), ('pg-ann', '" + id28 +
                        "', 0, 1)"));
    // Bob leads with 7000. Cy and アン both have 5000, but Cy's score was submitted earlier (1
    // against 2). The expected places are therefore 1, 2 and 2, with Cy listed before アン.
    ASSERT_TRUE(w().sql("INSERT INTO play_games_scores (leaderboard, player, score, submitted) VALUES"
                        " ('weekly', 'pg-ann', 5000, 2), ('weekly', 'pg-bob', 7000, 1), ('weekly', 'pg-cy', 5000, 1)"));
    ASSERT_TRUE(b().load(w().root() + "/" + protocol::kPlayGamesAchievementsPage + "pg-ann"));
    EXPECT_EQ(count("li.achievement"), 30);
    EXPECT_EQ(count("li.achievement.unlocked"), 2);  // keys 1 and 28; key 7 is on its way
    EXPECT_EQ(text(".rank-head p"), "アン · 2 / 30");
    // Key 7 has 42 of its 100 steps and is not unlocked, so it shows its progress but is left out
    // of the "2 / 30" in the heading.
    EXPECT_EQ(text("li[data-id=\"" + id7 + "\"] .score"), "42 / 100");
    // A secret achievement says what it is once unlocked; the other secret one stays hidden.
    EXPECT_EQ(text("li[data-id=\"" + id28 + "\"] .name"), "スコア末尾468");
    EXPECT_EQ(text("li[data-id=\"" + protocol::achievementId(29) + "\"] .name"), "シークレット実績");
    shot("play_games_achievements");

    ASSERT_TRUE(b().load(w().root() + "/" + protocol::kPlayGamesLeaderboardPage + "weekly"));
    EXPECT_EQ(count(".rank-rows li"), 3);
    // The name is stored with a bold tag and must be read back with it, as on the service's other
    // pages.
    EXPECT_EQ(text(".rank-rows li:first-child .name"), "<b>Bob</b>");
    // Equal scores share a place; the earlier one is listed first.
    EXPECT_EQ(text(".rank-rows li:nth-child(2) .name"), "Cy");
    EXPECT_EQ(text(".rank-rows li:nth-child(3) .place"), "2");
    EXPECT_EQ(text(".rank-head p"), "weekly");  // a board the game does not have: its id

    // The game's own boards go by their names.
    const std::string score = protocol::leaderboardId(protocol::LEADERBOARD_SCORE);
    ASSERT_TRUE(w().sql("INSERT INTO play_games_scores (leaderboard, player, score, submitted) VALUES"
                        " ('" + score + "', 'pg-ann', 912345, 2), ('" + score + "', 'pg-bob', 1000000, 1), ('" + score +
                        "', 'pg-cy', 640210, 1)"));
    ASSERT_TRUE(b().load(w().root() + "/" + protocol::kPlayGamesLeaderboardPage + score));
    EXPECT_EQ(text(".rank-head p"), "スコア");
    EXPECT_EQ(text(".rank-rows li:nth-child(2) .score"), "912,345");
    shot("play_games_leaderboard");
    ASSERT_TRUE(b().load(w().root() + "/" + protocol::kPlayGamesLeaderboardPage +
                         protocol::leaderboardId(protocol::LEADERBOARD_COMBO)));
    // Nothing was submitted to this board. It still loads and shows its name, with an empty list.
    EXPECT_EQ(text(".rank-head p"), "最大コンボ");
    EXPECT_EQ(count(".rank-rows li"), 0);
}


}  // namespace
}  // namespace pagetest
