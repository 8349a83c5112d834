/*
 * Answers the game client's POST calls from one database, and builds the server that also carries
 * the media, play-games, page and static file routes. A call enters handleCall, which checks
 * maintenance, text encoding and the token, then runs the handler at the same index in kHandlers.
 * The handler reads parameters from a Call and fills its reply, to which handleCall adds the
 * common block with time, state and coin balance. Handlers run under mDbMutex and share one
 * connection. Coin purchases take two steps: a begin call records an open transaction, and a later
 * call commits it or rolls it back.
 */
#include "service/src/QuilmoraService.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <chrono>
#include <cmath>
#include <cstdio>

#include "engine/json/Json.h"
#include "protocol/AchievementTable.h"
#include "protocol/ServicePaths.h"
#include "protocol/ServiceStatus.h"
#include "protocol/TokenCipher.h"
#include "service/src/Database.h"
#include "service/src/MediaLibrary.h"
#include "service/src/MediaRoutes.h"
#include "service/src/PageData.h"
#include "service/src/PlayGamesRoutes.h"
#include "service/src/RequestToken.h"
#include "service/src/Pages.h"
#include "service/src/SampleContent.h"
#include "service/src/StaticFiles.h"

namespace service {

using namespace protocol;

// Holds the state of one request while its handler runs. The first three members are references,
// so a Call must not outlive handleCall. The time is read once, so that the values compared and
// stored within one call agree. Members are filled by position where a Call is built, so their
// order matters.
struct QuilmoraService::Call {
    const http::Request& req;
    Database& db;
    const ServiceOptions& options;
    long now;
    // The caller's user id, once its token has been checked.
    std::string uid;
    Json::object reply;

    // A missing parameter and an empty one look the same here. Code that must tell them apart asks
    // req.has_param, as bootAccount does for the push token.
    std::string text(const char* name) const { return req.has_param(name) ? req.get_param_value(name) : ""; }
    // A decimal integer parameter; false when it is missing or not a plain integer.
    bool integer(const char* name, long& out) const {
        std::string value = text(name);
        // Eighteen characters at most keep the sum below within a 64-bit long, so no overflow
        // check is needed in the loop. On failure out keeps its old value.
        if (value.empty() || value.size() > 18) return false;
        // For "-42" the scan starts at index 1, v becomes 4 and then 42, and the sign is put back
        // at the end to give -42. A lone "-" fails on the next line, and a leading "+" fails in
        // the loop.
        size_t i = value[0] == '-' ? 1 : 0;
        if (i == value.size()) return false;
        long v = 0;
        for (; i < value.size(); ++i) {
            if (value[i] < '0' || value[i] > '9') return false;
            v = v * 10 + (value[i] - '0');
        }
        out = value[0] == '-' ? -v : v;
        return true;
    }
    void stat(int code) { reply["stat"] = Json(code); }
    // Sets only the code and the message. Fields put in the reply earlier stay there, and more may
    // be added afterwards. It returns void so that handlers can leave with "return c.fail(...)".
    void fail(int code, const char* message) {
        stat(code);
        reply["message"] = Json(message);
    }
};

namespace {
using Call = QuilmoraService::Call;

// Each random byte becomes two characters, high half first, so byte 0xA7 gives "a7" and 16 bytes
// give 32 characters. An empty string means that the random source failed.
std::string randomHex(size_t bytes) {
    std::string raw(bytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(&raw[0]), static_cast<int>(bytes)) != 1) return "";
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : raw) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Takes the first count characters of the hex text and maps each character code to a digit by its
// remainder modulo 10: '0' is 48 and gives 8, 'a' is 97 and gives 7. When randomHex fails the
// result is empty too.
std::string randomDigits(size_t count) {
    std::string hex = randomHex(count);
    std::string out;
    for (size_t i = 0; i < count && i < hex.size(); ++i) out += static_cast<char>('0' + (hex[i] % 10));
    return out;
}

// Texts a player writes are kept as given, within a length and without control characters.
bool isPlainText(const std::string& s, size_t maxBytes) {
    // The limit counts bytes, not characters, so a text in a multi-byte script reaches it sooner.
    if (s.size() > maxBytes) return false;
    // The unsigned type matters: with a signed char, the bytes of a multi-byte UTF-8 character
    // would be negative, fall below 0x20 and be refused. Tab and carriage return are refused,
    // while a line feed passes.
    for (unsigned char c : s) {
        if (c < 0x20 && c != '\n') return false;
    }
    return true;
}

// Accepts 1 to 64 ASCII letters, digits, '-' or '_'. Handlers use it to reject malformed chart,
// video and news ids before they reach a query; it does not tell whether the id exists.
bool isId(const std::string& s) {
    if (s.empty() || s.size() > 64) return false;
    for (unsigned char c : s) {
        bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' ||
                  c == '_';
        if (!ok) return false;
    }
    return true;
}

// Moves coins in one database transaction; a committed row of kind "reward" records the move.
bool grantCoins(Call& c, const char* kind, long amount) {
    std::string id = randomHex(16);
    // Both statements must succeed, and neither is undone here. The caller must already hold a
    // WriteTransaction and leave without committing it when this returns false, or the record and
    // the balance could disagree.
    return c.db.run(
               "INSERT INTO coin_transactions (id, uid, kind, amount, state, opened, closed, close_count)"
               " VALUES (?, ?, ?, ?, 'committed', ?, ?, 1)",
               {id, c.uid, kind, amount, c.now, c.now}) &&
           c.db.run("UPDATE accounts SET coins = coins + ? WHERE uid = ?", {amount, c.uid});
}

// Returns an empty string when the player has nothing open. beginTransaction refuses to open a
// second transaction, so one row is enough.
std::string openTransactionOf(Call& c) {
    auto rows =
        c.db.query("SELECT id FROM coin_transactions WHERE uid = ? AND state = 'open' LIMIT 1", {c.uid});
    return rows.empty() ? "" : rows[0].text(0);
}

// The coin value of a chart for this player: free for its author, the play price for others.
bool chartCoinValue(Call& c, const std::string& yid, long& value) {
    auto rows = c.db.query("SELECT composer_uid, coin_value FROM charts WHERE vazade_id = ?", {yid});
    if (rows.empty()) return false;
    // Coin values are signed changes to the player's balance. uploadVazade stores the negated play
    // price, so a price of 10 is kept as -10 and gives -10 here, while the chart's author gets 0.
    value = rows[0].text(0) == c.uid ? 0 : rows[0].integer(1);
    return true;
}

// Closes a transaction of the caller. Closing one that is closed already changes nothing and
// succeeds, so a resent close never moves coins twice.
void closeTransaction(Call& c, const std::string& id, bool commit) {
    // Opened before the row is read, so that the state seen below and the change made from it
    // belong to one database transaction.
    WriteTransaction tx(c.db, c.uid);
    if (!tx.ok()) return c.fail(STAT_FAILED, "database busy");
    // The uid in the condition limits a caller to its own transactions; an id owned by another
    // player is answered like one that does not exist.
    auto rows =
        c.db.query("SELECT amount, state FROM coin_transactions WHERE id = ? AND uid = ?", {id, c.uid});
    if (rows.empty()) return c.fail(STAT_NO_SUCH_TRANSACTION, "no such transaction");
    long amount = static_cast<long>(rows[0].integer(0));
    std::string state = rows[0].text(1);
    if (state == "open") {
        const char* next = commit ? "committed" : "rolledback";
        // The state is tested again in the update, and exactly one changed row is required, before
        // coins move. That ties a balance change to a single passage from open to committed.
        bool ok = c.db.run(
                      "UPDATE coin_transactions SET state = ?, closed = ?, close_count = close_count + 1"
                      " WHERE id = ? AND state = 'open'",
                      {next, c.now, id}) &&
                  c.db.changes() == 1;
        // The stored amount is added as it is: -10 turns a balance of 30 into 20. A rollback
        // changes only the state, because opening the transaction took no coins.
        if (ok && commit)
            ok = c.db.run("UPDATE accounts SET coins = coins + ? WHERE uid = ?", {amount, c.uid});
        if (!ok || !tx.commit()) return c.fail(STAT_NOT_ENOUGH_COINS, "the transaction cannot be applied");
        state = next;
    }
    // A transaction closed earlier arrives here with its stored state, not the requested one.
    // Committing a rolled back transaction therefore succeeds but reports "rolledback", and the
    // client has to read transaction_state.
    c.stat(STAT_OK);
    c.reply["transaction_id"] = Json(id);
    c.reply["transaction_state"] = Json(state);
}

// Opens a transaction for a signed amount without moving coins; closeTransaction or uploadVazade
// applies it later. The callers must already have checked pay against the real price, because here
// it is compared only with the balance.
void beginTransaction(Call& c, const char* kind, const std::string& yid, long pay) {
    WriteTransaction tx(c.db, c.uid);
    if (!tx.ok()) return c.fail(STAT_FAILED, "database busy");
    std::string open = openTransactionOf(c);
    // A player has at most one transaction open through this path. The id of the existing one is
    // sent back so that the client can commit it or roll it back and then try again.
    if (!open.empty()) {
        c.stat(STAT_OPEN_TRANSACTION);
        c.reply["transaction_id"] = Json(open);
        return;
    }
    auto coins = c.db.query("SELECT coins FROM accounts WHERE uid = ?", {c.uid});
    if (coins.empty()) return c.fail(STAT_FAILED, "no account");
    // With 30 coins a pay of -30 leaves 0 and is accepted, while -31 is refused. An amount of 0,
    // as for a player's own chart, always passes this test when the balance is not negative.
    if (coins[0].integer(0) + pay < 0) return c.fail(STAT_NOT_ENOUGH_COINS, "not enough coins");
    std::string id = randomHex(16);
    if (id.empty() ||
        !c.db.run("INSERT INTO coin_transactions (id, uid, kind, yid, amount, state, opened)"
                  " VALUES (?, ?, ?, ?, ?, 'open', ?)",
                  {id, c.uid, kind, yid, pay, c.now}) ||
        !tx.commit()) {
        return c.fail(STAT_FAILED, "the transaction cannot be opened");
    }
    c.stat(STAT_OK);
    c.reply["transaction_id"] = Json(id);
}

void createAccount(Call& c) {
    std::string name = c.text("username");
    // isPlainText lets line feeds through for longer texts, so a name needs the separate check to
    // stay on one line.
    if (name.empty() || !isPlainText(name, 64) || name.find('\n') != std::string::npos) {
        return c.fail(STAT_BAD_PARAMETER, "bad user name");
    }
    std::string uid = randomHex(16);
    std::string gameId = randomDigits(12);
    if (uid.empty() || gameId.empty() ||
        !c.db.run("INSERT INTO accounts (uid, game_id, name, coins, start_coins, created) VALUES (?, ?, ?, "
                  "?, ?, ?)",
                  {uid, gameId, name, c.options.startCoins, c.options.startCoins, c.now})) {
        return c.fail(STAT_FAILED, "the account cannot be created");
    }
    // Setting the uid on the call lets handleCall look up the new account's balance for the common
    // block, although this call arrived without a token.
    c.uid = uid;
    c.stat(STAT_OK);
    c.reply["uid"] = Json(uid);
    c.reply["game_id"] = Json(gameId);
}

// Optionally closes a transaction left from an earlier session, stores the push token, then
// returns the account's start-up data. The close comes first, and handleCall reads the balance
// after the handler, so the reported coins already include it.
void bootAccount(Call& c) {
    std::string cmd = c.text("transaction_cmd");
    if (!cmd.empty()) {
        // A separate Call keeps the outcome of the close out of this reply. Only its stat is
        // copied, as transaction_stat, so a failed close does not make the whole boot fail. A
        // command other than "commit" is a rollback.
        Call close{c.req, c.db, c.options, c.now, c.uid, {}};
        closeTransaction(close, c.text("transaction_id"), cmd == "commit");
        c.reply["transaction_stat"] = close.reply["stat"];
    }
    // Tests for presence, not for content, so a client can clear its token by sending an empty
    // one, and a client that sends none keeps the stored value.
    if (c.req.has_param("push_token")) {
        c.db.run("UPDATE accounts SET push_token = ? WHERE uid = ?", {c.text("push_token"), c.uid});
    }
    auto rows = c.db.query(
        "SELECT name, game_id, notification, news, present, free_upload_time, timing_msec FROM accounts "
        "WHERE uid = ?",
        {c.uid});
    if (rows.empty()) return c.fail(STAT_FAILED, "no account");
    const SqlRow& a = rows[0];
    c.stat(STAT_OK);
    c.reply["uname"] = Json(a.text(0));
    c.reply["game_id"] = Json(a.text(1));
    c.reply["notification_flg"] = Json(static_cast<int>(a.integer(2)));
    // The newest notice the player has not read: the title opens the news page on it.
    std::string unread = newestUnreadNews(c.db, c.uid);
    if (!unread.empty())
        c.reply["news_info"] = Json(Json::object{{"id", Json(unread)}, {"contents", Json(unread)}});
    // The stored flag and an unread notice each raise the badge on their own, so it stays lit
    // after infoRead clears the flag if another notice is still unread.
    c.reply["notification_news_flg"] = Json(a.integer(3) != 0 || !unread.empty() ? 1 : 0);
    c.reply["notification_present_flg"] = Json(static_cast<int>(a.integer(4)));
    c.reply["timing_msec"] = Json(static_cast<int>(a.integer(6)));
    // The time goes out as a double because seconds since the epoch can outgrow an int, and a
    // double holds them exactly. The upload price is negated: a price of 50 is sent as -50, the
    // same value that beginUpload expects as pay_amount.
    c.reply["vazade_info"] = Json(Json::object{{"free_upload_time", Json(static_cast<double>(a.integer(5)))},
                                               {"upload_coin_value", Json(-c.options.uploadPrice)}});
}

// The client must state the amount it saw, and it is compared with the value computed here. For a
// chart stored at -10 that is -10, or 0 when the caller is its author, in which case a transaction
// with amount 0 is still opened.
void beginPlay(Call& c) {
    std::string yid = c.text("yid");
    long pay = 0;
    if (!isId(yid) || !c.integer("pay_amount", pay)) return c.fail(STAT_BAD_PARAMETER, "bad parameters");
    long value = 0;
    if (!chartCoinValue(c, yid, value)) return c.fail(STAT_NO_SUCH_CHART, "no such chart");
    // The amount is the chart's own price; a client cannot name what it earns or pays.
    if (pay != value) return c.fail(STAT_WRONG_AMOUNT, "the amount is not the chart's coin value");
    beginTransaction(c, "play", yid, pay);
}

// No chart exists yet, so the transaction is opened with an empty yid; uploadVazade writes the new
// chart's id into it when it consumes the payment.
void beginUpload(Call& c) {
    long pay = 0;
    if (!c.integer("pay_amount", pay)) return c.fail(STAT_BAD_PARAMETER, "bad parameters");
    if (pay != -c.options.uploadPrice) return c.fail(STAT_WRONG_AMOUNT, "the amount is not the upload price");
    beginTransaction(c, "upload", "", pay);
}

void commitCoin(Call& c) {
    closeTransaction(c, c.text("transaction_id"), true);
}
void rollbackCoin(Call& c) {
    closeTransaction(c, c.text("transaction_id"), false);
}

int myRanking(Call& c, const std::string& yid) {
    // One index seek for the player's best, then a count along the index (yid, best).
    auto rows = c.db.query(
        "SELECT COUNT(*) + 1 FROM chart_best WHERE yid = ? AND best > (SELECT best FROM chart_best WHERE yid = ?"
        " AND uid = ?)",
        {yid, yid, c.uid});
    return rows.empty() ? 0 : static_cast<int>(rows[0].integer(0));
}

void storeResults(Call& c) {
    std::string yid = c.text("yid");
    long score = 0, rank = 0, serial = 0;
    if (!isId(yid) || !c.integer("score", score) || !c.integer("rank", rank) ||
        !c.integer("play_serial_no", serial) || score < 0 || rank < 0 || rank > 7 || serial < 0) {
        return c.fail(STAT_BAD_PARAMETER, "bad parameters");
    }
    long value = 0;
    if (!chartCoinValue(c, yid, value)) return c.fail(STAT_NO_SUCH_CHART, "no such chart");
    // One result per play. A repeat of a stored serial number is the same play resent only when
    // it is the same result; another result under a taken number is a different play (two
    // devices of one account): it is refused with the next free number, so that the client
    // resends it under a new one rather than drop it.
    // The result and the player's best on the chart change together.
    WriteTransaction tx(c.db, c.uid);
    if (!tx.ok() || !c.db.run("INSERT INTO results (uid, play_serial_no, yid, score, rank, stored)"
                              " VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT DO NOTHING",
                              {c.uid, serial, yid, score, rank, c.now})) {
        return c.fail(STAT_FAILED, "the result cannot be stored");
    }
    // Must be read directly after the insert, since the next write replaces the count. Zero means
    // that the conflict clause skipped the row because the serial number was already taken.
    bool stored = c.db.changes() == 1;
    // A lower score leaves the row alone. A higher score brings its own rank, even a lower one,
    // and an equal score can only raise the rank. From 900 with rank 5: 900 with rank 6 gives rank
    // 6, 950 with rank 4 gives 950 and rank 4, and 800 with rank 7 changes nothing.
    if (stored && !c.db.run("INSERT INTO chart_best (yid, uid, best, best_rank) VALUES (?, ?, ?, ?)"
                            " ON CONFLICT (yid, uid) DO UPDATE SET best = excluded.best,"
                            " best_rank = CASE WHEN excluded.best > chart_best.best"
                            " OR excluded.best_rank > chart_best.best_rank THEN excluded.best_rank"
                            " ELSE chart_best.best_rank END WHERE excluded.best >= chart_best.best",
                            {yid, c.uid, score, rank})) {
        return c.fail(STAT_FAILED, "the result cannot be stored");
    }
    if (!tx.commit()) return c.fail(STAT_FAILED, "the result cannot be stored");
    if (!stored) {
        auto same = c.db.query(
            "SELECT 1 FROM results WHERE uid = ? AND play_serial_no = ? AND yid = ? AND score = ? AND rank = ?",
            {c.uid, serial, yid, score, rank});
        if (same.empty()) {
            // If the highest stored serial is 41, the client is offered 42. The field is added
            // after fail, which sets only the code and the message.
            auto next = c.db.query("SELECT MAX(play_serial_no) + 1 FROM results WHERE uid = ?", {c.uid});
            c.fail(STAT_SERIAL_TAKEN, "the play serial number is taken by another play");
            c.reply["next_play_serial_no"] = Json(static_cast<double>(next.empty() ? 0 : next[0].integer(0)));
            return;
        }
    }
    c.stat(STAT_OK);
    // False tells the client that this was a resend of a known result; the ranking is still
    // computed and returned.
    c.reply["stored"] = Json(stored);
    c.reply["my_ranking"] = Json(myRanking(c, yid));
}

void evaluationRegist(Call& c) {
    std::string yid = c.text("vazade_id");
    long point = 0;
    if (!isId(yid) || !c.integer("evalution_point", point) || point < 0 || point > 100) {
        return c.fail(STAT_BAD_PARAMETER, "bad parameters");
    }
    // The coin value is not used here; the lookup only proves that the chart exists. A second
    // evaluation by the same player replaces the first, so each player counts once per chart.
    long value = 0;
    if (!chartCoinValue(c, yid, value)) return c.fail(STAT_NO_SUCH_CHART, "no such chart");
    if (!c.db.run("INSERT INTO evaluations (uid, yid, point) VALUES (?, ?, ?)"
                  " ON CONFLICT (uid, yid) DO UPDATE SET point = excluded.point",
                  {c.uid, yid, point})) {
        return c.fail(STAT_FAILED, "the evaluation cannot be stored");
    }
    c.stat(STAT_OK);
}

void downloadVazade(Call& c) {
    std::string yid = c.text("yid");
    if (!isId(yid)) return c.fail(STAT_BAD_PARAMETER, "bad parameters");
    // The first two bound values are the caller's uid, for the own best score and the own
    // evaluation, and the third is the chart id. The inner join drops a chart whose composer has
    // no account, which is then reported as no such chart.
    auto rows = c.db.query(
        "SELECT c.vazade_id, a.game_id, a.name, c.vazade_level, c.uploaded, c.vazade_data, "
        "c.composer_comment,"
        " c.youtube_title, c.vazade_duration, c.youtube_published_at, c.video_id,"
        " (SELECT MAX(score) FROM results WHERE yid = c.vazade_id AND uid = ?),"
        " (SELECT MAX(score) FROM results WHERE yid = c.vazade_id),"
        " (SELECT point FROM evaluations WHERE yid = c.vazade_id AND uid = ?)"
        " FROM charts c JOIN accounts a ON a.uid = c.composer_uid WHERE c.vazade_id = ?",
        {c.uid, c.uid, yid});
    long value = 0;
    if (rows.empty() || !chartCoinValue(c, yid, value)) return c.fail(STAT_NO_SUCH_CHART, "no such chart");
    const SqlRow& r = rows[0];
    // The numbers passed to num and text are column positions in the select above. Adding or
    // moving a column there means renumbering the reply fields below.
    auto num = [&](size_t i) { return Json(static_cast<int>(r.integer(i))); };
    c.stat(STAT_OK);
    // The composer is named by the public game id: a user id is the secret inside a token.
    c.reply["vazade_info"] = Json(Json::object{
        {"vazade_id", Json(r.text(0))},
        {"composer_id", Json(r.text(1))},
        {"composer_name", Json(r.text(2))},
        {"vazade_level", num(3)},
        {"vazade_uploaddate", num(4)},
        {"vazade_data", Json(r.text(5))},
        {"composer_comment", Json(r.text(6))},
        {"youtube_title", Json(r.text(7))},
        {"youtube_duration", num(8)},
        {"youtube_published_at", num(9)},
        {"video_id", Json(r.text(10))},
        {"vazade_coin_value", Json(static_cast<int>(value))},
        {"best_score", num(11)},
        {"high_score", num(12)},
        {"my_evaluation_point", num(13)},
    });
}

void uploadVazade(Call& c) {
    auto account = c.db.query("SELECT free_upload_time FROM accounts WHERE uid = ?", {c.uid});
    if (account.empty()) return c.fail(STAT_FAILED, "no account");
    long freeTime = static_cast<long>(account[0].integer(0));
    // Set before the checks so that refusals after this point also tell the client when its next
    // free upload is due. A successful free upload overwrites it at the end.
    c.reply["next_free_upload_time"] = Json(static_cast<double>(freeTime));
    std::string vid = c.text("vid");
    std::string data = c.text("vazade_data");
    std::string comment = c.text("comment");
    long duration = 0, level = 0;
    // Chart data may take up to 1,048,576 bytes and is otherwise stored unexamined. The level must
    // lie between 0 and 1000, and the duration must not be negative.
    if (!isId(vid) || data.empty() || data.size() > (1u << 20) || !c.integer("vazade_duration", duration) ||
        !c.integer("vazade_level", level) || duration < 0 || level < 0 || level > 1000) {
        return c.fail(STAT_BAD_PARAMETER, "bad parameters");
    }
    if (!isPlainText(comment, 400) || containsRefusedWord(comment, c.options.refusedWords)) {
        return c.fail(STAT_COMMENT_REFUSED, "the comment is refused");
    }
    WriteTransaction tx(c.db, c.uid);
    if (!tx.ok()) return c.fail(STAT_FAILED, "database busy");
    // The upload is free from the stored time onwards. With a stored time of 2000, an upload at
    // 1999 must be paid and one at 2000 is free.
    bool free = c.now >= freeTime;
    std::string yid = randomHex(8);
    if (yid.empty() ||
        !c.db.run("INSERT INTO charts (vazade_id, composer_uid, video_id, vazade_data, vazade_level, "
                  "vazade_duration,"
                  " composer_comment, coin_value, uploaded) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                  {yid, c.uid, vid, data, level, duration, comment, -c.options.playPrice, c.now})) {
        return c.fail(STAT_FAILED, "the chart cannot be stored");
    }
    // A paid upload consumes the upload transaction the client opened for it, in the database
    // transaction that stores the chart: once consumed it is committed, so it can neither be
    // rolled back nor pay for another upload.
    if (!free) {
        auto open = c.db.query(
            "SELECT id, amount FROM coin_transactions WHERE uid = ? AND state = 'open' AND kind = 'upload'",
            {c.uid});
        // The chart row is already inserted at this point, so an unpaid upload must leave without
        // tx.commit(), or the chart would be stored for nothing.
        if (open.empty()) return c.fail(STAT_NOT_ENOUGH_COINS, "the upload is not paid");
        bool paid = c.db.run(
                        "UPDATE coin_transactions SET state = 'committed', yid = ?, closed = ?,"
                        " close_count = close_count + 1 WHERE id = ? AND state = 'open'",
                        {yid, c.now, open[0].text(0)}) &&
                    c.db.changes() == 1 &&
                    c.db.run("UPDATE accounts SET coins = coins + ? WHERE uid = ?",
                             {static_cast<long long>(open[0].integer(1)), c.uid});
        if (!paid) return c.fail(STAT_NOT_ENOUGH_COINS, "the upload is not paid");
    }
    if (free) {
        // The wait counts from this upload, not from the old free time, so unused free uploads do
        // not add up. A paid upload leaves the time unchanged, and a free one leaves an open
        // upload transaction untouched.
        freeTime = c.now + c.options.freeUploadInterval;
        if (!c.db.run("UPDATE accounts SET free_upload_time = ? WHERE uid = ?", {freeTime, c.uid})) {
            return c.fail(STAT_FAILED, "the chart cannot be stored");
        }
    }
    if (!tx.commit()) return c.fail(STAT_FAILED, "the chart cannot be stored");
    c.stat(STAT_OK);
    c.reply["yid"] = Json(yid);
    c.reply["next_free_upload_time"] = Json(static_cast<double>(freeTime));
}

// Returns the signed value that beginPlay will demand as pay_amount from this same player,
// including 0 for the chart's author.
void vazadeCharge(Call& c) {
    long value = 0;
    if (!chartCoinValue(c, c.text("yid"), value)) return c.fail(STAT_NO_SUCH_CHART, "no such chart");
    c.stat(STAT_OK);
    c.reply["vazade_charge"] = Json(static_cast<int>(value));
}

void applilinkInfo(Call& c) {
    long unread = 0;
    // A missing or malformed count is stored as 0 instead of failing the call. Likewise, a flag
    // that is not exactly "1" is stored as "0".
    if (!c.integer("recommend_unread_count", unread)) unread = 0;
    auto flag = [&](const char* name) { return c.text(name) == "1" ? "1" : "0"; };
    c.db.run(
        "INSERT INTO applilink (uid, reward_disp_status, reward_all_install_flg,"
        " recommend_disp_status, recommend_unread_count) VALUES (?, ?, ?, ?, ?)"
        " ON CONFLICT (uid) DO UPDATE SET reward_disp_status = excluded.reward_disp_status,"
        " reward_all_install_flg = excluded.reward_all_install_flg,"
        " recommend_disp_status = excluded.recommend_disp_status,"
        " recommend_unread_count = excluded.recommend_unread_count",
        {c.uid, flag("reward_disp_status"), flag("reward_all_install_flg"), flag("recommend_disp_status"),
         unread});
    c.stat(STAT_OK);
}

void newBadge(Call& c) {
    auto rows = c.db.query("SELECT notification, news, present FROM accounts WHERE uid = ?", {c.uid});
    if (rows.empty()) return c.fail(STAT_FAILED, "no account");
    c.stat(STAT_OK);
    c.reply["notification_flg"] = Json(static_cast<int>(rows[0].integer(0)));
    c.reply["notification_news_flg"] = Json(static_cast<int>(rows[0].integer(1)));
    c.reply["notification_present_flg"] = Json(static_cast<int>(rows[0].integer(2)));
}

// The list is always empty; the call only gives the client a well-formed answer.
void newToast(Call& c) {
    c.stat(STAT_OK);
    c.reply["toast"] = Json(Json::array{});
}

void achievementStore(Call& c) {
    std::string id = c.text("achievement_id");
    // Only the game's own achievements earn a reward; any other id is refused and not stored.
    if (protocol::achievementKey(id) < 0) return c.fail(STAT_BAD_PARAMETER, "no such achievement");
    WriteTransaction tx(c.db, c.uid);
    if (!tx.ok()) return c.fail(STAT_FAILED, "database busy");
    if (!c.db.run("INSERT INTO achievements (uid, achievement_id, stored) VALUES (?, ?, ?) ON CONFLICT DO NOTHING",
                  {c.uid, id, c.now})) {
        return c.fail(STAT_FAILED, "the achievement cannot be stored");
    }
    // The reward is granted once, with the first report.
    bool first = c.db.changes() == 1;
    if (first && (!grantCoins(c, "reward", c.options.achievementReward) ||
                  !c.db.run("UPDATE accounts SET notification = 1, present = 1 WHERE uid = ?", {c.uid}))) {
        return c.fail(STAT_FAILED, "the achievement cannot be stored");
    }
    if (!tx.commit()) return c.fail(STAT_FAILED, "the achievement cannot be stored");
    c.stat(STAT_OK);
    c.reply["reward"] = Json(first ? c.options.achievementReward : 0);
}

void infoRead(Call& c) {
    std::string id = c.text("news_id");
    if (!isId(id)) return c.fail(STAT_BAD_PARAMETER, "bad parameters");
    c.db.run("INSERT INTO news_read (uid, news_id) VALUES (?, ?) ON CONFLICT DO NOTHING", {c.uid, id});
    // This clears only the stored flag. bootAccount also looks for unread notices, so reading one
    // of several does not hide the rest at the next boot.
    c.db.run("UPDATE accounts SET news = 0 WHERE uid = ?", {c.uid});
    c.stat(STAT_OK);
}

// Grants the present of one of two kinds, each with its own waiting time, so taking one does not
// delay the other. The column name cannot be a bound value, so the type selects between fixed
// statements and never becomes part of the SQL.
void setPresent(Call& c) {
    std::string type = c.text("type");
    if (type != "sns" && type != "ad") return c.fail(STAT_BAD_PARAMETER, "bad present type");
    bool sns = type == "sns";
    const char* select =
        sns ? "SELECT sns_next FROM accounts WHERE uid = ?" : "SELECT ad_next FROM accounts WHERE uid = ?";
    WriteTransaction tx(c.db, c.uid);
    if (!tx.ok()) return c.fail(STAT_FAILED, "database busy");
    auto rows = c.db.query(select, {c.uid});
    if (rows.empty()) return c.fail(STAT_FAILED, "no account");
    long next = static_cast<long>(rows[0].integer(0));
    if (c.now < next) {
        c.fail(STAT_NOT_YET, "the present is not available yet");
        c.reply["grant_next_time"] = Json(static_cast<double>(next));
        return;
    }
    // The next grant counts from now: at 1000 with an interval of 3600 it becomes 4600, so a
    // request at 4599 is refused with that time and one at 4600 succeeds. Coins, timer and badge
    // flags are committed together.
    next = c.now + (sns ? c.options.snsPresentInterval : c.options.adPresentInterval);
    const char* update = sns ? "UPDATE accounts SET sns_next = ?, present = 1, notification = 1 WHERE uid = ?"
                             : "UPDATE accounts SET ad_next = ?, present = 1, notification = 1 WHERE uid = ?";
    if (!grantCoins(c, "reward", c.options.presentReward) || !c.db.run(update, {next, c.uid}) ||
        !tx.commit()) {
        return c.fail(STAT_FAILED, "the present cannot be granted");
    }
    c.stat(STAT_OK);
    c.reply["message"] = Json("");
    c.reply["grant_next_time"] = Json(static_cast<double>(next));
}

void changeTrendSetting(Call& c) {
    long msec = 0;
    // Both ends of the range, -10000 and 10000, are accepted. The stored value returns to the
    // client through bootAccount.
    if (!c.integer("timing_msec", msec) || msec < -10000 || msec > 10000) {
        return c.fail(STAT_BAD_PARAMETER, "bad parameters");
    }
    c.db.run("UPDATE accounts SET timing_msec = ? WHERE uid = ?", {msec, c.uid});
    c.stat(STAT_OK);
}

using Handler = void (*)(Call&);
// The position is the path index: installRoutes registers kPaths[i], and handleCall runs entry i.
// The order must match the protocol's path list. Too many entries do not compile, but too few
// leave null pointers at the end that would be called.
const Handler kHandlers[protocol::PATH_COUNT] = {
    createAccount, bootAccount,      beginPlay,        commitCoin,   rollbackCoin, beginUpload,
    storeResults,  evaluationRegist, downloadVazade,   uploadVazade, vazadeCharge, applilinkInfo,
    newBadge,      newToast,         achievementStore, infoRead,     setPresent,   changeTrendSetting,
};

}  // namespace

QuilmoraService::QuilmoraService(ServiceOptions options) : mOptions(std::move(options)) {
    mMaintenance = mOptions.maintenance;
    mForceUpdate = mOptions.forceUpdate;
}

QuilmoraService::~QuilmoraService() {
    stop();
}

long QuilmoraService::now() const {
    double seconds =
        mOptions.clock
            ? mOptions.clock()
            : std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    // Rounds down to whole seconds, the unit of the stored times and intervals in the handlers.
    return static_cast<long>(std::floor(seconds));
}

void QuilmoraService::logLine(const std::string& line) {
    // Keeps lines from concurrent requests whole. The sink runs with the mutex held, so it must
    // not call logLine itself.
    std::lock_guard<std::mutex> lock(mLogMutex);
    if (mOptions.logSink) {
        mOptions.logSink(line);
    } else {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
}

// Builds the parts in order of dependence: database, switches, media library, pages, then server.
// A failure releases what was built, in reverse order, so that start can be tried again. mServer
// doubles as the sign that the service is running.
bool QuilmoraService::start(std::string& error) {
    if (mServer) {
        error = "already running";
        return false;
    }
    if (!token::isValidKey(mOptions.tokenKey)) {
        error = "the token key is not 32 printable ASCII characters";
        return false;
    }
    mDb = std::make_unique<Database>();
    if (!mDb->open(mOptions.database.empty() ? mOptions.dataDir + "/quilmora.db" : mOptions.database, error)) {
        mDb.reset();
        return false;
    }
    // Only a switch that is on is passed to the setters. One that is off here does not overwrite a
    // stored "1", and the forced refresh then loads what the table holds, so maintenance survives
    // a restart.
    if (mOptions.maintenance || mMaintenance) setMaintenance(true);
    if (mOptions.forceUpdate || mForceUpdate) setForceUpdate(true);
    refreshSwitches(true);
    std::string seedLog;
    if (!MediaLibrary::prepare(*mDb) ||
        (!mOptions.samplesDir.empty() &&
         !seedSampleContent(*mDb, mOptions.dataDir, mOptions.samplesDir, now(), seedLog))) {
        error = seedLog.empty() ? "the media library cannot be opened" : seedLog;
        mDb.reset();
        return false;
    }
    if (!seedLog.empty()) logLine("quilmora-service: " + seedLog);
    PageSettings pageSettings;
    pageSettings.session.tokenKey = mOptions.tokenKey;
    pageSettings.session.tokenMaxAge = mOptions.tokenMaxAge;
    pageSettings.session.tokenMaxAhead = mOptions.tokenMaxAhead;
    pageSettings.presentReward = mOptions.presentReward;
    // The pages receive references to the database and its mutex, which is why mPages is released
    // before mDb, here and in stop.
    mPages = std::make_unique<WebPages>(*mDb, mDbMutex, pageSettings, [this] { return now(); });
    if (!mPages->prepare(error)) {
        mPages.reset();
        mDb.reset();
        return false;
    }
    mServer = std::make_unique<http::Server>(mOptions.limits);
    // Routes are in place before the server listens and starts, so the first request already finds
    // its handler.
    installRoutes();
    if (!mServer->listen(mOptions.host, mOptions.port, error)) {
        mServer.reset();
        mPages.reset();
        mDb.reset();
        return false;
    }
    mPort = mServer->port();
    mServer->start();
    return true;
}

void QuilmoraService::stop() {
    if (!mServer) return;
    // The server goes first because its handlers use mPages and mDb. A second call, such as the
    // destructor's after an explicit stop, returns at the check above.
    mServer->stop();
    mServer.reset();
    mPages.reset();
    mDb.reset();
}

void QuilmoraService::installRoutes() {
    mServer->setLogger([this](const http::Request& req, const http::Response& res, double ms) {
        char line[64];
        std::snprintf(line, sizeof(line), " %d %.3f ms", res.status, ms);
        // The path is written escaped: a decoded line break in it would start a false log line.
        logLine("quilmora-service: " + req.method + " " + http::escapeForLog(req.path) + line);
    });
    std::string base = std::string("/") + protocol::kCallBase;
    for (size_t i = 0; i < protocol::PATH_COUNT; ++i) {
        // The index is captured by value, since each route must keep its own number after the loop
        // has moved on.
        mServer->route("POST", base + protocol::kPaths[i],
                       [this, i](const http::Request& req, http::Response& res) { handleCall(i, req, res); });
    }
    mServer->route("POST", "/operator/switch",
                   [this](const http::Request& req, http::Response& res) { handleOperator(req, res); });
    installMediaRoutes(*mServer, *mDb, mDbMutex,
                       {mOptions.dataDir, mOptions.publicDir, mOptions.tokenKey, mOptions.tokenMaxAge,
                        mOptions.tokenMaxAhead, [this] { return now(); }});
    installPlayGamesRoutes(*mServer, *mDb, mDbMutex, [this] {
        const double seconds =
            mOptions.clock
                ? mOptions.clock()
                : std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
        // These routes work in milliseconds, unlike now(): a clock reading of 12.3456 seconds
        // gives 12345 here and 12 there.
        return static_cast<long long>(std::floor(seconds * 1000));
    });
    mPages->install(*mServer);
    std::string publicDir = mOptions.publicDir;
    mServer->setFallback([publicDir](const http::Request& req, http::Response& res) {
        serveStaticFile(publicDir, req, res);
    });
}

// Flips the maintenance and forced-update switches: only from this machine and only with the
// operator's secret, so that neither a page in a local browser nor another local user can.
void QuilmoraService::handleOperator(const http::Request& req, http::Response& res) {
    const std::string& secret = mOptions.operatorSecret;
    std::string given = req.get_param_value("secret");
    bool local = req.remote_addr == "127.0.0.1" || req.remote_addr == "::1";
    // The sizes are compared first because CRYPTO_memcmp reads the same length from both buffers.
    // Its running time does not depend on where the contents differ. An empty configured secret
    // turns the operator call off.
    if (!local || secret.empty() || given.size() != secret.size() ||
        CRYPTO_memcmp(given.data(), secret.data(), secret.size()) != 0) {
        res.status = 403;
        return;
    }
    for (const char* name : {"maintenance", "force_update"}) {
        // A switch that is not named keeps its state, so a request with neither only reports both.
        // Any value other than "1" turns the named switch off.
        if (!req.has_param(name)) continue;
        bool on = req.get_param_value(name) == "1";
        if (std::string(name) == "maintenance") {
            setMaintenance(on);
        } else {
            setForceUpdate(on);
        }
    }
    Json state(Json::object{{"maintenance", Json(mMaintenance.load())},
                            {"force_update", Json(mForceUpdate.load())}});
    res.set_content(state.dump(), "application/json");
}

void QuilmoraService::setSwitch(const char* name, std::atomic<bool>& cached, bool on) {
    // The cached value changes first, so requests in this process see it even when no database is
    // open; start then stores a switch that was turned on early. The lock below is not recursive,
    // so callers must not hold mDbMutex.
    cached = on;
    std::lock_guard<std::mutex> lock(mDbMutex);
    if (!mDb) return;
    mDb->run("INSERT INTO service_meta (name, value) VALUES (?, ?) ON CONFLICT (name) DO UPDATE SET value ="
             " excluded.value",
             {name, on ? "1" : "0"});
}

// Reads the switches again when the last reading is older than kSwitchRefreshMs: one indexed
// read a second per process instead of one per request.
void QuilmoraService::refreshSwitches(bool now) {
    // The steady clock keeps the interval right when the system time is changed. The parameter now
    // is a flag that forces a reading and hides the method of the same name.
    long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::steady_clock::now().time_since_epoch())
                       .count();
    long long last = mSwitchesRead.load();
    if (!now && ms - last < kSwitchRefreshMs) return;
    // When several requests find the reading too old, the one that swaps in the new time does the
    // query and the others go on with the cached values.
    if (!mSwitchesRead.compare_exchange_strong(last, ms) && !now) return;
    std::lock_guard<std::mutex> lock(mDbMutex);
    if (!mDb) return;
    bool ok = false;
    auto rows = mDb->query("SELECT name, value FROM service_meta WHERE name IN ('maintenance', 'force_update')", {},
                           &ok);
    // A failed query keeps the cached switches instead of turning both off. After a successful
    // one, a switch without a row counts as off.
    if (!ok) return;
    bool maintenance = false, forceUpdate = false;
    for (const SqlRow& r : rows) (r.text(0) == "maintenance" ? maintenance : forceUpdate) = r.text(1) == "1";
    mMaintenance = maintenance;
    mForceUpdate = forceUpdate;
}

void QuilmoraService::handleCall(size_t path, const http::Request& req, http::Response& res) {
    // Must come before mDbMutex is locked below, because refreshSwitches takes that mutex itself.
    refreshSwitches();
    Json::object common{{"time", Json(static_cast<double>(now()))},
                        {"new_version", Json(mOptions.newVersion)},
                        {"status", Json(mForceUpdate ? STATE_FORCE_UPDATE : STATE_RUNNING)},
                        {"coin", Json(-1)}};
    // Answered before the token check and without the database lock, so the client learns of
    // maintenance whatever it sent.
    if (mMaintenance) {
        common["status"] = Json(STATE_MAINTENANCE);
        res.status = kMaintenanceHttpStatus;
        res.set_content(Json(Json::object{{"stat", Json(0)}, {"QM", Json(common)}}).dump(),
                        "application/json");
        return;
    }
    // Held until the reply is built. Handlers depend on this: db.changes() describes their own
    // last statement only while no other request can use the connection in between.
    std::lock_guard<std::mutex> lock(mDbMutex);
    Call call{req, *mDb, mOptions, now(), "", {}};
    // Account creation is the one call accepted without a token, since the player has no user id
    // yet. The UTF-8 check still applies to it.
    bool allowed = path == protocol::ACCOUNT_CREATE;
    // Every reply is JSON built from what was sent: text that is not UTF-8 is refused at the door.
    bool utf8 = true;
    for (const auto& p : req.params) utf8 = utf8 && http::isValidUtf8(p.first) && http::isValidUtf8(p.second);
    if (!utf8) {
        call.fail(STAT_BAD_PARAMETER, "text that is not UTF-8");
        allowed = false;
    } else if (!allowed) {
        // The token stands for the player: only a well-formed, fresh token of a known account
        // reaches the call; anything else gets a failure and no data.
        const std::optional<std::string> uid = openFreshToken(call.text("uid"), mOptions.tokenKey, call.now,
                                                              mOptions.tokenMaxAge, mOptions.tokenMaxAhead);
        // An unknown account is answered exactly like a bad token, so that the answer does not
        // tell which user ids exist.
        if (!uid || uid->empty() || mDb->query("SELECT 1 FROM accounts WHERE uid = ?", {*uid}).empty()) {
            call.fail(STAT_BAD_TOKEN, "invalid uid");
        } else {
            call.uid = *uid;
            allowed = true;
        }
    }
    if (allowed) kHandlers[path](call);
    // Runs after the handler so that the balance includes coins it moved. The uid is also set when
    // the handler itself failed, so such replies still carry the current balance.
    if (!call.uid.empty()) {
        auto rows = mDb->query("SELECT coins FROM accounts WHERE uid = ?", {call.uid});
        if (!rows.empty()) common["coin"] = Json(static_cast<int>(rows[0].integer(0)));
    }
    // Added last, so the common block is present in successes and failures alike. Failures are
    // told by stat in the body; the HTTP status is not changed on this path.
    call.reply["QM"] = Json(common);
    res.set_content(Json(call.reply).dump(), "application/json");
}

}  // namespace service
