#include "tests/pages/PageFixture.h"

#include <stdlib.h>

#include "service/src/Database.h"

namespace pagetest {

namespace {
// Accounts: the player looking at the pages, a composer, one with a hostile name, and the
// field of a ranking.
struct Seed {
    const char* uid;
    const char* name;
};
const Seed kAccounts[] = {
    {"u-me", "ミナト"}, {"u-rin", "Rin"},  {"u-evil", kHostileName}, {"u-p01", "Aoi"}, {"u-p02", "Haru"},
    {"u-p03", "Kai"},   {"u-p04", "Mio"},  {"u-p05", "Nagi"},        {"u-p06", "Ren"}, {"u-p07", "Sora"},
    {"u-p08", "Tomo"},  {"u-p09", "Yuki"}, {"u-p10", "Zen"},         {"u-p11", "Emi"},
};

// A chart text of 3 taps, a flick, a trace of three points (one note) and a base line command.
const char* kChartText =
    "1 1000 384 0\n1 1500 230 0\n1 2000 537 0\n2 2500 384 1\n4 3000 76 0\n4 3100 100 0\n4 3200 130 1\n"
    "30 3500 0 3\n0 0 0 0\n";
}  // namespace

std::string World::page(const std::string& pathWithT, const std::string& uid, long age) const {
    std::string path = pathWithT;
    size_t at = path.find("{t}");
    if (at != std::string::npos) path.replace(at, 3, token(uid, age));
    return root() + "/rc/13/" + path;
}

bool World::sql(const std::string& statement) const {
    service::Database db;
    std::string error;
    return db.open(dir + "/quilmora.db", error) && db.run(statement.c_str());
}

bool World::start(std::string& error) {
    char tmpl[] = "/tmp/qm_pages_XXXXXX";
    if (!mkdtemp(tmpl)) {
        error = "no temporary folder";
        return false;
    }
    dir = tmpl;
    service::ServiceOptions o;
    o.port = 0;
    o.dataDir = dir;
    o.tokenKey = kKey;
    o.clock = [this] { return static_cast<double>(now.load()); };
    o.logSink = [](const std::string&) {};
    o.refusedWords = {"badword", "死ね"};
    service = std::make_unique<service::QuilmoraService>(o);
    if (!service->start(error)) return false;

    service::Database db;
    if (!db.open(dir + "/quilmora.db", error)) return false;
    bool ok = true;
    for (const Seed& a : kAccounts) {
        ok &= db.run(
            "INSERT INTO accounts (uid, game_id, name, coins, start_coins, created) VALUES (?, ?, ?, 100, "
            "100, ?)",
            {a.uid, std::string("9") + a.uid, a.name, kNow - 1000});
    }
    struct Chart {
        const char* id;
        const char* owner;
        const char* video;
        const char* title;
        int level;
        long uploaded;
        const char* comment;
    };
    const Chart charts[] = {
        {"c-night", "u-rin", "m-night", "Night Drive", 7, kNow - 300,
         "サビの連打に注意! \"quoted\" & <b>bold</b>"},
        {"c-evil", "u-evil", "m-evil", kHostileTitle, 3, kNow - 200, kHostileName},
        {"c-sakura", "u-rin", "m-sakura", "さくら舞う", 12, kNow - 100, ""},
        {"c-mine", "u-me", "m-night", "", 5, kNow - 400, ""},
    };
    for (const Chart& c : charts) {
        ok &= db.run(
            "INSERT INTO charts (vazade_id, composer_uid, video_id, vazade_data, vazade_level, "
            "vazade_duration,"
            " composer_comment, youtube_title, coin_value, uploaded) VALUES (?, ?, ?, ?, ?, 95, ?, ?, -10, "
            "?)",
            {c.id, c.owner, c.video, kChartText, c.level, c.comment, c.title, c.uploaded});
    }
    // Night Drive: every account has played it, best scores falling from 990000 by 10000 a
    // place (the player is 8th); a second, lower play of the player does not count.
    for (size_t i = 0; i < sizeof(kAccounts) / sizeof(kAccounts[0]); ++i) {
        size_t place = i == 0 ? 7 : (i <= 7 ? i - 1 : i);
        long score = 990000 - static_cast<long>(place) * 10000;
        ok &= db.run(
            "INSERT INTO results (uid, play_serial_no, yid, score, rank, stored) VALUES (?, 1, 'c-night', ?, "
            "?, ?)",
            {kAccounts[i].uid, score, place < 3 ? 6 : 5, kNow});
    }
    ok &= db.run("INSERT INTO results VALUES ('u-me', 2, 'c-night', 12345, 1, ?)", {kNow});
    ok &= db.run("INSERT INTO results VALUES ('u-rin', 3, 'c-sakura', 777777, 5, ?)", {kNow});
    ok &= db.run("INSERT INTO evaluations VALUES ('u-me', 'c-night', 80), ('u-rin', 'c-night', 100)");
    ok &= service::rebuildBestScores(db);
    // The media library's rows (the pages need no files).
    ok &= db.run(
        "CREATE TABLE IF NOT EXISTS media (id TEXT PRIMARY KEY, title TEXT NOT NULL, duration INTEGER NOT "
        "NULL,"
        " duration_ms INTEGER NOT NULL, kind TEXT NOT NULL, mime TEXT NOT NULL, file TEXT NOT NULL,"
        " thumbnail TEXT NOT NULL, bytes INTEGER NOT NULL, added INTEGER NOT NULL)");
    const std::pair<std::string, long> media[] = {
        {"m-night", 95}, {"m-sakura", 130}, {"m-run", 61}, {"m-evil", 200}};
    const std::string titles[] = {"Night Drive", "さくら舞う", "Morning Run", kHostileMedia};
    for (size_t i = 0; i < 4; ++i) {
        ok &= db.run(
            "INSERT INTO media (id, title, duration, duration_ms, kind, mime, file, thumbnail, bytes, added)"
            " VALUES (?, ?, ?, ?, 'audio', 'audio/ogg', ?, '', 0, ?)",
            {media[i].first, titles[i], media[i].second, media[i].second * 1000, media[i].first + ".ogg",
             kNow});
    }
    ok &= db.run(
        "INSERT INTO page_news VALUES ('n-1', ?, 'メンテナンスのお知らせ', '12月28日 2:00〜4:00 "
        "にメンテナンスを行います。',"
        " 'Maintenance', 'Maintenance on 28 Dec, 2:00-4:00.'), ('n-2', ?, 'quilmora へようこそ', ?, "
        "'Welcome', ?)",
        {kNow - 86400, kNow - 3 * 86400, kHostileName, kHostileName});
    ok &= db.run("INSERT INTO news_read VALUES ('u-me', 'n-2')");
    if (!ok) {
        error = "seeding failed";
        return false;
    }
    browser = std::make_unique<PageBrowser>(540, 960);
    browser->setUserAgent(gameUserAgent("ja_JP"));
    return true;
}

void World::stop() {
    browser.reset();
    if (service) service->stop();
    service.reset();
    if (!dir.empty()) {
        std::string cmd = "rm -rf " + dir;
        // A folder left behind in /tmp is harmless; nothing to report from a teardown.
        [[maybe_unused]] int rc = system(cmd.c_str());
    }
}

std::string gameUserAgent(const std::string& locale) {
    // WebKit takes only a user agent of product tokens and comments, so the suffix's ":::" is
    // left out here; the language is read from the suffix's ";locale; " either way.
    return "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko) quilmora (app_version; "
           "1.0.0;locale; " +
           locale + ";device; desktop;os; linux;tz; +0900;)";
}

}  // namespace pagetest
