// The versioned schema of the service's database, the same for SQLite and PostgreSQL. Each step
// runs once, in order, inside one write transaction with the version it reaches, so a process
// killed half-way leaves the previous version and processes starting together migrate once.
// A database made before the versions were counted holds the tables of step 1 already: its
// statements only create what is missing.
#include <cstdio>

#include "service/src/Database.h"

namespace service {

namespace {
const char* const kFillBestScores =
    "INSERT INTO chart_best (yid, uid, best, best_rank)"
    " SELECT b.yid, b.uid, b.best, (SELECT MAX(r.rank) FROM results r WHERE r.yid = b.yid AND"
    " r.uid = b.uid AND r.score = b.best)"
    " FROM (SELECT yid, uid, MAX(score) AS best FROM results GROUP BY yid, uid) b";

struct Step {
    int version;
    std::vector<const char*> statements;
};

const std::vector<Step>& steps() {
    static const std::vector<Step> all = {
        {1,
         {
             "CREATE TABLE IF NOT EXISTS accounts ("
             " uid TEXT PRIMARY KEY, game_id TEXT NOT NULL, name TEXT NOT NULL,"
             " coins INTEGER NOT NULL CHECK (coins >= 0), start_coins INTEGER NOT NULL,"
             " timing_msec INTEGER NOT NULL DEFAULT 0, free_upload_time INTEGER NOT NULL DEFAULT 0,"
             " push_token TEXT NOT NULL DEFAULT '', ad_next INTEGER NOT NULL DEFAULT 0,"
             " sns_next INTEGER NOT NULL DEFAULT 0, notification INTEGER NOT NULL DEFAULT 0,"
             " news INTEGER NOT NULL DEFAULT 0, present INTEGER NOT NULL DEFAULT 0,"
             " created INTEGER NOT NULL)",
             // kind: play, upload, reward. state: open, committed, rolledback.
             "CREATE TABLE IF NOT EXISTS coin_transactions ("
             " id TEXT PRIMARY KEY, uid TEXT NOT NULL, kind TEXT NOT NULL, yid TEXT NOT NULL DEFAULT '',"
             " amount INTEGER NOT NULL, state TEXT NOT NULL, opened INTEGER NOT NULL,"
             " closed INTEGER NOT NULL DEFAULT 0, close_count INTEGER NOT NULL DEFAULT 0)",
             "CREATE INDEX IF NOT EXISTS coin_transactions_open ON coin_transactions (uid, state)",
             "CREATE TABLE IF NOT EXISTS charts ("
             " vazade_id TEXT PRIMARY KEY, composer_uid TEXT NOT NULL, video_id TEXT NOT NULL,"
             " vazade_data TEXT NOT NULL, vazade_level INTEGER NOT NULL, vazade_duration INTEGER NOT NULL,"
             " composer_comment TEXT NOT NULL, youtube_title TEXT NOT NULL DEFAULT '',"
             " youtube_published_at INTEGER NOT NULL DEFAULT 0, coin_value INTEGER NOT NULL,"
             " uploaded INTEGER NOT NULL)",
             "CREATE TABLE IF NOT EXISTS results ("
             " uid TEXT NOT NULL, play_serial_no INTEGER NOT NULL, yid TEXT NOT NULL, score INTEGER NOT NULL,"
             " rank INTEGER NOT NULL, stored INTEGER NOT NULL, PRIMARY KEY (uid, play_serial_no))",
             "CREATE INDEX IF NOT EXISTS results_chart ON results (yid, uid, score)",
             "CREATE TABLE IF NOT EXISTS evaluations ("
             " uid TEXT NOT NULL, yid TEXT NOT NULL, point INTEGER NOT NULL, PRIMARY KEY (uid, yid))",
             "CREATE TABLE IF NOT EXISTS achievements ("
             " uid TEXT NOT NULL, achievement_id TEXT NOT NULL, stored INTEGER NOT NULL,"
             " PRIMARY KEY (uid, achievement_id))",
             "CREATE TABLE IF NOT EXISTS news_read ("
             " uid TEXT NOT NULL, news_id TEXT NOT NULL, PRIMARY KEY (uid, news_id))",
             "CREATE TABLE IF NOT EXISTS applilink ("
             " uid TEXT PRIMARY KEY, reward_disp_status TEXT NOT NULL, reward_all_install_flg TEXT NOT NULL,"
             " recommend_disp_status TEXT NOT NULL, recommend_unread_count INTEGER NOT NULL)",
             // Settings every process reads: the seeding mark, the maintenance and forced-update
             // switches.
             "CREATE TABLE IF NOT EXISTS service_meta (name TEXT PRIMARY KEY, value TEXT NOT NULL)",
         }},
        // Each player's best score on each chart (and the best rank among the results with it),
        // kept with every stored result: a place in a ranking is a count over the index
        // (yid, best) instead of a scan of every result of the chart.
        {2,
         {
             "CREATE TABLE IF NOT EXISTS chart_best ("
             " yid TEXT NOT NULL, uid TEXT NOT NULL, best INTEGER NOT NULL, best_rank INTEGER NOT NULL,"
             " PRIMARY KEY (yid, uid))",
             "CREATE INDEX IF NOT EXISTS chart_best_score ON chart_best (yid, best)",
             kFillBestScores,
         }},
        // The Play Games stand-in of the desktop: players, their achievements, leaderboard
        // scores and saved games (slot 0 the snapshot, slot 1 a conflicting commit).
        {3,
         {
             "CREATE TABLE IF NOT EXISTS play_games_players ("
             " player TEXT PRIMARY KEY, secret_hash TEXT NOT NULL, name TEXT NOT NULL, created BIGINT NOT NULL)",
             "CREATE TABLE IF NOT EXISTS play_games_achievements ("
             " player TEXT NOT NULL, achievement_id TEXT NOT NULL, steps INTEGER NOT NULL, unlocked INTEGER NOT NULL,"
             " PRIMARY KEY (player, achievement_id))",
             "CREATE TABLE IF NOT EXISTS play_games_scores ("
             " leaderboard TEXT NOT NULL, player TEXT NOT NULL, score BIGINT NOT NULL, submitted BIGINT NOT NULL,"
             " PRIMARY KEY (leaderboard, player))",
             "CREATE INDEX IF NOT EXISTS play_games_scores_rank ON play_games_scores (leaderboard, score)",
             "CREATE TABLE IF NOT EXISTS play_games_snapshots ("
             " player TEXT NOT NULL, name TEXT NOT NULL, slot INTEGER NOT NULL, version BIGINT NOT NULL,"
             " modified BIGINT NOT NULL, description TEXT NOT NULL, contents TEXT NOT NULL,"
             " PRIMARY KEY (player, name, slot))",
         }},
    };
    return all;
}
}  // namespace

bool rebuildBestScores(Database& db) {
    WriteTransaction tx(db);
    return tx.ok() && db.run("DELETE FROM chart_best") && db.run(kFillBestScores) && tx.commit();
}

int Database::schemaVersion() {
    auto rows = query("SELECT MAX(version) FROM schema_version");
    return rows.empty() ? 0 : static_cast<int>(rows[0].integer(0));
}

bool migrateSchema(Database& db, std::string& error) {
    WriteTransaction tx(db);
    const char* lock = db.backend().lockSchema();
    if (!tx.ok() || (*lock && !db.run(lock)) ||
        !db.run("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)")) {
        error = "the database schema cannot be read";
        return false;
    }
    int current = db.schemaVersion();
    for (const Step& step : steps()) {
        if (step.version <= current) continue;
        for (const char* sql : step.statements) {
            if (!db.run(sql)) {
                error = "the database schema cannot be brought to version " + std::to_string(step.version);
                return false;
            }
        }
        if (!db.run("INSERT INTO schema_version (version) VALUES (?)", {step.version})) {
            error = "the database schema version cannot be written";
            return false;
        }
    }
    if (!tx.commit()) {
        error = "the database schema cannot be written";
        return false;
    }
    return true;
}

}  // namespace service
