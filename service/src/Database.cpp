#include "service/src/Database.h"

#include <cstdio>

namespace service {

namespace {
const char* const kSchema[] = {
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
};
}  // namespace

void SqlValue::bind(sqlite3_stmt* statement, int index) const {
    if (mIsText) {
        sqlite3_bind_text(statement, index, mText.data(), static_cast<int>(mText.size()), SQLITE_TRANSIENT);
    } else {
        sqlite3_bind_int64(statement, index, mInt);
    }
}

const std::string& SqlRow::text(size_t column) const {
    static const std::string empty;
    return column < mTexts.size() ? mTexts[column] : empty;
}

Database::~Database() {
    if (mDb) sqlite3_close(mDb);
}

bool Database::open(const std::string& path, std::string& error) {
    if (sqlite3_open_v2(path.c_str(), &mDb, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        error = mDb ? sqlite3_errmsg(mDb) : "out of memory";
        return false;
    }
    sqlite3_busy_timeout(mDb, 5000);
    // WAL with NORMAL synchronisation survives a killed process; only a power loss may drop
    // the last transactions.
    auto rows = query("PRAGMA journal_mode=WAL");
    if (rows.empty() || rows[0].text(0) != "wal") {
        error = "the database cannot use WAL mode";
        return false;
    }
    if (!run("PRAGMA synchronous=NORMAL") || !run("PRAGMA foreign_keys=ON")) {
        error = sqlite3_errmsg(mDb);
        return false;
    }
    for (const char* sql : kSchema) {
        if (!run(sql)) {
            error = sqlite3_errmsg(mDb);
            return false;
        }
    }
    return true;
}

bool Database::step(const char* sql, const std::vector<SqlValue>& params, std::vector<SqlRow>* rows) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(mDb, sql, -1, &statement, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "quilmora-service: SQL error %s in %s\n", sqlite3_errmsg(mDb), sql);
        return false;
    }
    for (size_t i = 0; i < params.size(); ++i) params[i].bind(statement, static_cast<int>(i + 1));
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        if (!rows) continue;
        SqlRow row;
        int columns = sqlite3_column_count(statement);
        for (int c = 0; c < columns; ++c) {
            row.mInts.push_back(sqlite3_column_int64(statement, c));
            const unsigned char* text = sqlite3_column_text(statement, c);
            int length = sqlite3_column_bytes(statement, c);
            row.mTexts.emplace_back(text ? reinterpret_cast<const char*>(text) : "", text ? length : 0);
        }
        rows->push_back(std::move(row));
    }
    sqlite3_finalize(statement);
    if (rc != SQLITE_DONE) {
        std::fprintf(stderr, "quilmora-service: SQL error %s in %s\n", sqlite3_errmsg(mDb), sql);
        return false;
    }
    return true;
}

bool Database::run(const char* sql, const std::vector<SqlValue>& params) {
    return step(sql, params, nullptr);
}

std::vector<SqlRow> Database::query(const char* sql, const std::vector<SqlValue>& params, bool* ok) {
    std::vector<SqlRow> rows;
    bool done = step(sql, params, &rows);
    if (ok) *ok = done;
    return rows;
}

int Database::changes() const {
    return sqlite3_changes(mDb);
}

WriteTransaction::WriteTransaction(Database& db) : mDb(db), mOpen(db.run("BEGIN IMMEDIATE")) {}

WriteTransaction::~WriteTransaction() {
    if (mOpen) mDb.run("ROLLBACK");
}

bool WriteTransaction::commit() {
    if (!mOpen) return false;
    mOpen = false;
    return mDb.run("COMMIT");
}

}  // namespace service
