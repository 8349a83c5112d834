#pragma once
// The service's storage: one connection to either an SQLite file (the default, WAL mode) or a
// PostgreSQL server (libpq). Both speak the same SQL subset with `?` placeholders; every
// statement takes bound parameters only (no outside text is ever pasted into SQL) and is
// prepared once per connection and kept. Rows are read as integers or texts.
#include <cstdint>
#include <memory>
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

    bool isText() const { return mIsText; }
    int64_t integer() const { return mInt; }
    const std::string& text() const { return mText; }

  private:
    bool mIsText;
    int64_t mInt = 0;
    std::string mText;
};

// A result row; a column reads as 0 or "" when it is NULL. A true/false column reads as 1/0.
class SqlRow {
  public:
    int64_t integer(size_t column) const { return column < mInts.size() ? mInts[column] : 0; }
    const std::string& text(size_t column) const;
    size_t size() const { return mTexts.size(); }
    void add(int64_t integer, std::string text) {
        mInts.push_back(integer);
        mTexts.push_back(std::move(text));
    }

  private:
    std::vector<int64_t> mInts;
    std::vector<std::string> mTexts;
};

// What a database engine does for the Database below.
class SqlBackend {
  public:
    virtual ~SqlBackend() = default;
    // Runs one statement; rows (when given) receive its result. False and `error` set on failure.
    virtual bool execute(const std::string& sql, const std::vector<SqlValue>& params, std::vector<SqlRow>* rows,
                         std::string& error) = 0;
    virtual int changes() const = 0;
    virtual bool hasTable(const std::string& name) = 0;
    // The statement that starts a write transaction.
    virtual const char* beginWrite() const = 0;
    // A statement (taking the account's uid) that makes concurrent write transactions of one
    // account wait for each other; empty when beginWrite() already serialises every writer.
    virtual const char* lockAccount() const = 0;
    // A statement that makes concurrent schema migrations wait for each other; may be empty.
    virtual const char* lockSchema() const = 0;
};

class Database {
  public:
    enum class Kind { Sqlite, Postgres };

    Database() = default;
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens `target`: a postgresql:// (or postgres://) URL, else the path of an SQLite file
    // (created when missing). Then brings the schema to the newest version.
    bool open(const std::string& target, std::string& error);
    Kind kind() const { return mKind; }
    static bool isPostgresUrl(const std::string& target);

    // Runs one statement with its parameters; returns false (and logs) on an SQL error.
    bool run(const char* sql, const std::vector<SqlValue>& params = {});
    bool run(const std::string& sql, const std::vector<SqlValue>& params = {}) { return run(sql.c_str(), params); }
    // Runs one query and returns every row; `ok` (when given) is false on an SQL error.
    std::vector<SqlRow> query(const char* sql, const std::vector<SqlValue>& params = {}, bool* ok = nullptr);
    std::vector<SqlRow> query(const std::string& sql, const std::vector<SqlValue>& params = {},
                              bool* ok = nullptr) {
        return query(sql.c_str(), params, ok);
    }
    // Rows changed by the last statement.
    int changes() const;
    bool hasTable(const std::string& name);
    // The schema version the database is at (see Schema.cpp).
    int schemaVersion();

    SqlBackend& backend() { return *mBackend; }

  private:
    std::unique_ptr<SqlBackend> mBackend;
    Kind mKind = Kind::Sqlite;
};

// A write transaction that rolls back unless committed. With an account's uid it also holds
// that account against the write transactions of other connections until it ends.
class WriteTransaction {
  public:
    explicit WriteTransaction(Database& db, const std::string& account = "");
    ~WriteTransaction();
    bool ok() const { return mOpen; }
    bool commit();

  private:
    Database& mDb;
    bool mOpen;
};

// Brings the schema to the newest version (each step once, in order, in one transaction).
bool migrateSchema(Database& db, std::string& error);

// Recomputes every player's best score per chart from the stored results (for rows written
// into `results` by other means than the service's calls, such as a hand-made fixture).
bool rebuildBestScores(Database& db);

}  // namespace service
