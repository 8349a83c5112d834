#pragma once
// quilmora-service migrate: copies an SQLite database of the service into an empty PostgreSQL one.
#include <string>

namespace service {

class Database;

// Copies every row of `from` into `to` in one transaction of `to`; refuses a target that holds
// accounts already. Both are open and at the newest schema version.
bool copyDatabase(Database& from, Database& to, std::string& report, std::string& error);

int runMigrateCommand(int argc, char** argv);

}  // namespace service
