#pragma once
// A fresh install for every test: an empty writable directory, an empty store and records, no
// screen on show.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "Classes/data/AchievementsLink.h"
#include "Classes/data/CurrentScreenLayer.h"
#include "Classes/data/EditData.h"
#include "Classes/data/FlagData.h"
#include "Classes/data/GameKeys.h"
#include "Classes/data/GameSetting.h"
#include "Classes/data/NetWorkData.h"
#include "Classes/data/SimpleSave.h"
#include "Classes/data/UserData.h"
#include "engine/core/FileUtils.h"

class SaveFixture : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = ::testing::TempDir() + "qm_save_XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        mDir = pattern + "/";
        engine::FileUtils::getInstance().setWritablePath(mDir);
        gSetCurrentScreenLayerLookup(nullptr);
        AchievementsLink::setCoinHandler(nullptr);
        AchievementsLink::setReloadHandler(nullptr);
        // Records first: creating one reads (and so inserts) its slot in the store.
        UserData::getInstance()->deleteSave();
        GameSetting::getInstance()->deleteSave();
        FlagData::getInstance()->deleteSave();
        EditData::getInstance()->deleteSave();
        NetWorkData::getInstance()->deleteSave();
        SimpleSave::getInstance()->deleteSave();
    }
    void TearDown() override {
        gSetCurrentScreenLayerLookup(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(mDir, ec);
    }

    bool saveFileExists() const { return std::filesystem::exists(SimpleSave::savePath()); }
    // The save file deciphered with the configured key.
    std::string savedText() const {
        return SimpleSave::xorEncode(engine::FileUtils::getInstance().getStringFromFile(SimpleSave::savePath()),
                                     GameKeys::saveKey());
    }
    // The members of the save file, as the store would load them.
    Json saved() const { return Json(SimpleSave::readSaveFile()); }

    std::string mDir;
};
