/*
 * Fills a fresh database with songs, one composer account and its charts, guarded by a mark in
 * service_meta that makes later calls return early. The manifest read from the samples folder
 * drives two passes over its songs: the first copies media into the library, the second writes
 * account, charts and mark in a single transaction. Media can therefore outlive a failed call,
 * while the rows appear together with the mark, and the next call picks up from there.
 */
#include "service/src/SampleContent.h"

#include <openssl/rand.h>

#include <fstream>
#include <sstream>

#include "engine/json/Json.h"
#include "service/src/Database.h"
#include "service/src/MediaLibrary.h"

namespace service {

namespace {
const char* const kSeededKey = "samples_seeded";

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// One random byte picks one letter, so `bytes` is also the length of the result. An empty string
// reports that the random source failed.
std::string randomText(size_t bytes, const char* alphabet, size_t letters) {
    std::string raw(bytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(&raw[0]), int(bytes)) != 1) return "";
    std::string out;
    for (unsigned char c : raw) out += alphabet[c % letters];
    return out;
}
std::string randomHex(size_t chars) {
    return randomText(chars, "0123456789abcdef", 16);
}
}  // namespace

bool seedSampleContent(Database& db, const std::string& dataDir, const std::string& samplesDir, long now,
                       std::string& log) {
    if (!db.run("CREATE TABLE IF NOT EXISTS service_meta (name TEXT PRIMARY KEY, value TEXT NOT NULL)") ||
        !MediaLibrary::prepare(db)) {
        log = "the database cannot hold the sample content";
        return false;
    }
    if (!db.query("SELECT 1 FROM service_meta WHERE name = ?", {kSeededKey}).empty()) {
        log = "sample content seeded before";
        return true;
    }
    const std::string manifestText = readFile(samplesDir + "/samples.json");
    std::string parseError;
    const Json manifest = Json::parse(manifestText, parseError);
    // Nothing to seed counts as success but leaves no mark, so a later start with a sample folder
    // still seeds.
    if (manifestText.empty() || !manifest["songs"].is_array()) {
        log = "no sample content in " + samplesDir;
        return true;
    }
    // The media first (file copies, outside the database transaction); an item already in the
    // library from an interrupted seeding is kept as it is.
    MediaLibrary library(db, dataDir);
    for (const Json& song : manifest["songs"].array_items()) {
        const std::string& id = song["id"].string_value();
        if (library.find(id)) continue;
        MediaImport import{song["title"].string_value(), id, long(song["duration_ms"].number_value()), true};
        std::string error;
        // Stopping here leaves the mark unset; songs already added are found and skipped on the
        // next try.
        if (!library.add(samplesDir + "/" + song["file"].string_value(), import, error)) {
            log = "sample song " + id + ": " + error;
            return false;
        }
    }
    WriteTransaction tx(db);
    const std::string composer = randomHex(32), gameId = randomText(12, "0123456789", 10);
    // `ok` carries the first failure through the rest: later inserts are short-circuited and the
    // commit is not reached.
    bool ok = tx.ok() && !composer.empty() && !gameId.empty() &&
              db.run("INSERT INTO accounts (uid, game_id, name, coins, start_coins, created) VALUES (?, ?, ?, 0, 0, ?)",
                     {composer, gameId, manifest["composer"].string_value(), now});
    int charts = 0;
    for (const Json& song : manifest["songs"].array_items()) {
        // Rounds to the nearest second: 61499 ms gives 61, 61500 ms gives 62.
        const long seconds = (long(song["duration_ms"].number_value()) + 500) / 1000;
        for (const Json& chart : song["charts"].array_items()) {
            const std::string data = readFile(samplesDir + "/" + chart["file"].string_value());
            // An empty or unreadable chart file fails the whole seeding. The price goes in
            // negated, so 10 is stored as coin_value -10.
            ok = ok && !data.empty() &&
                 db.run("INSERT INTO charts (vazade_id, composer_uid, video_id, vazade_data, vazade_level,"
                        " vazade_duration, composer_comment, youtube_title, coin_value, uploaded)"
                        " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                        {randomHex(16), composer, song["id"].string_value(), data, chart["level"].int_value(),
                         seconds, chart["comment"].string_value(), song["title"].string_value(),
                         -chart["price"].int_value(), now});
            ++charts;
        }
    }
    ok = ok && db.run("INSERT INTO service_meta (name, value) VALUES (?, ?)", {kSeededKey, std::to_string(now)}) &&
         tx.commit();
    if (!ok) {
        log = "the sample charts cannot be stored";
        return false;
    }
    log = "seeded " + std::to_string(manifest["songs"].array_items().size()) + " sample songs and " +
          std::to_string(charts) + " charts from " + samplesDir;
    return true;
}

}  // namespace service
