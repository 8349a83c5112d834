/*
 * Exercises the save store end to end: records write through it to one enciphered file and send
 * the same JSON, unenciphered, to a Play Games saved game held by a local reference service. The
 * fixture signs in before its tests and keeps the local data, so both copies start empty. No layer
 * is current here, which makes writes immediate and lets the tests read the results right after a
 * setter. The store and the records hold separate copies of the data, and these can differ after a
 * delete.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Classes/platform/GooglePlayGamesServices.h"
#include "PlayGamesCloud.h"
#include "SaveFixture.h"
#include "engine/core/Log.h"

namespace {
void writeRaw(const std::string& path, const std::string& bytes) {
    // Binary mode keeps enciphered bytes from being altered by newline translation, and truncation
    // removes the previous case's bytes. The stream closes on return, so the file is complete
    // before it is read.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}
}  // namespace

// A fresh install signed in to Play Games, whose saved game the reference service keeps.
class SaveStore : public SaveFixture, protected PlayGamesCloud {
  protected:
    void SetUp() override {
        SaveFixture::SetUp();
        // A fatal assertion in a helper returns only from that helper, so the wrapper is needed to
        // stop SetUp as well. The base SetUp comes first because mDir is used from here on.
        ASSERT_NO_FATAL_FAILURE(startService(mDir));
        startClient(clientSettings(mDir + "play-games-account.json"));
        ASSERT_NO_FATAL_FAILURE(signIn());
        // The cloud is empty: the local data is kept.
        keepLocalData();
    }
    void TearDown() override {
        stopCloud();
        SaveFixture::TearDown();
    }
};

TEST_F(SaveStore, FreshInstallReadsZeroValuesAndWritesNothingUntilTheUserRecordExists) {
    EXPECT_EQ(GameSetting::getSpeed(), 0);
    EXPECT_EQ(GameSetting::getSkin(), 0);
    EXPECT_EQ(GameSetting::getCalibrate(), 0);
    EXPECT_EQ(GameSetting::getVideoQuality(), 0);
    EXPECT_FALSE(GameSetting::getMovebar());
    EXPECT_FALSE(GameSetting::getUseBuffer());
    EXPECT_EQ(UserData::getUid(), "");
    EXPECT_EQ(UserData::getCoin(), 0);
    EXPECT_EQ(EditData::getUploadFreeTime(), 0.0);
    EXPECT_TRUE(NetWorkData::getMissResults().empty());
    EXPECT_EQ(NetWorkData::getServerTime(), 0);

    // These values wait in memory: a store without a user record writes neither the file nor the
    // cloud copy.
    GameSetting::setSpeed(7);
    FlagData::setNews(true);
    EXPECT_FALSE(saveFileExists());
    EXPECT_EQ(cloudText(), "");

    // The first user-record write carries the values set before it.
    UserData::setUid("u-1");
    ASSERT_TRUE(saveFileExists());
    Json file = saved();
    EXPECT_EQ(file["0"]["KEY_UID"].string_value(), "u-1");
    EXPECT_EQ(file["2"]["KEY_SPEED"].int_value(), 7);
    EXPECT_TRUE(file["3"]["KEY_NEWS"].bool_value());
}

TEST_F(SaveStore, FileIsTheDumpTextEncipheredWithTheSaveKey) {
    UserData::setCoin(5);
    UserData::setUid("u1");
    GameSetting::setSpeed(3);
    const std::string text = R"({"0": {"KEY_COIN": 5, "KEY_UID": "u1"}, "2": {"KEY_SPEED": 3}})";
    std::string bytes = engine::FileUtils::getInstance().getStringFromFile(SimpleSave::savePath());
    EXPECT_EQ(bytes.size(), text.size());
    EXPECT_EQ(bytes, SimpleSave::xorEncode(text, GameKeys::saveKey()));
    EXPECT_NE(bytes, text);
    // The cloud copy is the plain text.
    EXPECT_EQ(cloudText(), text);
    // No temporary file is left beside it.
    EXPECT_FALSE(std::filesystem::exists(SimpleSave::savePath() + ".tmp"));
}

TEST_F(SaveStore, WithNoCurrentLayerEachChangeIsWrittenAtOnce) {
    UserData::setUid("u");
    for (int coin : {1, 2, 3}) {
        UserData::setCoin(coin);
        EXPECT_FALSE(SimpleSave::getInstance()->isPending());
        EXPECT_EQ(saved()["0"]["KEY_COIN"].int_value(), coin);
    }
}

TEST_F(SaveStore, DamagedOrForeignFilesLoadAsAnEmptyStore) {
    const std::string key = GameKeys::saveKey();
    const std::string valid = R"({"0": {"KEY_UID": "x"}})";
    struct Case {
        const char* name;
        std::string bytes;
    };
    // An empty store is the result both when the bytes do not parse and when they parse to
    // something other than an object. Cutting three characters leaves the last string unclosed;
    // the array and the number are valid JSON of the wrong kind.
    std::vector<Case> cases = {
        {"another key", SimpleSave::xorEncode(valid, "ZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZ")},
        {"plain text", valid},
        {"empty file", ""},
        {"cut short", SimpleSave::xorEncode(valid.substr(0, valid.size() - 3), key)},
        {"an array", SimpleSave::xorEncode("[1, 2]", key)},
        {"a number", SimpleSave::xorEncode("12", key)},
        {"trailing bytes", SimpleSave::xorEncode(valid + "x", key)},
    };
    for (const Case& c : cases) {
        writeRaw(SimpleSave::savePath(), c.bytes);
        EXPECT_TRUE(SimpleSave::readSaveFile().empty()) << c.name;
    }
    // The same text under the right key loads, which shows that the empty results came from the
    // bytes and not from the path.
    writeRaw(SimpleSave::savePath(), SimpleSave::xorEncode(valid, key));
    EXPECT_EQ(Json(SimpleSave::readSaveFile())["0"]["KEY_UID"].string_value(), "x");
    std::filesystem::remove(SimpleSave::savePath());
    EXPECT_TRUE(SimpleSave::readSaveFile().empty());
}

TEST(SaveCipher, XorTwiceIsTheIdentityAndKeepsTheLength) {
    const std::string key = "abcDEF0123456789abcDEF0123456789xy";
    // The explicit length of 3 keeps the bytes after the leading NUL. The key enciphered with
    // itself becomes all zero bytes, and key + key + "tail" is 34 + 34 + 4 = 72 bytes, so the key
    // index wraps twice.
    std::vector<std::string> inputs = {
        "", "a", std::string("\0\x01\xff", 3), key, key + key + "tail", std::string(1000, '\x5a')};
    for (const std::string& in : inputs) {
        std::string once = SimpleSave::xorEncode(in, key);
        EXPECT_EQ(once.size(), in.size());
        EXPECT_EQ(SimpleSave::xorEncode(once, key), in);
    }
    // Byte i uses key byte i mod the key length.
    EXPECT_EQ(SimpleSave::xorEncode(std::string(3, '\0'), "ab"), "aba");
}

TEST_F(SaveStore, DeleteThenASetterOfAnUnclearedRecordWritesItsOldContentBack) {
    UserData::setUid("keep");
    UserData::setCoin(40);
    GameSetting::setSpeed(9);
    // This clears the store and removes the file, but the user record keeps its own members. The
    // next setName therefore puts that whole record back, with the id "keep" and 40 coins.
    SimpleSave::getInstance()->deleteSave();
    EXPECT_FALSE(saveFileExists());
    EXPECT_TRUE(SimpleSave::getInstance()->getValue(SimpleSave::GAME_SETTING).is_null());

    UserData::setName("again");
    Json file = saved();
    EXPECT_EQ(file["0"]["KEY_UID"].string_value(), "keep");
    EXPECT_EQ(file["0"]["KEY_COIN"].int_value(), 40);
    EXPECT_EQ(file["0"]["KEY_UNAME"].string_value(), "again");
    // The settings record was not saved again, so the new file has no settings.
    EXPECT_TRUE(file["2"].is_null());
}

TEST_F(SaveStore, ForceUpdateReplacesEverythingReloadsTheRecordsAndWrites) {
    UserData::setUid("old");
    GameSetting::setSkin(2);
    std::string reloadSawUid;
    AchievementsLink::setReloadHandler([&] { reloadSawUid = "called"; });

    std::string err;
    Json cloud = Json::parse(R"({"0": {"KEY_UID": "new", "KEY_COIN": 77, "KAY_GAMEID": "g9"},
        "1": {"a": 1}, "2": {"KEY_SPEED": 4},
        "3": {"KEY_REVIEW_PLAYCOUNT": -1}, "4": {"KEY_VAZADE": "1 0 384 0\n0 0 0 1\n"},
        "5": {"KEY_SERVER_UNIXTIME": 1234, "KEY_MISS_RESULTS": [{"score": 1}]}})",
                             err);
    ASSERT_TRUE(err.empty()) << err;
    SimpleSave::getInstance()->forceUpdate(cloud);

    EXPECT_EQ(reloadSawUid, "called");
    EXPECT_EQ(UserData::getUid(), "new");
    EXPECT_EQ(UserData::getCoin(), 77);
    EXPECT_EQ(UserData::getGameID(), "g9");
    EXPECT_EQ(GameSetting::getSpeed(), 4);
    // Skin was 2 before the update; the incoming slot has no KEY_SKIN, so it reads 0 because slots
    // are replaced and not merged.
    EXPECT_EQ(GameSetting::getSkin(), 0);
    EXPECT_EQ(FlagData::getReviewPlayCount(), -1);
    EXPECT_EQ(EditData::getVazade(), "1 0 384 0\n0 0 0 1\n");
    EXPECT_EQ(NetWorkData::getServerTime(), 1234);
    ASSERT_EQ(NetWorkData::getMissResults().size(), 1u);
    EXPECT_EQ(NetWorkData::getMissResults()[0]["score"].int_value(), 1);
    Json file = saved();
    EXPECT_EQ(file["0"]["KEY_UID"].string_value(), "new");
    EXPECT_EQ(file["1"]["a"].int_value(), 1);

    // A copy that is not an object empties everything; with no user record nothing is written.
    SimpleSave::getInstance()->deleteSave();
    SimpleSave::getInstance()->forceUpdate(Json("junk"));
    EXPECT_EQ(UserData::getUid(), "");
    EXPECT_EQ(GameSetting::getSpeed(), 0);
    EXPECT_FALSE(saveFileExists());
}

TEST_F(SaveStore, AnUnwritableFileIsSkippedButTheCloudCopyIsStillSent) {
    std::filesystem::create_directory(SimpleSave::savePath());  // a directory where the file goes
    UserData::setUid("u");
    EXPECT_TRUE(std::filesystem::is_directory(SimpleSave::savePath()));
    // A failed write has to remove its temporary file as well, or it would stay beside the save
    // path.
    EXPECT_FALSE(std::filesystem::exists(SimpleSave::savePath() + ".tmp"));
    EXPECT_EQ(cloudText(), R"({"0": {"KEY_UID": "u"}})");
}

TEST_F(SaveStore, ShowLogWritesOneLinePerMemberWithFourSpacesPerLevel) {
    std::string err;
    SimpleSave* store = SimpleSave::getInstance();
    store->setValue("0", Json::parse(R"({"KEY_UID": "u", "n": 1.5})", err));
    store->setValue("5", Json::parse(R"({"L": [1, {"k": true}, ["x"]]})", err));
    store->setValue("9", Json(3));
    // Capture starts after the values are set, so only what is logged from here on is compared.
    engine::LogCapture capture;
    store->showLog();
    // Named members end with a comma, array elements do not. Inside L the elements are enclosed in
    // braces, the object's member k goes one level deeper without braces of its own, and the
    // nested array gets its own braces at that deeper level.
    const std::string expected =
        "{\n"
        "    0:{\n"
        "        KEY_UID: \"u\",\n"
        "        n: 1.5,\n"
        "    },\n"
        "    5:{\n"
        "        L:[\n"
        "            {\n"
        "            1\n"
        "                k: true,\n"
        "                {\n"
        "                \"x\"\n"
        "                }\n"
        "            }\n"
        "        ],\n"
        "    },\n"
        "    9: 3,\n"
        "}\n";
    EXPECT_EQ(capture.text(), expected);
}
