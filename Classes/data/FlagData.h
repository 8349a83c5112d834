#pragma once
// Badges, the store-review play counter and the incentive times (slot FLAG_DATA).
#include "Classes/data/SaveRecord.h"

class FlagData : public SaveRecord {
public:
    static const char* KEY_NOTIFICATION;
    static const char* KEY_NEWS;
    static const char* KEY_PRESENT;
    static const char* KEY_REVIEW_PLAYCOUNT;
    static const char* KEY_AD_INCENTIVE;
    static const char* KEY_SNS_INCENTIVE;

    static FlagData* getInstance();

    static bool getNotification();
    static void setNotification(bool unread);
    static bool getNews();
    static void setNews(bool unread);
    static bool getPresent();
    static void setPresent(bool unclaimed);
    // Plays finished since install; -1 once the store-review request has been shown.
    static int getReviewPlayCount();
    static void setReviewPlayCount(int count);

    // An incentive may be granted again once the service's clock (not the device's) has passed
    // the stored time: never before any server time has been received.
    static bool isADIncentiveEnabled();
    static void setADIncentiveTime(long epochSeconds);
    static bool isSNSIncentiveEnabled();
    static void setSNSIncentiveTime(long epochSeconds);

private:
    FlagData();
    static bool isIncentiveEnabled(const char* key);
    static FlagData* sSave;
};
