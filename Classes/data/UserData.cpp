/*
 * Holds the account's values in a cached record, with static accessors that go through a single
 * instance created on first use. Saving any value here makes slot "0" non-null, which is what lets
 * the store start writing its file.
 */
#include "Classes/data/UserData.h"

#include "Classes/data/AchievementsLink.h"
#include "Classes/data/Cipher.h"

const char* UserData::KEY_UID = "KEY_UID";
const char* UserData::KEY_UNAME = "KEY_UNAME";
const char* UserData::KEY_COIN = "KEY_COIN";
// Saved records contain this exact spelling, so changing it would leave stored game ids unread.
const char* UserData::KEY_GAMEID = "KAY_GAMEID";

UserData* UserData::sSave = nullptr;

UserData::UserData() : SaveRecord(SimpleSave::USER_DATA) {}

UserData* UserData::getInstance() {
    if (!sSave) sSave = new UserData();
    return sSave;
}

std::string UserData::getUid() { return getInstance()->member(KEY_UID).string_value(); }
void UserData::setUid(const std::string& uid) { getInstance()->store(KEY_UID, Json(uid)); }

std::string UserData::getName() { return getInstance()->member(KEY_UNAME).string_value(); }
void UserData::setName(const std::string& name) { getInstance()->store(KEY_UNAME, Json(name)); }

int UserData::getCoin() { return getInstance()->member(KEY_COIN).int_value(); }
void UserData::setCoin(int coin) {
    UserData* record = getInstance();
    // Uses put() so that getCoin() already returns the new balance when the achievements are told,
    // with one save afterwards.
    record->put(KEY_COIN, Json(coin));
    AchievementsLink::coin(coin);
    record->save();
}

std::string UserData::getGameID() { return getInstance()->member(KEY_GAMEID).string_value(); }
void UserData::setGameID(const std::string& gameId) { getInstance()->store(KEY_GAMEID, Json(gameId)); }

std::string UserData::getEncryptUid() { return Cipher::getEncrypt(getUid()); }
