/*
 * Checks where the save and token keys come from: the environment, then the config file, then a
 * built-in default. Each test runs in its own writable directory with both variables unset, so a
 * key read before anything is written or set is the built-in one.
 */
#include "Classes/data/GameConfig.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Classes/data/GameKeys.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"

namespace {
class Config : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = ::testing::TempDir() + "qm_conf_XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        mDir = pattern + "/";
        // The file utilities are shared by the whole process, so the old path is kept for TearDown
        // to put back.
        mPreviousDir = engine::FileUtils::getInstance().getWritablePath();
        engine::FileUtils::getInstance().setWritablePath(mDir);
        unsetenv("QUILMORA_SAVE_KEY");
        unsetenv("QUILMORA_TOKEN_KEY");
    }
    void TearDown() override {
        unsetenv("QUILMORA_SAVE_KEY");
        unsetenv("QUILMORA_TOKEN_KEY");
        engine::FileUtils::getInstance().setWritablePath(mPreviousDir);
        std::error_code ec;
        std::filesystem::remove_all(mDir, ec);
    }
    void writeConfig(const std::string& text) {
        // The temporary stream closes at the end of the statement, so the text is in the file
        // before a key is read.
        std::ofstream(mDir + GameConfig::FILE_NAME) << text;
    }
    std::string mDir;
    std::string mPreviousDir;
};

// A save key of 34 letters and digits is accepted, and so is a token key of 32 characters with
// punctuation.
const std::string kSaveKey = "abcdefghijABCDEFGHIJ0123456789wxyz";
const std::string kTokenKey = "!#$%&()*+,-./0123456789:;<>?@[]^";
}  // namespace

TEST_F(Config, ParsesNameValueLines) {
    auto values = GameConfig::parse(
        "# comment\n"
        "\n"
        "  save_key =  value with spaces  \r\n"
        "url=http://127.0.0.1:8080/a=b\n"
        "no equals sign\n"
        "=nameless\n"
        "url=second wins");
    // Two entries also show that a line splits at its first equals sign: splitting the first url
    // line at its last one would add a third name.
    EXPECT_EQ(values.size(), 2u);
    EXPECT_EQ(values["save_key"], "value with spaces");
    EXPECT_EQ(values["url"], "second wins");
}

TEST_F(Config, EnvironmentWinsOverTheFileWhichWinsOverTheDefault) {
    const std::string builtIn = GameKeys::saveKey();
    EXPECT_TRUE(GameKeys::isValidSaveKey(builtIn));
    EXPECT_TRUE(GameKeys::isValidTokenKey(GameKeys::tokenKey()));

    writeConfig("save_key=" + kSaveKey + "\ntoken_key=" + kTokenKey + "\n");
    EXPECT_EQ(GameKeys::saveKey(), kSaveKey);
    EXPECT_EQ(GameKeys::tokenKey(), kTokenKey);

    std::string envKey = "ZYXWVUTSRQzyxwvutsrq9876543210abcd";
    setenv("QUILMORA_SAVE_KEY", envKey.c_str(), 1);
    EXPECT_EQ(GameKeys::saveKey(), envKey);
    // Each key is looked up by itself, so overriding one leaves the other with its file value.
    EXPECT_EQ(GameKeys::tokenKey(), kTokenKey);

    setenv("QUILMORA_SAVE_KEY", "", 1);  // empty counts as unset
    EXPECT_EQ(GameKeys::saveKey(), kSaveKey);

    std::filesystem::remove(mDir + GameConfig::FILE_NAME);
    // No reset is needed between these steps: a changed variable or a removed file shows in the
    // next call.
    EXPECT_EQ(GameKeys::saveKey(), builtIn);
}

TEST_F(Config, KeysOfTheWrongFormAreRefusedWithoutPrintingThem) {
    const std::string builtInSave = GameKeys::saveKey();
    const std::string builtInToken = GameKeys::tokenKey();
    // In turn too short, one character too long at 35, and 34 long but with a hyphen.
    const char* badSaveKeys[] = {"short1234", "abcdefghijABCDEFGHIJ0123456789wxyzQ", "abcdefghijABCDEFGHIJ01234567-9wxyz"};
    for (const char* bad : badSaveKeys) {
        engine::LogCapture capture;
        setenv("QUILMORA_SAVE_KEY", bad, 1);
        EXPECT_EQ(GameKeys::saveKey(), builtInSave) << bad;
        EXPECT_TRUE(capture.contains("save_key")) << capture.text();
        EXPECT_FALSE(capture.contains(bad));
    }
    engine::LogCapture capture;
    // The length is right here, so the spaces are what gets it refused.
    setenv("QUILMORA_TOKEN_KEY", "has a space in it, 32 characters", 1);
    EXPECT_EQ(GameKeys::tokenKey(), builtInToken);
    EXPECT_FALSE(capture.contains("space"));
    EXPECT_FALSE(capture.contains(builtInToken));
}
