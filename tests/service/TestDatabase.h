#pragma once
// The database a test's service keeps its data in. Without QUILMORA_TEST_POSTGRES: empty, the
// service's own SQLite file in its data folder. With it (a postgresql:// URL of a throwaway
// server, see scripts/postgres.sh): a fresh schema of that server for each call, so tests
// never see each other's rows.
#include <string>

namespace service_test {

std::string testDatabase();
bool usingPostgres();

}  // namespace service_test
