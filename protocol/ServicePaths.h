#pragma once
// The call paths of the online service, relative to the versioned call base "rc/13/", in the
// client's table order. The game's batch client and the reference service both use this table.
#include <cstddef>

namespace protocol {

constexpr const char* kCallBase = "rc/13/";
constexpr const char* kTipsPath = "rc/ext2/ad/js/tips.js";

enum Path : std::size_t {
    ACCOUNT_CREATE,
    ACCOUNT_BOOT,
    BEGIN_PLAY,
    COMMIT_COIN,
    ROLLBACK_COIN,
    BEGIN_UPLOAD,
    STORE_RESULTS,
    EVALUATION_REGIST,
    DOWNLOAD_VAZADE,
    UPLOAD_VAZADE,
    VAZADE_CHARGE,
    APPLILINK_INFO,
    NEW_BADGE,
    NEW_TOAST,
    ACHIEVEMENT_STORE,
    INFO_READ,
    SET_PRESENT,
    CHANGE_TREND_SETTING,
    PATH_COUNT
};

constexpr const char* kPaths[PATH_COUNT] = {
    "account.json/create/",
    "account.json/boot/",
    "account.json/begin_coin_transaction_to_play/",
    "account.json/commit_coin_transaction/",
    "account.json/rollback_coin_transaction/",
    "account.json/begin_coin_transaction_to_upload/",
    "account.json/store_results/",
    "vazade.json/evaluation_regist/",
    "vazade.json/download_youtube_vazade/",
    "vazade.json/upload_youtube_vazade/",
    "vazade.json/charge/",
    "applilink.json/banner_info_regist/",
    "notification.json/new_badge/",
    "notification.json/new_toast/",
    "achievement.json/store/",
    "info.json/read/",
    "profile.json/set_present",
    "account.json/change_trend_setting",
};

}  // namespace protocol
