#pragma once
// A started game without a screen yet: its modules linked as at start-up, an empty save in a
// fresh writable directory with an account (so that changes reach the file), a headless host.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "Classes/app/GameModules.h"
#include "Classes/data/EditData.h"
#include "Classes/data/FlagData.h"
#include "Classes/data/GameSetting.h"
#include "Classes/data/NetWorkData.h"
#include "Classes/data/SimpleSave.h"
#include "Classes/data/UserData.h"
#include "engine/backends/headless/HeadlessHost.h"
#include "engine/backends/headless/SimulatedWeb.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/scene/Director.h"
#include "tests/play_games_account.h"

class WiringFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = ::testing::TempDir() + "qm_wiring_XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        mDir = pattern + "/";
        engine::FileUtils::getInstance().setWritablePath(mDir);
        UserData::getInstance()->deleteSave();
        GameSetting::getInstance()->deleteSave();
        FlagData::getInstance()->deleteSave();
        EditData::getInstance()->deleteSave();
        NetWorkData::getInstance()->deleteSave();
        SimpleSave::getInstance()->deleteSave();
        mHost = engine::headless::HeadlessHost::create(270, 480);
        ASSERT_TRUE(mHost);
        engine::headless::SimulatedWeb::getInstance().install();
        gUseTestPlayGamesAccount(mDir);
        gInstallGameModules();
        UserData::setUid("wiring-user");
    }
    void TearDown() override {
        engine::Director::getInstance()->reset();
        mHost.reset();
        std::error_code ec;
        std::filesystem::remove_all(mDir, ec);
    }

    // The members of the save file, as the store would load them.
    static Json saved() { return Json(SimpleSave::readSaveFile()); }

    std::string mDir;
    std::unique_ptr<engine::headless::HeadlessHost> mHost;
    engine::LogCapture mQuiet;
};
