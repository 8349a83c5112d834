/*
 * Runs SQL on one SQLite connection, keeping each prepared statement in a map keyed by its text.
 * open() has to succeed before execute(), which binds, steps and resets the kept statement so that
 * the next call with the same text can reuse it.
 */
#include "service/src/SqliteBackend.h"

namespace service {

SqliteBackend::~SqliteBackend() {
    // Statements go first: sqlite3_close refuses a connection that still has unfinalized ones.
    for (auto& s : mStatements) sqlite3_finalize(s.second);
    if (mDb) sqlite3_close(mDb);
}

bool SqliteBackend::open(const std::string& path, std::string& error) {
    if (sqlite3_open_v2(path.c_str(), &mDb, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        // A failed open usually still hands back a handle; it holds the message and is closed by
        // the destructor.
        error = mDb ? sqlite3_errmsg(mDb) : "out of memory";
        return false;
    }
    sqlite3_busy_timeout(mDb, 5000);
    // WAL with NORMAL synchronisation survives a killed process; only a power loss may drop
    // the last transactions.
    std::vector<SqlRow> rows;
    if (!execute("PRAGMA journal_mode=WAL", {}, &rows, error)) return false;
    if (rows.empty() || rows[0].text(0) != "wal") {
        error = "the database cannot use WAL mode";
        return false;
    }
    return execute("PRAGMA synchronous=NORMAL", {}, nullptr, error) &&
           execute("PRAGMA foreign_keys=ON", {}, nullptr, error);
}

bool SqliteBackend::execute(const std::string& sql, const std::vector<SqlValue>& params, std::vector<SqlRow>* rows,
                            std::string& error) {
    sqlite3_stmt*& statement = mStatements[sql];
    if (!statement && sqlite3_prepare_v2(mDb, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
        error = sqlite3_errmsg(mDb);
        mStatements.erase(sql);
        return false;
    }
    for (size_t i = 0; i < params.size(); ++i) {
        const SqlValue& p = params[i];
        int index = static_cast<int>(i + 1);
        if (p.isText()) {
            sqlite3_bind_text(statement, index, p.text().data(), static_cast<int>(p.text().size()), SQLITE_TRANSIENT);
        } else {
            sqlite3_bind_int64(statement, index, p.integer());
        }
    }
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        if (!rows) continue;
        SqlRow row;
        int columns = sqlite3_column_count(statement);
        for (int c = 0; c < columns; ++c) {
            // The text is fetched before its byte count, so the count is for the UTF-8 form; SQL
            // NULL becomes an empty string and 0.
            const unsigned char* text = sqlite3_column_text(statement, c);
            int length = sqlite3_column_bytes(statement, c);
            row.add(sqlite3_column_int64(statement, c),
                    std::string(text ? reinterpret_cast<const char*>(text) : "", text ? length : 0));
        }
        rows->push_back(std::move(row));
    }
    if (rc != SQLITE_DONE) error = sqlite3_errmsg(mDb);
    // Needed after failures too: a statement left unreset can hold its lock and refuses new
    // bindings.
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    return rc == SQLITE_DONE;
}

bool SqliteBackend::hasTable(const std::string& name) {
    std::vector<SqlRow> rows;
    std::string error;
    return execute("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?", {name}, &rows, error) &&
           !rows.empty();
}

}  // namespace service
