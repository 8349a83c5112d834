// The player page in a real browser engine: WebKitGTK loads it from a service on 127.0.0.1 and
// is driven as the game's video bridge drives it (player-page-probe); the reports that come back
// must be the ones the bridge and the music clock rely on.
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "MediaTestKit.h"
#include "protocol/TokenCipher.h"
#include "service/src/Database.h"
#include "service/src/MediaLibrary.h"
#include "service/src/QuilmoraService.h"

namespace {

#ifdef QUILMORA_PAGE_PROBE
// Shared by the service and pageUrl, so that the page accepts the tokens made there.
const std::string kKey = "0123456789abcdefghijklmnopqrstuv";

// One line of the probe's output. "812.125 1700000000.250 < native:cued()" gives ms 812.125, epoch
// 1700000000.250, kind '<' and the rest as text. A line that does not parse keeps kind 0, which no
// search asks for.
struct Line {
    double ms = 0;     // since the probe started
    double epoch = 0;  // wall clock at arrival
    char kind = 0;     // '<' report, '>' call, '!' end
    std::string text;
};

// A native:status report. ms is the arrival time on the probe's clock, while the other three come
// from the page; sampled is in seconds on the same scale as Line::epoch, which the delivery
// figures rely on.
struct Status {
    double ms, position, loaded, sampled;
};

class PlayerPageBrowser : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY") && !mediatest::haveProgram("xvfb-run")) GTEST_SKIP() << "no display and no xvfb-run";
        {
            service::Database db;
            std::string error;
            ASSERT_TRUE(db.open(mDir / "quilmora.db", error)) << error;
            ASSERT_TRUE(service::MediaLibrary::prepare(db));
            service::MediaLibrary library(db, mDir.path());
            // The seek test needs a song that runs past 21 seconds, since it seeks to 20 and
            // watches it play on.
            ASSERT_TRUE(library.add(std::string(QUILMORA_SAMPLES_DIR) + "/songs/qm-lantern-walk.ogg",
                                    {"Lantern Walk", "song", 0}, error))
                << error;
        }
        service::ServiceOptions o;
        o.port = 0;
        o.dataDir = mDir.path();
        o.tokenKey = kKey;
        o.logSink = [](const std::string&) {};
        mService = std::make_unique<service::QuilmoraService>(o);
        std::string error;
        ASSERT_TRUE(mService->start(error)) << error;
    }

    std::string pageUrl(const std::string& id) {
        // No clock is set in the service's options, so the token is stamped with real time. The id
        // goes into the address unencoded and must consist of characters that are plain in a
        // query.
        const long now = long(std::time(nullptr));
        return "http://127.0.0.1:" + std::to_string(mService->port()) + "/youtube/open_game_background?uid=" +
               httplib::detail::encode_query_param(token::sealStamped("player", now, kKey)) + "&yt_vid=" + id +
               "&view_w=0&view_h=0";
    }

    // The scripted run on the page of `id` (seek to 20 s; a snapshot when a file is named).
    std::vector<Line> probe(const std::string& id, const std::string& snapshot = "") {
        // The address is quoted because the shell would otherwise split the command at each "&".
        // With no snapshot name the probe gets two arguments and takes no picture.
        return runProbe(" '" + pageUrl(id) + "' 20 " + snapshot);
    }

    std::vector<Line> runProbe(const std::string& args) {
        const std::string display = std::getenv("DISPLAY") ? "" : "xvfb-run -a ";
        // The probe's stderr is dropped, so that messages from GTK or WebKit do not mix with the
        // lines parsed below.
        const mediatest::Run r = mediatest::run(display + QUILMORA_PAGE_PROBE + args + " 2>/dev/null");
        std::vector<Line> lines;
        std::istringstream in(r.out);
        for (std::string text; std::getline(in, text);) {
            Line l;
            std::istringstream fields(text);
            fields >> l.ms >> l.epoch >> l.kind;
            // The text may contain spaces, as in "player.seekTo( 20.000000, true );", so the rest
            // of the line is taken whole. Without std::ws it would start with a blank and the
            // sscanf in statuses would match nothing.
            std::getline(fields >> std::ws, l.text);
            lines.push_back(l);
        }
        return lines;
    }

    // The status reports that arrived in [from, to). An end of -1, from a search that found
    // nothing, gives an empty list.
    static std::vector<Status> statuses(const std::vector<Line>& lines, double from, double to) {
        std::vector<Status> out;
        for (const Line& l : lines) {
            Status s{l.ms, 0, 0, 0};
            if (l.kind == '<' && l.ms >= from && l.ms < to &&
                std::sscanf(l.text.c_str(), "native:status(%lf,%lf,%lf)", &s.position, &s.loaded, &s.sampled) == 3)
                out.push_back(s);
        }
        return out;
    }

    // The time of the first line of `kind` containing `text` from `from` on (-1: none).
    static double first(const std::vector<Line>& lines, char kind, const std::string& text, double from = 0) {
        for (const Line& l : lines)
            if (l.kind == kind && l.ms >= from && l.text.find(text) != std::string::npos) return l.ms;
        // Times count from the probe's start and are not negative, so callers test >= 0 for
        // "happened" and < 0 for "did not happen".
        return -1;
    }

    mediatest::TempDir mDir;
    std::unique_ptr<service::QuilmoraService> mService;
};

// The probe makes its calls at fixed delays after "youtubePlay": seek at 1000 ms, pause at 2000,
// play at 2600, stop at 3200, destroy at 3400. The test takes the actual times from the log and
// cuts the reports into windows between them.
TEST_F(PlayerPageBrowser, AnswersTheBridgesCallsWithItsReports) {
    const std::string snapshot = std::string(QUILMORA_SAMPLES_DIR) + "/../tests/screenshots/player_page_audio.png";
    std::filesystem::create_directories(std::filesystem::path(snapshot).parent_path());
    const std::vector<Line> lines = probe("song", snapshot);
    // A timeout or a failed load also ends the probe, but without the "done" line.
    ASSERT_GE(first(lines, '!', "done"), 0) << "the page never asked to play";

    // Ready: the loaded share first (all of it, over loopback), then cued, then the request to play.
    const double cued = first(lines, '<', "native:cued()");
    const double ask = first(lines, '<', "native:youtubePlay()");
    ASSERT_GE(cued, 0);
    EXPECT_GT(ask, cued);
    const std::vector<Status> before = statuses(lines, 0, cued);
    ASSERT_FALSE(before.empty());
    EXPECT_EQ(before.back().loaded, 1.0);
    EXPECT_EQ(before.back().position, 0.0);

    // playVideo: "play", and positions that run with the wall clock.
    const double play = first(lines, '>', "player.playVideo();");
    const double seek = first(lines, '>', "player.seekTo(");
    ASSERT_GT(first(lines, '<', "native:play()", play), play);
    // The first 100 ms after the play report are left out, as playback may still be settling.
    const std::vector<Status> playing = statuses(lines, first(lines, '<', "native:play()", play) + 100, seek);
    ASSERT_GE(playing.size(), 5u);
    // Both differences use the page's own sampling times, so delivery delays do not distort the
    // rate. From 0.10 to 0.90 within 0.80 seconds is a rate of 1.0.
    const double rate = (playing.back().position - playing.front().position) /
                        (playing.back().sampled - playing.front().sampled);
    EXPECT_NEAR(rate, 1.0, 0.1);

    // seekTo(20): the position moves there and the play is confirmed.
    const std::vector<Status> afterSeek = statuses(lines, seek, seek + 900);
    ASSERT_FALSE(afterSeek.empty());
    EXPECT_GE(afterSeek.back().position, 20.0);
    // The pause follows about 1000 ms after the seek, so the 900 ms window holds playback only and
    // the position can reach about 20.9.
    EXPECT_LT(afterSeek.back().position, 21.0);
    EXPECT_GT(first(lines, '<', "native:play()", seek), seek);

    // pauseVideo: "pause", and the position stands still until the next playVideo.
    const double pause = first(lines, '>', "player.pauseVideo();");
    const double pauseReport = first(lines, '<', "native:pause()", pause);
    const double replay = first(lines, '>', "player.playVideo();", pause);
    ASSERT_GT(pauseReport, pause);
    // The 50 ms let a report already under way when the pause was reported pass by.
    const std::vector<Status> paused = statuses(lines, pauseReport + 50, replay);
    ASSERT_FALSE(paused.empty());
    EXPECT_EQ(paused.front().position, paused.back().position);
    EXPECT_GT(first(lines, '<', "native:play()", replay), replay);

    // stopVideo is not reported; after destroy nothing more comes.
    const double stop = first(lines, '>', "player.stopVideo();");
    EXPECT_LT(first(lines, '<', "native:pause()", stop), 0);
    const double destroy = first(lines, '>', "player.destroy();");
    // The probe runs on for about 300 ms after destroy; 100 ms of that are granted to late
    // reports.
    EXPECT_TRUE(statuses(lines, destroy + 100, 1e9).empty());
    EXPECT_LT(first(lines, '<', "native:error", 0), 0);

    // Figures for the report rate and the delivery of each report.
    std::vector<double> gaps, delays;
    for (size_t i = 1; i < playing.size(); ++i) gaps.push_back(playing[i].ms - playing[i - 1].ms);
    for (const Status& s : playing) {
        // Status::ms was copied from its line, so the exact comparison finds that line again and
        // with it the arrival time.
        for (const Line& l : lines)
            if (l.ms == s.ms) delays.push_back((l.epoch - s.sampled) * 1000);
    }
    std::sort(gaps.begin(), gaps.end());
    std::sort(delays.begin(), delays.end());
    // Printed for information, not checked. At least five reports are assured above, so no list is
    // empty; with 10 gaps the median is entry 5 and p90 entry 9.
    std::printf("status reports while playing: %zu, interval median %.1f ms, p90 %.1f ms; delivery median %.1f ms\n",
                playing.size(), gaps[gaps.size() / 2], gaps[gaps.size() * 9 / 10], delays[delays.size() / 2]);
}

// Every kind of file the library takes plays in the page: sound only and pictures with sound.
TEST_F(PlayerPageBrowser, EveryKindOfFilePlays) {
    if (!mediatest::haveProgram("ffmpeg")) GTEST_SKIP() << "ffmpeg is not installed";
    // File extension and ffmpeg input. For wav and flac ffmpeg picks the codec from the extension.
    const char* const kinds[][2] = {
        {"ogg", "-f lavfi -i sine=d=3 -c:a libvorbis"},
        {"mp3", "-f lavfi -i sine=d=3 -c:a libmp3lame"},
        {"wav", "-f lavfi -i sine=d=3"},
        {"flac", "-f lavfi -i sine=d=3"},
        {"webm", "-f lavfi -i testsrc=d=3:s=320x240:r=15 -f lavfi -i sine=d=3 -c:v libvpx -c:a libvorbis"},
        {"mp4", "-f lavfi -i testsrc=d=3:s=320x240:r=15 -f lavfi -i sine=d=3 -c:v libx264 -pix_fmt yuv420p -c:a aac"},
    };
    std::vector<std::string> urls;
    {
        service::Database db;
        std::string error;
        ASSERT_TRUE(db.open(mDir / "quilmora.db", error)) << error;
        // The service from SetUp is already running on this database, so the songs are added
        // beside it and must be found without a restart. The tables exist since SetUp, hence no
        // prepare here.
        service::MediaLibrary library(db, mDir.path());
        for (const auto& kind : kinds) {
            const std::string file = mDir / (std::string("in.") + kind[0]);
            ASSERT_EQ(mediatest::run("ffmpeg -v error -y " + std::string(kind[1]) + " -t 3 '" + file + "'").status, 0);
            ASSERT_TRUE(library.add(file, {kind[0], std::string("kind-") + kind[0], 0}, error)) << error;
            // The tokens are stamped before the run. The probe allows 20 seconds a page, so six
            // pages end within 120 seconds, below the 300 seconds of age that the routes test
            // accepts.
            urls.push_back(pageUrl(std::string("kind-") + kind[0]));
        }
    }
    std::string args = " --quick";
    for (const std::string& url : urls) args += " '" + url + "'";
    const std::vector<Line> lines = runProbe(args);
    ASSERT_GE(first(lines, '!', "done"), 0);
    for (size_t i = 0; i < urls.size(); ++i) {
        const double from = first(lines, '!', "load " + urls[i]);
        // A page's window lasts until the next page is loaded; the last one has an open end.
        const double to = i + 1 < urls.size() ? first(lines, '!', "load " + urls[i + 1]) : 1e9;
        ASSERT_GE(from, 0) << kinds[i][0];
        EXPECT_GT(first(lines, '<', "native:play()", from), from) << kinds[i][0];
        const std::vector<Status> played = statuses(lines, from, to);
        ASSERT_FALSE(played.empty()) << kinds[i][0];
        // The probe leaves a page once it reports 0.3 seconds, so a page that played has at least
        // that as its last position.
        EXPECT_GE(played.back().position, 0.3) << kinds[i][0];
        const double error = first(lines, '<', "native:error", from);
        // An error after `to` belongs to a later page.
        EXPECT_TRUE(error < 0 || error > to) << kinds[i][0];
    }
}

TEST_F(PlayerPageBrowser, AnUnknownSongIsTheErrorReport) {
    const std::vector<Line> lines =
        probe("no-such-song", std::string(QUILMORA_SAMPLES_DIR) + "/../tests/screenshots/player_page_error.png");
    ASSERT_GE(first(lines, '!', "done"), 0);
    std::vector<std::string> reports;
    for (const Line& l : lines)
        if (l.kind == '<') reports.push_back(l.text);
    // The whole list is compared: no cued, status or youtubePlay report may accompany the error.
    EXPECT_EQ(reports, std::vector<std::string>{"native:error(100)"});
}
#endif

}  // namespace
