/*
 * Checks how a service fills an empty data folder from a samples folder when it starts. Each test
 * calls start() one or more times on the same data folder and, once the service is gone, reads the
 * outcome straight from its database with query(). Between starts a test may change the data or
 * the samples, which shows whether the next start seeds again. One test uses a small manifest
 * written here, another the samples that come with the build.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <functional>

#include "MediaTestKit.h"
#include "service/src/Database.h"
#include "service/src/MediaLibrary.h"
#include "service/src/QuilmoraService.h"

using mediatest::TempDir;

namespace {

// The service is given a key, though the requests made here carry no token.
const std::string kKey = "0123456789abcdefghijklmnopqrstuv";

class SampleContent : public ::testing::Test {
  protected:
    // A manifest of one song with a free and a priced chart, as quilmora-songgen writes it.
    void writeSamples(const std::string& dir) {
        std::filesystem::create_directories(dir + "/songs");
        std::filesystem::create_directories(dir + "/charts");
        // Two seconds of sound, in step with the duration_ms of 2000 in the manifest.
        mediatest::writeFile(dir + "/songs/s.wav", mediatest::wavBytes(2.0));
        mediatest::writeFile(dir + "/charts/a.txt", "1 1000 384 0\n0 0 0 0\n");
        mediatest::writeFile(dir + "/charts/b.txt", "1 1000 230 0\n1 1500 537 0\n0 0 0 0\n");
        // File names are relative to the folder that holds samples.json. The prices 0 and 10 let
        // the tests tell a free chart from a paid one.
        const Json manifest(Json::object{
            {"composer", Json("Sample Composer")},
            {"songs", Json(Json::array{Json(Json::object{
                          {"id", Json("sample-song")},
                          {"title", Json("Sample Song")},
                          {"file", Json("songs/s.wav")},
                          {"duration_ms", Json(2000)},
                          {"charts", Json(Json::array{
                                         Json(Json::object{{"file", Json("charts/a.txt")},
                                                           {"level", Json(6)},
                                                           {"price", Json(0)},
                                                           {"comment", Json("free")}}),
                                         Json(Json::object{{"file", Json("charts/b.txt")},
                                                           {"level", Json(9)},
                                                           {"price", Json(10)},
                                                           {"comment", Json("paid")}})})}})})}});
        mediatest::writeFile(dir + "/samples.json", manifest.dump());
    }

    // Starts a service on the data folder, runs `whileRunning` against it, stops it.
    bool start(const std::string& samples, const std::function<void(httplib::Client&)>& whileRunning = {}) {
        service::ServiceOptions o;
        o.port = 0;
        o.dataDir = mData.path();
        o.tokenKey = kKey;
        o.samplesDir = samples;
        o.logSink = [](const std::string&) {};
        // A local object, so the service is destroyed when start() returns and the caller can then
        // work on the database alone.
        service::QuilmoraService s(o);
        std::string error;
        const bool ok = s.start(error);
        // EXPECT rather than ASSERT, because ASSERT can only be used in functions that return
        // void.
        EXPECT_TRUE(ok) << error;
            httplib::Client client("127.0.0.1", s.port());
        if (ok && whileRunning) whileRunning(client);
        return ok;
    }

    // Opens the database afresh for each call, so a result shows what was stored on disk and not
    // the state of an earlier connection.
    std::vector<service::SqlRow> query(const char* sql) {
        service::Database db;
        std::string error;
        EXPECT_TRUE(db.open(mData / "quilmora.db", error)) << error;
        return db.query(sql);
    }

    // mData outlives the single starts, which is what makes a second start() in a test a restart.
    TempDir mData, mSamples;
};

TEST_F(SampleContent, SeedsPublishedChartsOnTheFirstStartOnly) {
    writeSamples(mSamples.path());
    ASSERT_TRUE(start(mSamples.path()));
    auto charts = query(
        "SELECT c.video_id, c.youtube_title, c.vazade_level, c.coin_value, c.composer_comment, a.name,"
        " c.vazade_duration, c.vazade_data FROM charts c JOIN accounts a ON a.uid = c.composer_uid"
        " ORDER BY c.vazade_level");
    // Ordered by level, so row 0 is the free chart of level 6 and row 1 the paid one of level 9.
    ASSERT_EQ(charts.size(), 2u);
    EXPECT_EQ(charts[0].text(0), "sample-song");
    EXPECT_EQ(charts[0].text(1), "Sample Song");
    EXPECT_EQ(charts[0].integer(3), 0);    // free
    // The manifest's price is stored with its sign turned: 10 becomes -10.
    EXPECT_EQ(charts[1].integer(3), -10);  // a play costs 10 coins
    EXPECT_EQ(charts[1].text(4), "paid");
    EXPECT_EQ(charts[0].text(5), "Sample Composer");
    // The duration is held in seconds: 2000 ms become 2.
    EXPECT_EQ(charts[0].integer(6), 2);
    EXPECT_EQ(charts[1].text(7), "1 1000 230 0\n1 1500 537 0\n0 0 0 0\n");
    auto media = query("SELECT id, title, duration_ms FROM media");
    // Both charts share one song, which must be added once.
    ASSERT_EQ(media.size(), 1u);
    EXPECT_EQ(media[0].text(1), "Sample Song");

    // What the operator removed stays removed on the next start.
    {
        service::Database db;
        std::string error;
        ASSERT_TRUE(db.open(mData / "quilmora.db", error));
        // Removes the free chart and leaves the paid one, so a second seeding would show as a
        // count other than 1.
        ASSERT_TRUE(db.run("DELETE FROM charts WHERE coin_value = 0"));
        ASSERT_TRUE(service::MediaLibrary(db, mData.path()).remove("sample-song"));
    }
    ASSERT_TRUE(start(mSamples.path()));
    EXPECT_EQ(query("SELECT COUNT(*) FROM charts")[0].integer(0), 1);
    // The song stays away even though the remaining chart still refers to it.
    EXPECT_EQ(query("SELECT COUNT(*) FROM media")[0].integer(0), 0);
    EXPECT_EQ(query("SELECT COUNT(*) FROM accounts")[0].integer(0), 1);
}

TEST_F(SampleContent, NoSamplesLeavesTheFirstSeedingForLater) {
    // The folder does not exist, yet the service must start. Such a start must not count as the
    // first seeding, or the second start below would add nothing.
    ASSERT_TRUE(start(mSamples / "missing"));
    EXPECT_EQ(query("SELECT COUNT(*) FROM charts")[0].integer(0), 0);
    writeSamples(mSamples.path());
    ASSERT_TRUE(start(mSamples.path()));
    EXPECT_EQ(query("SELECT COUNT(*) FROM charts")[0].integer(0), 2);
}

// The build's own content: every chart's song is in the library, with some charts free and some
// priced.
TEST_F(SampleContent, TheBuildsSamplesSeedAPlayableInstall) {
    // Seeding spawns no tool; the thumbnails are made when first asked for.
    ASSERT_TRUE(start(QUILMORA_SAMPLES_DIR, [](httplib::Client& client) {
        // Without ffmpeg the thumbnail part is passed over, but the seeding checks after it still
        // run.
        if (!mediatest::haveProgram("ffmpeg")) return;
        auto res = client.Get("/vi/quilmora-tutorial/default.jpg");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200);
        EXPECT_EQ(res->body.substr(0, 8), "\x89PNG\r\n\x1a\n");
    }));
    // The request above made the picture, and its file name must now be recorded with the song.
    if (mediatest::haveProgram("ffmpeg")) {
        EXPECT_EQ(query("SELECT thumbnail FROM media WHERE id = 'quilmora-tutorial'")[0].text(0),
                  "quilmora-tutorial.png");
    }
    const Json manifest = mediatest::samplesManifest();
    size_t expected = 0;
    for (const Json& song : manifest["songs"].array_items()) expected += song["charts"].array_items().size();
    // The join drops charts whose song is not in the library, so reaching the manifest's full
    // count shows that each chart was seeded and has its song.
    EXPECT_EQ(query("SELECT COUNT(*) FROM charts c JOIN media m ON m.id = c.video_id")[0].integer(0),
              long(expected));
    EXPECT_GT(query("SELECT COUNT(*) FROM charts WHERE coin_value = 0")[0].integer(0), 0);
    EXPECT_GT(query("SELECT COUNT(*) FROM charts WHERE coin_value < 0")[0].integer(0), 0);
    EXPECT_EQ(query("SELECT COUNT(*) FROM media WHERE id = 'quilmora-tutorial'")[0].integer(0), 1);
}

}  // namespace
