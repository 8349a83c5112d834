/*
 * Copies an SQLite database of the service into a PostgreSQL one, table by table, behind a small
 * command line. runMigrateCommand reads the options, opens the source and then the target, and
 * hands both to copyDatabase. That function creates the module tables on both sides, refuses a
 * target with accounts, and moves the rows inside one WriteTransaction on the target. A failing
 * step ends the command with exit code 1, and the row counts are printed only after the commit.
 */
#include "service/src/MigrateCommand.h"

#include <cstdio>
#include <cstring>

#include "service/src/Database.h"
#include "service/src/MediaLibrary.h"
#include "service/src/PageData.h"
#include "service/src/PageSession.h"

namespace service {

namespace {
const char* kUsage =
    "usage: quilmora-service migrate --data-dir DIR --database postgresql://...\n"
    "       quilmora-service migrate --from FILE --database postgresql://...\n"
    "\n"
    "Copies every account, coin transaction, chart, result, session and media entry of the SQLite\n"
    "database DIR/quilmora.db (or FILE) into the PostgreSQL database of the URL, in one transaction.\n"
    "The target must hold no accounts yet; its tables are created when missing. The media files\n"
    "stay in DIR/media: serve with the same --data-dir.\n";

// The tables of the service, parents before children; schema_version is the target's own.
const char* const kTables[] = {"accounts",   "charts",          "coin_transactions", "results",
                               "chart_best", "evaluations",     "achievements",      "news_read",
                               "applilink",  "service_meta",    "media",             "page_favourites",
                               "page_news",  "page_sessions",   "play_games_players", "play_games_achievements",
                               "play_games_scores", "play_games_snapshots"};

// Runs on both databases: a source without one of these tables then reads as empty, and the target
// has a place for the rows.
bool prepareModuleTables(Database& db) {
    return MediaLibrary::prepare(db) && preparePageTables(db) && preparePageSessions(db);
}
}  // namespace

bool copyDatabase(Database& from, Database& to, std::string& report, std::string& error) {
    if (!prepareModuleTables(from) || !prepareModuleTables(to)) {
        error = "the tables cannot be created";
        return false;
    }
    // The tables above are created before this check, so a refused target keeps them.
    if (!to.query("SELECT 1 FROM accounts LIMIT 1").empty()) {
        error = "the target database holds accounts already";
        return false;
    }
    // Every error return below leaves before commit(), so a failure halfway never commits the
    // tables written up to then.
    WriteTransaction tx(to);
    if (!tx.ok()) {
        error = "the target database cannot start a transaction";
        return false;
    }
    // A table absent from kTables is left out without a message, so a new table of the service has
    // to be added there.
    for (const char* table : kTables) {
        // The column names come from the source's own schema, never from outside input.
        std::vector<std::string> columns;
        for (const SqlRow& c : from.query(std::string("PRAGMA table_info(") + table + ")")) columns.push_back(c.text(1));
        // No columns means the source has no such table; it is skipped and gets no report line.
        if (columns.empty()) continue;
        std::string names, marks;
        for (const std::string& c : columns) {
            names += (names.empty() ? "" : ", ") + c;
            marks += marks.empty() ? "?" : ", ?";
        }
        // Columns a and b give "(a, b) VALUES (?, ?)". The SELECT uses the same name list, so
        // values match by name even if the target orders its columns differently.
        std::string insert = std::string("INSERT INTO ") + table + " (" + names + ") VALUES (" + marks + ")";
        bool ok = false;
        auto rows = from.query(std::string("SELECT ") + names + " FROM " + table, {}, &ok);
        if (!ok) {
            error = std::string("the table ") + table + " cannot be read";
            return false;
        }
        for (const SqlRow& r : rows) {
            std::vector<SqlValue> values;
            for (size_t i = 0; i < r.size(); ++i) values.emplace_back(r.text(i));
            if (!to.run(insert, values)) {
                error = std::string("a row of ") + table + " cannot be written";
                return false;
            }
        }
        report += std::string(table) + " " + std::to_string(rows.size()) + "\n";
    }
    if (!tx.commit()) {
        error = "the copy cannot be committed";
        return false;
    }
    return true;
}

int runMigrateCommand(int argc, char** argv) {
    std::string source, target;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Null for the last argument, so an option without its value ends as a bad option with
        // exit code 2.
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if ((arg == "--data-dir" || arg == "--from" || arg == "--database") && value) {
            // Steps over the value, which would otherwise be read as the next option.
            ++i;
            if (arg == "--database") {
                target = value;
            } else {
                source = arg == "--from" ? std::string(value) : std::string(value) + "/quilmora.db";
            }
        } else {
            std::fprintf(stderr, "quilmora-service migrate: bad option %s\n%s", arg.c_str(), kUsage);
            return 2;
        }
    }
    if (source.empty() || !Database::isPostgresUrl(target)) {
        std::fprintf(stderr, "quilmora-service migrate: a source and a postgresql:// target are needed\n%s", kUsage);
        return 2;
    }
    Database from, to;
    std::string error, report;
    // The chain stops at the first failure, so the target is not opened when the source cannot be.
    if (!from.open(source, error) || !to.open(target, error) || !copyDatabase(from, to, report, error)) {
        std::fprintf(stderr, "quilmora-service migrate: %s\n", error.c_str());
        return 1;
    }
    std::fputs(report.c_str(), stdout);
    return 0;
}

}  // namespace service
