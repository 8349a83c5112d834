#pragma once
// The account on this device (slot USER_DATA): user id, display name, coin balance, game id.
// Until this record has been saved once, the store writes nothing.
#include <string>

#include "Classes/data/SaveRecord.h"

class UserData : public SaveRecord {
public:
    static const char* KEY_UID;
    static const char* KEY_UNAME;
    static const char* KEY_COIN;
    static const char* KEY_GAMEID;  // stored as "KAY_GAMEID"

    static UserData* getInstance();

    static std::string getUid();
    static void setUid(const std::string& uid);
    static std::string getName();
    static void setName(const std::string& name);
    static int getCoin();
    // Also reports the balance to the achievements.
    static void setCoin(int coin);
    static std::string getGameID();
    static void setGameID(const std::string& gameId);

    // The time-stamped token of the user id that service requests and page addresses carry.
    static std::string getEncryptUid();

private:
    UserData();
    static UserData* sSave;
};
