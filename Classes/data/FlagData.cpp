/*
 * Stores badges, a play counter and two incentive times as members of one save record, reached
 * through static methods on a shared instance. The badge and counter accessors pass values
 * straight through. The incentive times are not handed out: isIncentiveEnabled compares them with
 * the server time and gives only a yes or no.
 */
#include "Classes/data/FlagData.h"

#include "Classes/data/NetWorkData.h"

const char* FlagData::KEY_NOTIFICATION = "KEY_NOTIFICATION";
const char* FlagData::KEY_NEWS = "KEY_NEWS";
const char* FlagData::KEY_PRESENT = "KEY_PRESENT";
const char* FlagData::KEY_REVIEW_PLAYCOUNT = "KEY_REVIEW_PLAYCOUNT";
const char* FlagData::KEY_AD_INCENTIVE = "KEY_AD_INCENTIVE";
const char* FlagData::KEY_SNS_INCENTIVE = "KEY_SNS_INCENTIVE";

FlagData* FlagData::sSave = nullptr;

FlagData::FlagData() : SaveRecord(SimpleSave::FLAG_DATA) {}

FlagData* FlagData::getInstance() {
    if (!sSave) sSave = new FlagData();
    return sSave;
}

bool FlagData::getNotification() { return getInstance()->member(KEY_NOTIFICATION).bool_value(); }
void FlagData::setNotification(bool unread) { getInstance()->store(KEY_NOTIFICATION, Json(unread)); }

bool FlagData::getNews() { return getInstance()->member(KEY_NEWS).bool_value(); }
void FlagData::setNews(bool unread) { getInstance()->store(KEY_NEWS, Json(unread)); }

bool FlagData::getPresent() { return getInstance()->member(KEY_PRESENT).bool_value(); }
void FlagData::setPresent(bool unclaimed) { getInstance()->store(KEY_PRESENT, Json(unclaimed)); }

int FlagData::getReviewPlayCount() { return getInstance()->member(KEY_REVIEW_PLAYCOUNT).int_value(); }
// Stores the number as given, -1 included; adding a play is up to the caller, who must leave -1
// alone.
void FlagData::setReviewPlayCount(int count) { getInstance()->store(KEY_REVIEW_PLAYCOUNT, Json(count)); }

bool FlagData::isIncentiveEnabled(const char* key) {
    // The comparison is strict: with 1000 stored, server time 1000 gives false and 1001 gives
    // true.
    return NetWorkData::getServerTime() > toLong(getInstance()->member(key));
}

bool FlagData::isADIncentiveEnabled() { return isIncentiveEnabled(KEY_AD_INCENTIVE); }
void FlagData::setADIncentiveTime(long epochSeconds) {
    // Saved as a double, which holds whole seconds exactly up to 2 to the 53rd power; toLong turns
    // it back on reading.
    getInstance()->store(KEY_AD_INCENTIVE, Json(static_cast<double>(epochSeconds)));
}

bool FlagData::isSNSIncentiveEnabled() { return isIncentiveEnabled(KEY_SNS_INCENTIVE); }
void FlagData::setSNSIncentiveTime(long epochSeconds) {
    getInstance()->store(KEY_SNS_INCENTIVE, Json(static_cast<double>(epochSeconds)));
}
