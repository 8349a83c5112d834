#pragma once
// Bookkeeping for the online service (slot NETWORK_DATA): the user agent, the open coin
// transaction, the last result's serial number, the sends to retry and the service's clock.
#include <string>
#include <vector>

#include "Classes/data/SaveRecord.h"

class NetWorkData : public SaveRecord {
public:
    static const char* KEY_USERAGENT;
    static const char* KEY_TRANSACTION_ID;
    static const char* KEY_TRANSACTION_COIN;
    static const char* KEY_SERIAL_NO;
    static const char* KEY_MISS_EVALUATION;
    static const char* KEY_MISS_RESULTS;
    static const char* KEY_SERVER_UNIXTIME;

    static NetWorkData* getInstance();

    static std::string getUserAgent();
    static void setUserAgent(const std::string& userAgent);
    // The open coin transaction, kept so that the next boot settles one a crash left open.
    static std::string getTransactionId();
    static void setTransactionId(const std::string& transactionId);
    static int getTransactionCoin();
    static void setTransactionCoin(int coins);
    static int getSerialNo();
    static void setSerialNo(int serialNo);
    // Evaluations and results whose sending failed, for a later retry.
    static std::vector<Json> getMissEvaluation();
    static void setMissEvaluation(const std::vector<Json>& evaluations);
    static std::vector<Json> getMissResults();
    static void setMissResults(const std::vector<Json>& results);
    // The service's clock from its last reply, in whole epoch seconds (0 before any reply).
    static long getServerTime();
    static void setServerTime(long epochSeconds);

private:
    NetWorkData();
    static NetWorkData* sSave;
};
