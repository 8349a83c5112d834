#pragma once
// PostgreSQL behind the Database through libpq: one connection, every statement prepared once
// per connection (named server-side statements) and kept; a lost connection is opened again
// on the next statement.
#include <libpq-fe.h>

#include <string>
#include <unordered_map>

#include "service/src/Database.h"

namespace service {

class PostgresBackend : public SqlBackend {
  public:
    ~PostgresBackend() override;
    bool open(const std::string& url, std::string& error);

    bool execute(const std::string& sql, const std::vector<SqlValue>& params, std::vector<SqlRow>* rows,
                 std::string& error) override;
    int changes() const override { return mChanges; }
    bool hasTable(const std::string& name) override;
    // READ COMMITTED: each statement sees what was committed before it, and an UPDATE ... WHERE
    // re-checks its condition on the newest row, so "state = 'open'" closes a coin transaction
    // once only and "coins = coins + ?" never loses a concurrent move. What a transaction reads
    // and then decides on (the balance, the open transaction, the next present time) is one
    // account's, and that account's row is locked first (lockAccount), so two processes never
    // decide on the same stale reading. No serialisation failures, hence no retry loops.
    const char* beginWrite() const override { return "BEGIN ISOLATION LEVEL READ COMMITTED"; }
    const char* lockAccount() const override { return "SELECT 1 FROM accounts WHERE uid = ? FOR UPDATE"; }
    const char* lockSchema() const override { return "SELECT pg_advisory_xact_lock(72101)"; }

    // The statement as PostgreSQL reads it: `?` placeholders become $1, $2, ... and ?N becomes $N (outside
    // quoted text) and INTEGER columns of a new table become BIGINT (SQLite's are 64-bit).
    static std::string translate(const std::string& sql);

  private:
    bool connected(std::string& error);

    PGconn* mConn = nullptr;
    std::unordered_map<std::string, std::string> mPrepared;
    int mChanges = 0;
    bool mInTransaction = false;
    // The connection was lost inside a transaction: its statements are refused until it is
    // rolled back, so that none of its later statements runs on its own in the new connection.
    bool mLostTransaction = false;
};

}  // namespace service
