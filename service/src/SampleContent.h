#pragma once
// The sample content a fresh service starts with: the build's songs in the media library and
// their charts published by a composer account of the service, some free and some priced, so a
// new install has charts to play. It is seeded once, on the first start that finds it; charts or
// media removed later stay removed.
#include <string>

namespace service {

class Database;

// Seeds from DIR/samples.json (written by quilmora-songgen). True when the content is in the
// database (seeded now or before) or there is none to seed; `log` says what happened.
bool seedSampleContent(Database& db, const std::string& dataDir, const std::string& samplesDir, long now,
                       std::string& log);

}  // namespace service
