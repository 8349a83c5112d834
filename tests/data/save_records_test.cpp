/*
 * Checks how the save records map typed getters and setters onto JSON members in numbered slots of
 * one shared store. A setter changes its record and leads to a write of the store, which the tests
 * read back as text or parsed JSON; forceUpdate goes the other way and fills the records from
 * given JSON. A user record has to exist before anything reaches the file, which is why the tests
 * begin by setting a user id or loading a slot 0.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/data/Cipher.h"
#include "SaveFixture.h"

using SaveRecords = SaveFixture;

TEST_F(SaveRecords, EveryMemberIsStoredUnderItsOwnNameInItsSlot) {
    UserData::setUid("uid");
    UserData::setName("name");
    UserData::setCoin(12);
    UserData::setGameID("G-1");
    GameSetting::setSpeed(1);
    GameSetting::setSkin(2);
    GameSetting::setMovebar(true);
    GameSetting::setVideoQuality(3);
    GameSetting::setCalibrate(-40);
    GameSetting::SetUseBuffer(true);
    FlagData::setNotification(true);
    FlagData::setNews(true);
    FlagData::setPresent(true);
    FlagData::setReviewPlayCount(-1);
    FlagData::setADIncentiveTime(1700000000L);
    FlagData::setSNSIncentiveTime(5);
    EditData::setVid("vid");
    EditData::setVazade("1 3847 384 0\n0 0 0 1\n");
    EditData::setTitle("title");
    EditData::setVideoDuration(200);
    EditData::setVazadeDuration(190);
    EditData::setClearRank(6);
    // One half is exact in a double, so the dump gives 1700000000.5 with no rounding digits and
    // the getter can be compared for equality.
    EditData::setUploadFreeTime(1700000000.5);
    EditData::setUploadCoinValue(30);
    NetWorkData::setUserAgent("agent");
    NetWorkData::setTransactionId("t-1");
    NetWorkData::setTransactionCoin(10);
    NetWorkData::setSerialNo(99);
    NetWorkData::setMissEvaluation({Json(1), Json("e")});
    NetWorkData::setMissResults({Json(Json::object{{"score", Json(5)}})});
    NetWorkData::setServerTime(1700000001L);

    // Members come out in byte order, so KAY_GAMEID precedes KEY_COIN whatever order the setters
    // ran in. In these raw strings \n is a backslash and an n: the JSON escape for the real
    // newlines given to setVazade.
    const std::string expected =
        R"({"0": {"KAY_GAMEID": "G-1", "KEY_COIN": 12, "KEY_UID": "uid", "KEY_UNAME": "name"}, )"
        R"("2": {"KEY_CALIBRATE": -40, "KEY_ISUSERBUFFER": true, "KEY_MOVEBAR": true, "KEY_SKIN": 2, )"
        R"("KEY_SPEED": 1, "KEY_VIDEOQUALITY": 3}, )"
        R"("3": {"KEY_AD_INCENTIVE": 1700000000, "KEY_NEWS": true, "KEY_NOTIFICATION": true, )"
        R"("KEY_PRESENT": true, "KEY_REVIEW_PLAYCOUNT": -1, "KEY_SNS_INCENTIVE": 5}, )"
        R"("4": {"KEY_CLEAR_RANK": 6, "KEY_TITLE": "title", "KEY_UPLOAD_COIN_VALUE": 30, )"
        R"("KEY_UPLOAD_FREE_TIME": 1700000000.5, "KEY_VAZADE": "1 3847 384 0\n0 0 0 1\n", )"
        R"("KEY_VAZADE_DURATION": 190, "KEY_VID": "vid", "KEY_VIDEO_DURATION": 200}, )"
        R"("5": {"KEY_MISS_EVALUATION": [1, "e"], "KEY_MISS_RESULTS": [{"score": 5}], )"
        R"("KEY_SERIAL_NO": 99, "KEY_SERVER_UNIXTIME": 1700000001, "KEY_TRANSACTION_COIN": 10, )"
        R"("KEY_TRANSACTION_ID": "t-1", "KEY_USERAGENT": "agent"}})";
    EXPECT_EQ(savedText(), expected);

    EXPECT_EQ(UserData::getGameID(), "G-1");
    EXPECT_EQ(GameSetting::getCalibrate(), -40);
    EXPECT_TRUE(GameSetting::getUseBuffer());
    EXPECT_EQ(FlagData::getReviewPlayCount(), -1);
    EXPECT_EQ(EditData::getUploadFreeTime(), 1700000000.5);
    EXPECT_EQ(NetWorkData::getMissEvaluation().size(), 2u);
    EXPECT_EQ(NetWorkData::getMissEvaluation()[1].string_value(), "e");
    EXPECT_EQ(NetWorkData::getServerTime(), 1700000001L);
}

TEST_F(SaveRecords, MissingNullOrMistypedMembersReadAsZeroValues) {
    std::string err;
    Json data = Json::parse(R"({"0": {"KEY_UID": 5, "KEY_COIN": "12", "KEY_UNAME": null},
        "2": [1, 2], "3": {"KEY_NEWS": 1, "KEY_AD_INCENTIVE": "999"},
        "4": {"KEY_UPLOAD_FREE_TIME": true, "KEY_CLEAR_RANK": 5.9},
        "5": {"KEY_MISS_RESULTS": {"a": 1}, "KEY_SERVER_UNIXTIME": 1e300}})",
                            err);
    ASSERT_TRUE(err.empty());
    SimpleSave::getInstance()->forceUpdate(data);
    EXPECT_EQ(UserData::getUid(), "");
    EXPECT_EQ(UserData::getCoin(), 0);
    EXPECT_EQ(UserData::getName(), "");
    EXPECT_EQ(GameSetting::getSpeed(), 0);
    EXPECT_FALSE(FlagData::getNews());
    EXPECT_EQ(EditData::getUploadFreeTime(), 0.0);
    EXPECT_EQ(EditData::getClearRank(), 5);  // a fraction is truncated
    EXPECT_TRUE(NetWorkData::getMissResults().empty());
    EXPECT_GT(NetWorkData::getServerTime(), 0);  // clamped, not undefined

    // A slot holding an array is replaced by an object at the record's next change.
    GameSetting::setSkin(3);
    // KEY_SPEED appears as null because getSpeed above looked it up in the record, and a missing
    // member is recorded by being read.
    EXPECT_EQ(saved()["2"].dump(), R"({"KEY_SKIN": 3, "KEY_SPEED": null})");
}

TEST_F(SaveRecords, ReadingAMissingMemberRecordsItAsNull) {
    UserData::setUid("u");
    // This read is what adds KEY_UNAME; the setCoin after it then stores the whole record, so a
    // getter can change what the next write contains.
    EXPECT_EQ(UserData::getName(), "");
    UserData::setCoin(1);
    EXPECT_EQ(saved()["0"].dump(), R"({"KEY_COIN": 1, "KEY_UID": "u", "KEY_UNAME": null})");
}

TEST_F(SaveRecords, SetCoinTellsTheAchievementsTheStoredBalance) {
    std::vector<int> told;
    // The handler reads the balance back while setCoin is still running, so the record must be
    // updated before the achievements are told.
    AchievementsLink::setCoinHandler([&](int coin) {
        told.push_back(coin);
        EXPECT_EQ(UserData::getCoin(), coin);
    });
    UserData::setUid("u");
    UserData::setCoin(998);
    UserData::setCoin(999);
    EXPECT_EQ(told, (std::vector<int>{998, 999}));
    EXPECT_EQ(saved()["0"]["KEY_COIN"].int_value(), 999);
}

TEST_F(SaveRecords, IncentivesFollowTheServerClockStrictly) {
    struct Case {
        long serverTime;
        long stored;
        bool enabled;
    };
    // Enabled needs a server time greater than the stored one: 1000 against 999 passes, equal
    // times do not. A server time of 0 therefore stays disabled against a stored 0.
    const Case cases[] = {
        {1000, 1000, false}, {1000, 999, true}, {1000, 1001, false},
        {0, 0, false},  // no reply from the service yet
        {1, 0, true},
    };
    UserData::setUid("u");
    for (const Case& c : cases) {
        NetWorkData::setServerTime(c.serverTime);
        FlagData::setADIncentiveTime(c.stored);
        FlagData::setSNSIncentiveTime(c.stored);
        EXPECT_EQ(FlagData::isADIncentiveEnabled(), c.enabled) << c.serverTime << " vs " << c.stored;
        EXPECT_EQ(FlagData::isSNSIncentiveEnabled(), c.enabled) << c.serverTime << " vs " << c.stored;
    }
    // The two times are independent.
    FlagData::setADIncentiveTime(2000);
    // The last case left the server time at 1 and both stored times at 0. With 2000 stored for the
    // ad, 1 > 2000 fails while 1 > 0 still holds for the other.
    EXPECT_FALSE(FlagData::isADIncentiveEnabled());
    EXPECT_TRUE(FlagData::isSNSIncentiveEnabled());
}

TEST_F(SaveRecords, ADeletedRecordIsEmptyAndWritesNothing) {
    UserData::setUid("u");
    GameSetting::setSpeed(5);
    std::string before = savedText();
    // Only the record's own members are cleared; the store is not written, so the file still holds
    // speed 5.
    GameSetting::getInstance()->deleteSave();
    EXPECT_EQ(GameSetting::getSpeed(), 0);
    EXPECT_EQ(savedText(), before);
}

TEST_F(SaveRecords, EncryptUidIsATokenOfTheStoredId) {
    UserData::setUid("player-42");
    std::string token = UserData::getEncryptUid();
    auto opened = Cipher::getDecrypt(token, GameKeys::tokenKey());
    ASSERT_TRUE(opened.has_value());
    EXPECT_EQ(opened->text, "player-42");
}
