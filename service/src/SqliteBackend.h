#pragma once
// SQLite behind the Database: one connection in WAL mode, every statement prepared once and kept.
#include <sqlite3.h>

#include <string>
#include <unordered_map>

#include "service/src/Database.h"

namespace service {

class SqliteBackend : public SqlBackend {
  public:
    ~SqliteBackend() override;
    bool open(const std::string& path, std::string& error);

    bool execute(const std::string& sql, const std::vector<SqlValue>& params, std::vector<SqlRow>* rows,
                 std::string& error) override;
    int changes() const override { return sqlite3_changes(mDb); }
    bool hasTable(const std::string& name) override;
    // BEGIN IMMEDIATE takes the one write lock at once, so every write transaction runs alone
    // (serialisable) and none fails half-way on a lock it could not upgrade.
    const char* beginWrite() const override { return "BEGIN IMMEDIATE"; }
    const char* lockAccount() const override { return ""; }
    const char* lockSchema() const override { return ""; }

  private:
    sqlite3* mDb = nullptr;
    std::unordered_map<std::string, sqlite3_stmt*> mStatements;
};

}  // namespace service
