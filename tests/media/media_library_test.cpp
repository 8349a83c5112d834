/*
 * Tests the media library on real files in a temporary folder: import, probing, listing, removal
 * and refusal, and then the life of one item through the service's command line. The fixture opens
 * a database in that folder and builds the library over both, so each test starts with an empty
 * library. WAV input is generated by the test kit, while the other containers are made with
 * ffmpeg, and what depends on that program is left out where it is not installed.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "MediaTestKit.h"
#include "service/src/Database.h"
#include "service/src/MediaLibrary.h"

namespace fs = std::filesystem;
using mediatest::TempDir;

namespace {

class MediaLibraryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fatal failure here keeps the test body from running, so the tests can rely on an open
        // and prepared database.
        std::string error;
        ASSERT_TRUE(mDb.open(mDir / "quilmora.db", error)) << error;
        ASSERT_TRUE(service::MediaLibrary::prepare(mDb));
    }
    // Files the library keeps, by name.
    std::vector<std::string> storedFiles() {
        std::vector<std::string> names;
        // With an error code, a media folder that does not exist gives an empty list instead of an
        // exception.
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(mDir / "media", ec)) names.push_back(e.path().filename());
        // Directory order is unspecified, so the names are sorted to make the result stable.
        std::sort(names.begin(), names.end());
        return names;
    }

    // The order of these members matters: mLibrary is built from the two above it, and destruction
    // runs in reverse, so the folder is removed only after the library and database are gone.
    TempDir mDir;
    service::Database mDb;
    // Constructed before SetUp opens mDb, so the library's constructor must not need an open
    // database.
    service::MediaLibrary mLibrary{mDb, mDir.path()};
};

TEST_F(MediaLibraryTest, AddProbesListsAndRemovesAWav) {
    const std::string source = mDir / "Morning Song.wav";
    mediatest::writeFile(source, mediatest::wavBytes(2.5, {0.5, 1.0}));
    std::string error;
    auto added = mLibrary.add(source, {}, error);
    ASSERT_TRUE(added) << error;
    EXPECT_EQ(added->title, "Morning Song");  // the file's name when no title is given
    EXPECT_EQ(added->id.size(), 11u);
    // 2.5 s at 22050 Hz is exactly 55125 samples, so only rounding to milliseconds needs the
    // tolerance.
    EXPECT_NEAR(added->durationMs, 2500, 2);
    EXPECT_EQ(added->kind, "audio");
    EXPECT_EQ(added->mime, "audio/wav");
    EXPECT_EQ(mediatest::readFile(mLibrary.pathOf(added->file)), mediatest::readFile(source));
    if (mediatest::haveProgram("ffmpeg")) {
        EXPECT_TRUE(fs::exists(mLibrary.pathOf(added->thumbnail)));
    }

    // The same source may be added again: items are told apart by id, not by content.
    auto second = mLibrary.add(source, {"Evening", "evening-1", 0}, error);
    ASSERT_TRUE(second) << error;
    const auto items = mLibrary.list();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(mLibrary.find("evening-1")->title, "Evening");

    EXPECT_TRUE(mLibrary.remove(added->id));
    EXPECT_FALSE(mLibrary.find(added->id));
    EXPECT_FALSE(mLibrary.remove(added->id));
    // rfind with position 0 is a prefix test: whatever is still stored must belong to the second
    // item, so removal took the first one's files with it.
    for (const std::string& name : storedFiles()) EXPECT_EQ(name.rfind("evening-1", 0), 0u) << name;
}

TEST_F(MediaLibraryTest, RefusesWhatIsNotPlayableAndKeepsNothing) {
    const std::string wav = mediatest::wavBytes(1.0);
    struct Case {
        const char* name;
        std::string bytes;  // none: the file does not exist
        service::MediaImport import;
        bool exists;
    };
    // The extensions all promise media, so the contents have to decide. The last two rows carry a
    // good WAV, which leaves the id or the title as the only reason to refuse. The kit's WAV
    // header is 44 bytes long, so cut.wav announces 44100 bytes of samples and holds none.
    const Case cases[] = {
        {"missing.ogg", "", {}, false},
        {"empty.ogg", "", {}, true},
        {"notes.ogg", "this is a text file, not a song\n", {}, true},
        {"picture.mp3", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(200, '\0'), {}, true},
        // A WAV header that promises samples it does not have, then stops.
        {"cut.wav", wav.substr(0, 44), {}, true},
        {"bad-id.wav", wav, {"", "../../etc", 0}, true},
        {"bad-title.wav", wav, {"line\nbreak", "", 0}, true},
    };
    for (const Case& c : cases) {
        const std::string path = mDir / c.name;
        if (c.exists) mediatest::writeFile(path, c.bytes);
        std::string error;
        EXPECT_FALSE(mLibrary.add(path, c.import, error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
    EXPECT_TRUE(mLibrary.list().empty());
    // A refusal must leave no trace on disk either, even if it comes after a file was copied.
    EXPECT_TRUE(storedFiles().empty());
}

TEST_F(MediaLibraryTest, AnIdIsTakenOnce) {
    const std::string source = mDir / "a.wav";
    mediatest::writeFile(source, mediatest::wavBytes(1.0));
    std::string error;
    ASSERT_TRUE(mLibrary.add(source, {"A", "song", 0}, error)) << error;
    EXPECT_FALSE(mLibrary.add(source, {"B", "song", 0}, error));
    // The refused import must not have overwritten the title of the item that holds the id.
    EXPECT_EQ(mLibrary.find("song")->title, "A");
}

// Each container the page plays is recognised with its kind, made here with ffmpeg.
TEST_F(MediaLibraryTest, RecognisesEveryPlayableContainer) {
    if (!mediatest::haveProgram("ffmpeg")) GTEST_SKIP() << "ffmpeg is not installed";
    struct Case {
        const char* file;
        const char* args;
        const char* kind;
        const char* mime;
    };
    const Case cases[] = {
        {"tone.ogg", "-f lavfi -i sine=d=1.5 -c:a libvorbis", "audio", "audio/ogg"},
        {"tone.mp3", "-f lavfi -i sine=d=1.5 -c:a libmp3lame", "audio", "audio/mpeg"},
        {"tone.flac", "-f lavfi -i sine=d=1.5", "audio", "audio/flac"},
        {"clip.webm", "-f lavfi -i testsrc=d=1.5:s=160x120:r=10 -f lavfi -i sine=d=1.5 -c:v libvpx -c:a libvorbis",
         "video", "video/webm"},
        {"clip.mp4", "-f lavfi -i testsrc=d=1.5:s=160x120:r=10 -f lavfi -i sine=d=1.5 -c:v libx264 -c:a aac",
         "video", "video/mp4"},
    };
    for (const Case& c : cases) {
        const std::string path = mDir / c.file;
        // Stopping here keeps an ffmpeg without the needed encoder from looking like a fault of
        // the library. The quotes are for the shell that runs the command.
        ASSERT_EQ(mediatest::run("ffmpeg -v error -y " + std::string(c.args) + " -t 1.5 '" + path + "'").status, 0)
            << c.file;
        std::string error;
        auto added = mLibrary.add(path, {}, error);
        ASSERT_TRUE(added) << c.file << ": " << error;
        EXPECT_EQ(added->kind, c.kind) << c.file;
        EXPECT_EQ(added->mime, c.mime) << c.file;
        // The tolerance is wide because encoders work in whole frames and may pad the ends.
        EXPECT_NEAR(added->durationMs, 1500, 120) << c.file;
        EXPECT_FALSE(added->thumbnail.empty()) << c.file;
    }
}

// The command line: add prints the new item, list shows it, remove drops it; bad input gets a
// message and a failing status.
TEST(MediaCommand, AddListRemove) {
    TempDir dir;
    const std::string song = dir / "song.wav", notes = dir / "notes.txt";
    mediatest::writeFile(song, mediatest::wavBytes(1.2));
    mediatest::writeFile(notes, "not a song");
    const std::string tool = std::string(QUILMORA_SERVICE_BINARY) + " media ";
    // The data folder does not exist yet; the first add has to create it.
    const std::string data = " --data-dir '" + dir.path() + "/data'";

    auto added = mediatest::run(tool + "add '" + song + "' --title 'Test Song'" + data);
    ASSERT_EQ(added.status, 0) << added.out;
    // The id is the first tab-separated field of the printed line, and the removals below use it.
    const std::string id = added.out.substr(0, added.out.find('\t'));
    EXPECT_NE(added.out.find("\taudio\t0:01.200\tTest Song\n"), std::string::npos) << added.out;

    auto listed = mediatest::run(tool + "list" + data);
    EXPECT_EQ(listed.status, 0);
    EXPECT_EQ(listed.out, added.out);

    // Only standard output is captured, so the error stream is joined to it to read the message.
    auto bad = mediatest::run(tool + "add '" + notes + "'" + data + " 2>&1");
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.out.find("not a playable media file"), std::string::npos) << bad.out;
    // Status 2 means the command line itself is wrong, by an unknown verb or a missing argument;
    // status 1 means a proper request that failed, such as removing an id that is already gone.
    EXPECT_EQ(mediatest::run(tool + "frobnicate" + data + " 2>/dev/null").status, 2);
    EXPECT_EQ(mediatest::run(tool + "add" + data + " 2>/dev/null").status, 2);

    EXPECT_EQ(mediatest::run(tool + "remove " + id + data).status, 0);
    EXPECT_EQ(mediatest::run(tool + "remove " + id + data + " 2>/dev/null").status, 1);
    EXPECT_EQ(mediatest::run(tool + "list" + data).out, "");
}

}  // namespace
