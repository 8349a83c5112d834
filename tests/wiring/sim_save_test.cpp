// Runs of quilmora-sim in one save directory: settings given to one run are the next run's, and
// the chart a clean test play adjusted is the chart the next test play plays.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "Classes/GameBM/bmVazade.h"
#include "Classes/data/EditData.h"
#include "Classes/data/GameKeys.h"
#include "Classes/data/GameSetting.h"
#include "Classes/data/SimpleSave.h"
#include "engine/json/Json.h"
#include "tests/play_games_account.h"

namespace {

class SimSave : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = ::testing::TempDir() + "qm_simsave_XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        mDir = pattern;
        gUseTestPlayGamesAccount(mDir);
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(mDir, ec);
    }
    // The printed result of one run with these options: standard output holds only the JSON.
    Json run(const std::string& options) const {
        const std::string command = std::string(QUILMORA_SIM_TOOL) + " --no-render " + options + " 2>/dev/null";
        FILE* out = popen(command.c_str(), "r");
        std::string text;
        char buffer[4096];
        while (size_t n = std::fread(buffer, 1, sizeof buffer, out)) text.append(buffer, n);
        EXPECT_EQ(pclose(out), 0) << text;
        std::string err;
        Json result = Json::parse(text, err);
        EXPECT_TRUE(err.empty()) << text;
        EXPECT_EQ(text.find('\n'), text.size() - 1) << text;
        return result;
    }
    // A slot of the save file in the run's directory.
    Json savedSlot(SimpleSave::SimpleSaveKey slot) const {
        std::ifstream in(mDir + "/" + SimpleSave::FILE_NAME, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return Json(SimpleSave::decode(bytes, GameKeys::saveKey()))[std::to_string(int(slot))];
    }
    std::string mDir;
};

TEST_F(SimSave, SettingsOfOneRunAreTheNextRunsWhenAnAccountExists) {
    const std::string given = " --speed 4 --fixed-bar --calibration 40 --skin 1 --max-frames 5";
    const Json first = run("--save-dir " + mDir + " --uid u-1" + given);
    EXPECT_EQ(first["settings"].dump(), R"({"calibration": 40, "fixed_bar": true, "skin": 1, "speed": 4})");
    const Json second = run("--save-dir " + mDir + " --max-frames 5");
    EXPECT_EQ(second["settings"].dump(), first["settings"].dump());
    // One option changes one setting; the others stay.
    const Json third = run("--save-dir " + mDir + " --moving-bar --max-frames 5");
    EXPECT_EQ(third["settings"].dump(), R"({"calibration": 40, "fixed_bar": false, "skin": 1, "speed": 4})");
}

TEST_F(SimSave, WithoutAnAccountNothingIsWritten) {
    run("--save-dir " + mDir + " --speed 4 --max-frames 5");
    EXPECT_FALSE(std::filesystem::exists(mDir + "/" + SimpleSave::FILE_NAME));
    EXPECT_EQ(run("--save-dir " + mDir + " --max-frames 5")["settings"]["speed"].int_value(), 0);
}

TEST_F(SimSave, ACleanTestPlayStoresItsAdjustedChartForTheNextTestPlay) {
    // Four taps, each played 30 ms late (still perfect): the test play moves them towards the hits.
    const std::string chart = mDir + "/chart.txt";
    std::ofstream(chart) << "1 2000 384 0\n1 3000 200 0\n1 4000 500 0\n1 5000 384 0\n0 0 0 0\n";
    const std::string late = " --stage 3 --autoplay-offset-ms 30 --video-duration 8";
    const Json first = run("--save-dir " + mDir + " --uid u-1 --chart " + chart + late);
    ASSERT_EQ(first["end_status"].int_value(), 1);
    ASSERT_EQ(first["scores"]["miss"].int_value(), 0);
    const std::string once = savedSlot(SimpleSave::EDIT_DATA)[EditData::KEY_VAZADE].string_value();
    ASSERT_GT(gVazadeDecode(once), 1);
    const int firstTapOnce = gVazadeData()[0].mT;
    EXPECT_GT(firstTapOnce, 2000);

    // No chart given: the test play plays the chart being edited, and moves it further.
    const Json second = run("--save-dir " + mDir + late);
    ASSERT_EQ(second["end_status"].int_value(), 1);
    EXPECT_EQ(second["scores"]["total"].int_value(), 4);
    const std::string twice = savedSlot(SimpleSave::EDIT_DATA)[EditData::KEY_VAZADE].string_value();
    ASSERT_GT(gVazadeDecode(twice), 1);
    EXPECT_GT(gVazadeData()[0].mT, firstTapOnce);
}

}  // namespace
