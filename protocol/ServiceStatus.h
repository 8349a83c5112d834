#pragma once
// The status codes of a service reply: "stat" of each call's answer and "status" of the common
// "QM" member every reply carries.
namespace protocol {

// A call's "stat".
enum Stat : int {
    STAT_FAILED = 0,
    STAT_OK = 1,
    // A coin transaction of the account is still open.
    STAT_OPEN_TRANSACTION = 2,
    STAT_BAD_PARAMETER = 3,
    STAT_NOT_ENOUGH_COINS = 4,
    STAT_NO_SUCH_CHART = 5,
    STAT_WRONG_AMOUNT = 6,
    STAT_NO_SUCH_TRANSACTION = 7,
    STAT_NOT_YET = 8,
    STAT_BAD_TOKEN = 9,
    // store_results: the play serial number holds another result; "next_play_serial_no" is free.
    STAT_SERIAL_TAKEN = 10,
    STAT_COMMENT_REFUSED = 88,
};

// The common member's "status" (maintenance also answers with HTTP status 503).
enum ServiceState : int {
    STATE_RUNNING = 1,
    STATE_MAINTENANCE = 2,
    STATE_FORCE_UPDATE = 3,
};

constexpr int kMaintenanceHttpStatus = 503;

}  // namespace protocol
