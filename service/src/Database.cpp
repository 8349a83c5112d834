/*
 * Gives the service one way to run SQL whatever the engine: open picks the backend from the form
 * of the target, and run and query pass statements to it and log failures. open must succeed
 * first. WriteTransaction sends its statements through the same Database, so they share that
 * connection.
 */
#include "service/src/Database.h"

#include <cstdio>

#include "service/src/PostgresBackend.h"
#include "service/src/SqliteBackend.h"

namespace service {

const std::string& SqlRow::text(size_t column) const {
    static const std::string empty;
    return column < mTexts.size() ? mTexts[column] : empty;
}

Database::~Database() = default;

bool Database::isPostgresUrl(const std::string& target) {
    return target.rfind("postgresql://", 0) == 0 || target.rfind("postgres://", 0) == 0;
}

bool Database::open(const std::string& target, std::string& error) {
    if (isPostgresUrl(target)) {
        auto pg = std::make_unique<PostgresBackend>();
        if (!pg->open(target, error)) return false;
        // The backend is kept only once it has opened.
        mBackend = std::move(pg);
        mKind = Kind::Postgres;
    } else {
        auto lite = std::make_unique<SqliteBackend>();
        if (!lite->open(target, error)) return false;
        mBackend = std::move(lite);
        mKind = Kind::Sqlite;
    }
    // The migration works through this same object, so the backend must already be in place. If it
    // fails, the backend is dropped and later statements report failure.
    if (!migrateSchema(*this, error)) {
        mBackend.reset();
        return false;
    }
    return true;
}

bool Database::run(const char* sql, const std::vector<SqlValue>& params) {
    std::string error;
    if (mBackend && mBackend->execute(sql, params, nullptr, error)) return true;
    std::fprintf(stderr, "quilmora-service: SQL error %s in %s\n", error.c_str(), sql);
    return false;
}

std::vector<SqlRow> Database::query(const char* sql, const std::vector<SqlValue>& params, bool* ok) {
    std::vector<SqlRow> rows;
    std::string error;
    bool done = mBackend && mBackend->execute(sql, params, &rows, error);
    if (!done) std::fprintf(stderr, "quilmora-service: SQL error %s in %s\n", error.c_str(), sql);
    // Lets a caller tell a failed query from one that found no rows.
    if (ok) *ok = done;
    return rows;
}

int Database::changes() const {
    return mBackend ? mBackend->changes() : 0;
}

bool Database::hasTable(const std::string& name) {
    return mBackend && mBackend->hasTable(name);
}

WriteTransaction::WriteTransaction(Database& db, const std::string& account)
    : mDb(db), mOpen(db.run(db.backend().beginWrite())) {
    const char* lock = db.backend().lockAccount();
    if (mOpen && !account.empty() && *lock) mOpen = db.run(lock, {account});
}

WriteTransaction::~WriteTransaction() {
    if (mOpen) mDb.run("ROLLBACK");
}

bool WriteTransaction::commit() {
    if (!mOpen) return false;
    // Cleared before COMMIT, so the destructor sends no second ROLLBACK and a repeated commit
    // returns false.
    mOpen = false;
    if (mDb.run("COMMIT")) return true;
    mDb.run("ROLLBACK");
    return false;
}

}  // namespace service
