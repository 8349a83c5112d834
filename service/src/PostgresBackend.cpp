/*
 * Runs SQL on one libpq connection, which open must have made first. execute checks the
 * connection, rewrites the statement for PostgreSQL, prepares it on first use unless it is a plain
 * command, sends the values as text and copies the answer into rows. The map of prepared names
 * belongs to the current connection and is emptied before a reconnect. Two flags follow the
 * transaction, so that a connection lost inside one makes later statements fail until it is ended.
 */
#include "service/src/PostgresBackend.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace service {

namespace {
// PostgreSQL sends a boolean as the text t or f, which strtoll would read as 0; columns of this
// type are turned into 1 or 0 instead.
const unsigned kBoolOid = 16;

void quiet(void*, const char*) {}

// Statements that change no rows and take no parameters (transaction control, tables) are sent
// as they are; everything else is prepared.
bool isPlainCommand(const std::string& sql) {
    for (const char* word : {"BEGIN", "COMMIT", "ROLLBACK", "CREATE", "ALTER", "DROP"}) {
        if (sql.rfind(word, 0) == 0) return true;
    }
    return false;
}
}  // namespace

PostgresBackend::~PostgresBackend() {
    if (mConn) PQfinish(mConn);
}

bool PostgresBackend::open(const std::string& url, std::string& error) {
    mConn = PQconnectdb(url.c_str());
    if (!mConn || PQstatus(mConn) != CONNECTION_OK) {
        // libpq returns null when it cannot even allocate the connection; any other failure leaves
        // an object that holds the message and that the destructor frees.
        error = mConn ? PQerrorMessage(mConn) : "out of memory";
        while (!error.empty() && error.back() == '\n') error.pop_back();
        return false;
    }
    // "relation already exists, skipping" and the like are not worth a log line.
    PQsetNoticeProcessor(mConn, quiet, nullptr);
    return true;
}

// PQstatus tells the last known state and sends nothing, so a cut shows only after a statement has
// failed on it.
bool PostgresBackend::connected(std::string& error) {
    if (PQstatus(mConn) == CONNECTION_OK) return true;
    // The server went away (restarted, or the connection was cut): prepared statements went
    // with it.
    mPrepared.clear();
    PQreset(mConn);
    if (PQstatus(mConn) == CONNECTION_OK) return true;
    error = PQerrorMessage(mConn);
    return false;
}

std::string PostgresBackend::translate(const std::string& sql) {
    std::string out;
    int next = 1;
    char quote = 0;
    for (size_t i = 0; i < sql.size(); ++i) {
        char ch = sql[i];
        if (quote) {
            if (ch == quote) quote = 0;
            out += ch;
        } else if (ch == '\'' || ch == '"') {
            quote = ch;
            out += ch;
        } else if (ch == '?' && i + 1 < sql.size() && std::isdigit(static_cast<unsigned char>(sql[i + 1]))) {
            out += '$';  // ?NNN names its parameter: the same number in PostgreSQL
        } else if (ch == '?') {
            // Marks inside quotes are not counted: `a = ? AND b = '?' AND c = ?` takes $1 and $2.
            out += "$" + std::to_string(next++);
        } else {
            out += ch;
        }
    }
    if (out.rfind("CREATE TABLE", 0) == 0) {
        for (size_t at = 0; (at = out.find(" INTEGER", at)) != std::string::npos; at += 7) {
            out.replace(at, 8, " BIGINT");
        }
    }
    return out;
}

bool PostgresBackend::execute(const std::string& sql, const std::vector<SqlValue>& params,
                              std::vector<SqlRow>* rows, std::string& error) {
    bool ends = sql == "COMMIT" || sql == "ROLLBACK";
    if (mLostTransaction) {
        // COMMIT and ROLLBACK both end the refusal, but with different answers: the server has
        // already dropped the work, so a rollback has succeeded and a commit has failed.
        if (ends) mLostTransaction = false;
        error = "the connection to the database was lost inside the transaction";
        return sql == "ROLLBACK";
    }
    if (!connected(error)) return false;
    PGresult* result = nullptr;
    if (params.empty() && isPlainCommand(sql)) {
        result = PQexec(mConn, translate(sql).c_str());
    } else {
        auto found = mPrepared.find(sql);
        if (found == mPrepared.end()) {
            // Entries leave the map all at once, so its size plus one is a name not yet in use on
            // this connection.
            std::string name = "q" + std::to_string(mPrepared.size() + 1);
            PGresult* prepared = PQprepare(mConn, name.c_str(), translate(sql).c_str(), 0, nullptr);
            bool ok = PQresultStatus(prepared) == PGRES_COMMAND_OK;
            if (!ok) error = PQresultErrorMessage(prepared);
            PQclear(prepared);
            if (!ok) {
                if (PQstatus(mConn) != CONNECTION_OK) {
                    mLostTransaction = mInTransaction;
                    mInTransaction = false;
                    std::string ignored;
                    connected(ignored);
                }
                return false;
            }
            found = mPrepared.emplace(sql, name).first;
        }
        // Every value goes as text: the server reads it as the type of its place.
        std::vector<std::string> texts(params.size());
        // These point into `texts`, which has its full size before the loop, so no later growth
        // moves the strings.
        std::vector<const char*> values(params.size());
        for (size_t i = 0; i < params.size(); ++i) {
            texts[i] = params[i].isText() ? params[i].text() : std::to_string(params[i].integer());
            values[i] = texts[i].c_str();
        }
        result = PQexecPrepared(mConn, found->second.c_str(), static_cast<int>(params.size()), values.data(),
                                nullptr, nullptr, 0);
    }
    ExecStatusType status = PQresultStatus(result);
    bool ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
    if (!ok) {
        error = PQresultErrorMessage(result);
        while (!error.empty() && error.back() == '\n') error.pop_back();
    } else {
        const char* tuples = PQcmdTuples(result);
        mChanges = tuples && *tuples ? std::atoi(tuples) : 0;
        if (rows && status == PGRES_TUPLES_OK) {
            int count = PQntuples(result), columns = PQnfields(result);
            for (int r = 0; r < count; ++r) {
                SqlRow row;
                for (int c = 0; c < columns; ++c) {
                    // SQL NULL comes out as an empty text and the integer 0, so a caller cannot
                    // tell it from an empty text.
                    const char* text = PQgetisnull(result, r, c) ? "" : PQgetvalue(result, r, c);
                    int64_t integer = PQftype(result, c) == kBoolOid ? (text[0] == 't' ? 1 : 0)
                                                                      : std::strtoll(text, nullptr, 10);
                    row.add(integer, text);
                }
                rows->push_back(std::move(row));
            }
        }
    }
    PQclear(result);
    if (ends) {
        mInTransaction = false;
    } else if (ok && sql.rfind("BEGIN", 0) == 0) {
        mInTransaction = true;
    }
    // Comes after the flags are updated: a COMMIT that loses the connection has failed itself and
    // leaves nothing to refuse, while another statement in the transaction starts the refusal. The
    // reconnect does not repeat the statement.
    if (!ok && PQstatus(mConn) != CONNECTION_OK) {
        if (mInTransaction) mLostTransaction = true;
        mInTransaction = false;
        std::string ignored;
        connected(ignored);
    }
    return ok;
}

// A failed query answers false as well.
bool PostgresBackend::hasTable(const std::string& name) {
    std::vector<SqlRow> rows;
    std::string error;
    return execute("SELECT 1 FROM information_schema.tables WHERE table_schema = current_schema() AND "
                   "table_name = ?",
                   {name}, &rows, error) &&
           !rows.empty();
}

}  // namespace service
