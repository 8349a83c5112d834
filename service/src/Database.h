#pragma once
// A small SQLite layer for the service: one connection in WAL mode, statements with bound
// parameters only (no outside text is ever pasted into SQL), rows read as integers or texts.
#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <vector>

namespace service {

// One bound parameter: an integer or a text.
class SqlValue {
  public:
    SqlValue(long long v) : mIsText(false), mInt(v) {}
    SqlValue(int v) : mIsText(false), mInt(v) {}
    SqlValue(long v) : mIsText(false), mInt(v) {}
    SqlValue(std::string v) : mIsText(true), mText(std::move(v)) {}
    SqlValue(const char* v) : mIsText(true), mText(v) {}

    void bind(sqlite3_stmt* statement, int index) const;

  private:
    bool mIsText;
    int64_t mInt = 0;
    std::string mText;
};

// A result row; a column reads as 0 or "" when it is NULL.
class SqlRow {
  public:
    int64_t integer(size_t column) const { return column < mInts.size() ? mInts[column] : 0; }
    const std::string& text(size_t column) const;

  private:
    friend class Database;
    std::vector<int64_t> mInts;
    std::vector<std::string> mTexts;
};

class Database {
  public:
    Database() = default;
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens (creating when needed) the database file in WAL mode and creates the tables.
    bool open(const std::string& path, std::string& error);

    // Runs one statement with its parameters; returns false (and logs) on an SQL error.
    bool run(const char* sql, const std::vector<SqlValue>& params = {});
    // Runs one query and returns every row; `ok` (when given) is false on an SQL error.
    std::vector<SqlRow> query(const char* sql, const std::vector<SqlValue>& params = {}, bool* ok = nullptr);
    // Rows changed by the last statement.
    int changes() const;

  private:
    bool step(const char* sql, const std::vector<SqlValue>& params, std::vector<SqlRow>* rows);

    sqlite3* mDb = nullptr;
};

// A write transaction (BEGIN IMMEDIATE) that rolls back unless committed.
class WriteTransaction {
  public:
    explicit WriteTransaction(Database& db);
    ~WriteTransaction();
    bool ok() const { return mOpen; }
    bool commit();

  private:
    Database& mDb;
    bool mOpen;
};

}  // namespace service
