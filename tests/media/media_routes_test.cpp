/*
 * Runs a service in the test process and checks over HTTP what its media routes answer: song
 * bytes, the player page and its script, and thumbnails. SetUp fills the library in a temporary
 * folder first and then starts the service on that folder, so the songs are in place before the
 * first request. The page tests seal their own tokens with the service's key and read the outcome
 * from the settings embedded in the page. Because the service's clock stands still at kNow, token
 * ages are exact to the second.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include "MediaTestKit.h"
#include "protocol/TokenCipher.h"
#include "service/src/Database.h"
#include "service/src/MediaLibrary.h"
#include "service/src/QuilmoraService.h"

using mediatest::TempDir;

namespace {

// Given to the service as tokenKey and used to seal the tests' tokens, so the two must stay equal.
// The "other key" case uses the same 32 characters in reverse order.
const std::string kKey = "0123456789abcdefghijklmnopqrstuv";
constexpr long kNow = 1800000000;

// A service on 127.0.0.1 whose library holds one song ("song") and one item with a title that
// tries to end the page's script.
class MediaRoutes : public ::testing::Test {
  protected:
    void SetUp() override {
        {
            // The inner block ends the lifetime of this database and library before the service
            // starts on the same folder.
            service::Database db;
            std::string error;
            ASSERT_TRUE(db.open(mDir / "quilmora.db", error)) << error;
            ASSERT_TRUE(service::MediaLibrary::prepare(db));
            service::MediaLibrary library(db, mDir.path());
            mediatest::writeFile(mDir / "in.wav", mediatest::wavBytes(3.0, {1.0}));
            ASSERT_TRUE(library.add(mDir / "in.wav", {"Song", "song", 0}, error)) << error;
            ASSERT_TRUE(library.add(mDir / "in.wav", {"</script><b>x", "tricky", 0}, error)) << error;
            // The expected bytes come from the library's own file, not from in.wav, so the range
            // test compares against what the library holds.
            mSong = mediatest::readFile(library.pathOf("song.wav"));
        }
        service::ServiceOptions o;
        // Port 0 lets the system pick a free port; the client asks the started service for it, so
        // it can only be made after start().
        o.port = 0;
        o.dataDir = mDir.path();
        o.tokenKey = kKey;
        o.clock = [] { return double(kNow); };
        o.logSink = [](const std::string&) {};
        mService = std::make_unique<service::QuilmoraService>(o);
        std::string error;
        ASSERT_TRUE(mService->start(error)) << error;
        mClient = std::make_unique<httplib::Client>("127.0.0.1", mService->port());
    }

    // The settings the player page was served with.
    Json pageConfig(const std::string& uid, const std::string& id) {
        // Token and id are percent-encoded so that characters such as "/" in "../quilmora.db"
        // reach the service as part of the value.
        auto res = mClient->Get(("/youtube/open_game_background?uid=" + httplib::detail::encode_query_param(uid) +
                                 "&yt_vid=" + httplib::detail::encode_query_param(id) + "&view_w=0&view_h=0")
                                    .c_str());
        // A null Json stands for a failed request, a status other than 200 or a page without the
        // settings.
        if (!res || res->status != 200) return Json();
        const std::string& page = res->body;
        const std::string mark = "window.QM_PLAYER = ";
        const size_t at = page.find(mark);
        if (at == std::string::npos) return Json();
        // The search begins at the mark, so an earlier script's end is not taken. The mark is 19
        // characters long: with at = 100 and end = 300 the JSON starts at 119 and is 181
        // characters long.
        const size_t end = page.find(";</script>", at);
        std::string error;
        return Json::parse(page.substr(at + mark.size(), end - at - mark.size()), error);
    }

    // Members are destroyed in reverse order, so the client and the service are gone before the
    // folder they work on.
    TempDir mDir;
    std::string mSong;
    std::unique_ptr<service::QuilmoraService> mService;
    std::unique_ptr<httplib::Client> mClient;
};

// Byte ranges as a media element asks for them when it starts and when it seeks.
TEST_F(MediaRoutes, ServesByteRanges) {
    const long size = long(mSong.size());
    struct Case {
        std::string range;  // "" asks for the whole file
        int status;
        long first, last;  // the bytes expected, inclusive
    };
    // The last valid offset is size - 1, so a range starting at size is already unsatisfiable.
    // "bytes=-100" means the last 100 bytes and "bytes=-0" an empty tail. The rows with 416 carry
    // 0 and -1 as fillers, since the loop leaves before reading them.
    const Case cases[] = {
        {"", 200, 0, size - 1},
        {"bytes=0-99", 206, 0, 99},
        {"bytes=1000-", 206, 1000, size - 1},
        {"bytes=-100", 206, size - 100, size - 1},
        {"bytes=50000-50010", 206, 50000, 50010},
        {"bytes=" + std::to_string(size + 10) + "-", 416, 0, -1},
        {"bytes=" + std::to_string(size) + "-" + std::to_string(size + 5), 416, 0, -1},
        {"bytes=500-100", 416, 0, -1},
        {"bytes=-0", 416, 0, -1},
    };
    for (const Case& c : cases) {
        httplib::Headers headers;
        if (!c.range.empty()) headers.emplace("Range", c.range);
        auto res = mClient->Get("/media/file/song", headers);
        ASSERT_TRUE(res) << c.range;
        EXPECT_EQ(res->status, c.status) << c.range;
        if (c.status == 416) {
            // A range that parses but lies past the end is answered with the file's size.
            if (c.range != "bytes=500-100") {
                EXPECT_EQ(res->get_header_value("Content-Range"), "bytes */" + std::to_string(size)) << c.range;
            }
            continue;
        }
        // Both ends are inclusive, hence the + 1: 50000-50010 is 11 bytes.
        EXPECT_EQ(res->body, mSong.substr(size_t(c.first), size_t(c.last - c.first + 1))) << c.range;
        EXPECT_EQ(res->get_header_value("Content-Type"), "audio/wav");
        EXPECT_EQ(res->get_header_value("Accept-Ranges"), "bytes");
        if (c.status == 206) {
            EXPECT_EQ(res->get_header_value("Content-Range"),
                      "bytes " + std::to_string(c.first) + "-" + std::to_string(c.last) + "/" + std::to_string(size));
        }
    }
    auto missing = mClient->Get("/media/file/nothing-here");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);
}

TEST_F(MediaRoutes, PlayerPageForAKnownSong) {
    // The token is 10 seconds old by the service's clock, well inside the accepted window.
    const Json config = pageConfig(token::sealStamped("player-1", kNow - 10, kKey), "song");
    EXPECT_EQ(config["error"].int_value(), 0);
    EXPECT_EQ(config["src"].string_value(), "/media/file/song");
    EXPECT_EQ(config["kind"].string_value(), "audio");
    // The WAV was generated 3.0 seconds long; 2 ms are allowed for rounding.
    EXPECT_NEAR(config["durationMs"].number_value(), 3000, 2);
    // Someone who has no account yet (the first tutorial) plays too: the token opens and is fresh.
    EXPECT_EQ(pageConfig(token::sealStamped("", kNow, kKey), "song")["error"].int_value(), 0);
    // The page's script comes with it.
    auto script = mClient->Get("/youtube/player.js");
    ASSERT_TRUE(script);
    EXPECT_NE(script->body.find("window.player = player"), std::string::npos);
}

// Every refused request still gets a working page, which reports the reason as its error.
TEST_F(MediaRoutes, PlayerPageReportsRefusalsAsErrors) {
    struct Case {
        const char* what;
        std::string uid;
        std::string id;
        int error;
    };
    // Error 100 is kept for a good token with a well-formed id that the library lacks; a bad id or
    // token gives 2. The stamps sit just outside the window: 301 seconds old and 61 seconds ahead.
    const Case cases[] = {
        {"unknown id", token::sealStamped("p", kNow, kKey), "no-such-song", 100},
        {"malformed id", token::sealStamped("p", kNow, kKey), "../quilmora.db", 2},
        {"no token", "", "song", 2},
        {"garbage token", "not-a-token", "song", 2},
        {"other key", token::sealStamped("p", kNow, "vutsrqponmlkjihgfedcba9876543210"), "song", 2},
        {"stale token", token::sealStamped("p", kNow - 301, kKey), "song", 2},
        {"token from the future", token::sealStamped("p", kNow + 61, kKey), "song", 2},
    };
    for (const Case& c : cases) {
        // A refusal answered with another status would come back as a null Json and fail the error
        // check.
        const Json config = pageConfig(c.uid, c.id);
        EXPECT_EQ(config["error"].int_value(), c.error) << c.what;
        EXPECT_TRUE(config["src"].string_value().empty()) << c.what;
    }
    // An edge of the window still passes.
    EXPECT_EQ(pageConfig(token::sealStamped("p", kNow - 300, kKey), "song")["error"].int_value(), 0);
}

TEST_F(MediaRoutes, TitlesCannotBreakOutOfThePageScript) {
    // Fetched directly because the raw text matters here, while pageConfig returns the settings
    // already parsed.
    auto res = mClient->Get(("/youtube/open_game_background?yt_vid=tricky&uid=" +
                             httplib::detail::encode_query_param(token::sealStamped("p", kNow, kKey)))
                                .c_str());
    ASSERT_TRUE(res);
    EXPECT_EQ(res->body.find("<b>x"), std::string::npos);
    // The escaping must be undone by the JSON parser: the title comes back character for
    // character.
    EXPECT_EQ(pageConfig(token::sealStamped("p", kNow, kKey), "tricky")["title"].string_value(), "</script><b>x");
}

TEST_F(MediaRoutes, ServesThumbnails) {
    if (!mediatest::haveProgram("ffmpeg")) GTEST_SKIP() << "ffmpeg is not installed";
    auto res = mClient->Get("/vi/song/default.jpg");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->get_header_value("Content-Type"), "image/png");
    // These eight bytes are the PNG signature; the picture is a PNG although the address ends in
    // .jpg.
    EXPECT_EQ(res->body.substr(0, 8), "\x89PNG\r\n\x1a\n");
    auto missing = mClient->Get("/vi/nothing/default.jpg");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);
}

}  // namespace
