/*
 * Gives the online client static getters and setters over one cached record of the save store. The
 * first use creates the single instance, whose constructor copies its slot from SimpleSave,
 * loading the save file if nothing has yet. Getters read that copy, and setters change it and hand
 * the whole record back to the store. After the store's contents are replaced, reload() has to run
 * before the next setter.
 */
#include "Classes/data/NetWorkData.h"

// These strings are the member names inside the saved record, so changing one leaves the values
// saved under the old name unread.
const char* NetWorkData::KEY_USERAGENT = "KEY_USERAGENT";
const char* NetWorkData::KEY_TRANSACTION_ID = "KEY_TRANSACTION_ID";
const char* NetWorkData::KEY_TRANSACTION_COIN = "KEY_TRANSACTION_COIN";
const char* NetWorkData::KEY_SERIAL_NO = "KEY_SERIAL_NO";
const char* NetWorkData::KEY_MISS_EVALUATION = "KEY_MISS_EVALUATION";
const char* NetWorkData::KEY_MISS_RESULTS = "KEY_MISS_RESULTS";
const char* NetWorkData::KEY_SERVER_UNIXTIME = "KEY_SERVER_UNIXTIME";

NetWorkData* NetWorkData::sSave = nullptr;

NetWorkData::NetWorkData() : SaveRecord(SimpleSave::NETWORK_DATA) {}

NetWorkData* NetWorkData::getInstance() {
    if (!sSave) sSave = new NetWorkData();
    return sSave;
}

std::string NetWorkData::getUserAgent() { return getInstance()->member(KEY_USERAGENT).string_value(); }
void NetWorkData::setUserAgent(const std::string& userAgent) {
    getInstance()->store(KEY_USERAGENT, Json(userAgent));
}

std::string NetWorkData::getTransactionId() { return getInstance()->member(KEY_TRANSACTION_ID).string_value(); }
void NetWorkData::setTransactionId(const std::string& transactionId) {
    getInstance()->store(KEY_TRANSACTION_ID, Json(transactionId));
}

int NetWorkData::getTransactionCoin() { return getInstance()->member(KEY_TRANSACTION_COIN).int_value(); }
void NetWorkData::setTransactionCoin(int coins) { getInstance()->store(KEY_TRANSACTION_COIN, Json(coins)); }

int NetWorkData::getSerialNo() { return getInstance()->member(KEY_SERIAL_NO).int_value(); }
void NetWorkData::setSerialNo(int serialNo) { getInstance()->store(KEY_SERIAL_NO, Json(serialNo)); }

std::vector<Json> NetWorkData::getMissEvaluation() {
    return getInstance()->member(KEY_MISS_EVALUATION).array_items();
}
// Replaces the whole list. To add one entry, read the list, append to the copy and pass it back.
void NetWorkData::setMissEvaluation(const std::vector<Json>& evaluations) {
    getInstance()->store(KEY_MISS_EVALUATION, Json(evaluations));
}

std::vector<Json> NetWorkData::getMissResults() { return getInstance()->member(KEY_MISS_RESULTS).array_items(); }
void NetWorkData::setMissResults(const std::vector<Json>& results) {
    getInstance()->store(KEY_MISS_RESULTS, Json(results));
}

long NetWorkData::getServerTime() { return toLong(getInstance()->member(KEY_SERVER_UNIXTIME)); }
void NetWorkData::setServerTime(long epochSeconds) {
    // A double holds whole numbers exactly up to 2^53, far above any present epoch time, so the
    // seconds come back unchanged.
    getInstance()->store(KEY_SERVER_UNIXTIME, Json(static_cast<double>(epochSeconds)));
}
