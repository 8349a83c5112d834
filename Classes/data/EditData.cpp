/*
 * Gives typed static access to one save record. Each getter reads its member through the shared
 * instance and converts it from Json; each setter wraps its value and stores it under the same
 * key. No value is cached in a field here, so a getter goes back to the record on every call.
 */
#include "Classes/data/EditData.h"

// These strings name the members inside the saved record; after a change, values stored under the
// old name would no longer be found.
const char* EditData::KEY_VID = "KEY_VID";
const char* EditData::KEY_VAZADE = "KEY_VAZADE";
const char* EditData::KEY_TITLE = "KEY_TITLE";
const char* EditData::KEY_VIDEO_DURATION = "KEY_VIDEO_DURATION";
const char* EditData::KEY_VAZADE_DURATION = "KEY_VAZADE_DURATION";
const char* EditData::KEY_CLEAR_RANK = "KEY_CLEAR_RANK";
const char* EditData::KEY_UPLOAD_FREE_TIME = "KEY_UPLOAD_FREE_TIME";
const char* EditData::KEY_UPLOAD_COIN_VALUE = "KEY_UPLOAD_COIN_VALUE";

EditData* EditData::sSave = nullptr;

EditData::EditData() : SaveRecord(SimpleSave::EDIT_DATA) {}

EditData* EditData::getInstance() {
    if (!sSave) sSave = new EditData();
    return sSave;
}

std::string EditData::getVid() { return getInstance()->member(KEY_VID).string_value(); }
void EditData::setVid(const std::string& videoId) { getInstance()->store(KEY_VID, Json(videoId)); }

std::string EditData::getVazade() { return getInstance()->member(KEY_VAZADE).string_value(); }
void EditData::setVazade(const std::string& chartText) { getInstance()->store(KEY_VAZADE, Json(chartText)); }

std::string EditData::getTitle() { return getInstance()->member(KEY_TITLE).string_value(); }
void EditData::setTitle(const std::string& title) { getInstance()->store(KEY_TITLE, Json(title)); }

int EditData::getVideoDuration() { return getInstance()->member(KEY_VIDEO_DURATION).int_value(); }
void EditData::setVideoDuration(int duration) { getInstance()->store(KEY_VIDEO_DURATION, Json(duration)); }

int EditData::getVazadeDuration() { return getInstance()->member(KEY_VAZADE_DURATION).int_value(); }
void EditData::setVazadeDuration(int seconds) { getInstance()->store(KEY_VAZADE_DURATION, Json(seconds)); }

int EditData::getClearRank() { return getInstance()->member(KEY_CLEAR_RANK).int_value(); }
// Stores the rank as given without comparing it to the old one, so the caller must keep the best.
void EditData::setClearRank(int rank) { getInstance()->store(KEY_CLEAR_RANK, Json(rank)); }

// Read as a double because epoch seconds outgrow a 32-bit int, which ends at 2147483647.
double EditData::getUploadFreeTime() { return getInstance()->member(KEY_UPLOAD_FREE_TIME).number_value(); }
void EditData::setUploadFreeTime(double epochSeconds) {
    getInstance()->store(KEY_UPLOAD_FREE_TIME, Json(epochSeconds));
}

// The price is independent of the free time; the caller compares the time and decides whether to
// charge.
int EditData::getUploadCoinValue() { return getInstance()->member(KEY_UPLOAD_COIN_VALUE).int_value(); }
void EditData::setUploadCoinValue(int coins) { getInstance()->store(KEY_UPLOAD_COIN_VALUE, Json(coins)); }
