/*
 * Makes a schema over a short-lived connection of its own and hands back the server's URL extended
 * with that schema.
 */
#include "TestDatabase.h"

#include <libpq-fe.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace service_test {

bool usingPostgres() {
    const char* url = std::getenv("QUILMORA_TEST_POSTGRES");
    return url && *url;
}

std::string testDatabase() {
    if (!usingPostgres()) return "";
    static std::atomic<int> counter{0};
    std::string base = std::getenv("QUILMORA_TEST_POSTGRES");
    // The process id keeps parallel test programs apart and the counter keeps calls apart: process
    // 4711 gets t4711_0, then t4711_1.
    std::string schema = "t" + std::to_string(getpid()) + "_" + std::to_string(counter++);
    PGconn* conn = PQconnectdb(base.c_str());
    PGresult* r = PQexec(conn, ("CREATE SCHEMA " + schema).c_str());
    bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    if (!ok) std::fprintf(stderr, "test database: %s", PQerrorMessage(conn));
    PQclear(r);
    PQfinish(conn);
    // The schema becomes the connection's search path, so the service's tables land in it.
    return base + (base.find('?') == std::string::npos ? "?" : "&") + "options=-csearch_path%3D" + schema;
}

}  // namespace service_test
