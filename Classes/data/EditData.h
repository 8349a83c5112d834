#pragma once
// The chart being recorded or edited (slot EDIT_DATA) and the upload price terms.
#include <string>

#include "Classes/data/SaveRecord.h"

class EditData : public SaveRecord {
public:
    static const char* KEY_VID;
    static const char* KEY_VAZADE;
    static const char* KEY_TITLE;
    static const char* KEY_VIDEO_DURATION;
    static const char* KEY_VAZADE_DURATION;
    static const char* KEY_CLEAR_RANK;
    static const char* KEY_UPLOAD_FREE_TIME;
    static const char* KEY_UPLOAD_COIN_VALUE;

    static EditData* getInstance();

    static std::string getVid();
    static void setVid(const std::string& videoId);
    // The chart text being edited.
    static std::string getVazade();
    static void setVazade(const std::string& chartText);
    static std::string getTitle();
    static void setTitle(const std::string& title);
    static int getVideoDuration();
    static void setVideoDuration(int duration);
    // Length covered by the chart, in whole seconds.
    static int getVazadeDuration();
    static void setVazadeDuration(int seconds);
    // Best rank reached in a test play of the edited chart.
    static int getClearRank();
    static void setClearRank(int rank);
    // Epoch seconds from which the next upload is free.
    static double getUploadFreeTime();
    static void setUploadFreeTime(double epochSeconds);
    // Coin price of an upload before that time.
    static int getUploadCoinValue();
    static void setUploadCoinValue(int coins);

private:
    EditData();
    static EditData* sSave;
};
