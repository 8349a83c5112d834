/*
 * Turns the values of a finished play into label jumps on the clips of the result movie, and
 * passes the movie's cues and buttons to function members. init() wires handlers that look the
 * member up at each call, so the screen may assign them after create(). Counters go through
 * setNum(), which asks digitLabel() for the label of each position.
 */
#include "Classes/screens/ResultNode.h"

#include "Classes/DDSystem/ddView.h"
#include "engine/core/Log.h"

ResultNode* ResultNode::create() {
    return engine::createAutoreleased<ResultNode>();
}

bool ResultNode::init() {
    if (!initWithFile("ui/result/result.lwf")) return false;
    for (int n = 1; n <= 5; ++n) {
        setEventhandler("Rating" + std::to_string(n), [this, n] {
            ratingEvent(n);
            return false;
        });
    }
    setEventhandler("ThumbIn", [this] {
        engine::log("showEvent");
        showEvent();
        return false;
    });
    setEventhandler("RankInStart", [this] {
        showRankinEvent();
        return false;
    });
    setOnReleaseEvent("ranking_detail_btn", [this] {
        onShowRankingEvent();
        return false;
    });
    setOnReleaseEvent("btn_android_share", [this] {
        onSNSShareEvent();
        return false;
    });
    setOnReleaseEvent("btn_retry", [this] { return onRetryEvent(); });
    setOnReleaseEvent("btn_ok", [this] { return onOkEvent(); });
    setOnReleaseEvent("btn_one_ok", [this] { return onOkEvent(); });
    return true;
}

void ResultNode::isTestPlay(bool testPlay) {
    gotoAndPlay(testPlay ? "testplay_result" : "play_result", "");
}

void ResultNode::setTitle(const std::string& title) {
    setText("txt_title", title);
}

void ResultNode::setRank(RANK rank) {
    // The table is indexed by the numeric value of RANK, so its order must follow the enum; a
    // value outside 0 to 7 shows result_rank_none.
    static const char* const kLabels[] = {"result_rank_none", "result_rank_e", "result_rank_d", "result_rank_c",
                                          "result_rank_b",    "result_rank_a", "result_rank_s", "result_rank_l"};
    const int index = int(rank);
    gotoAndPlay(kLabels[index >= 0 && index < 8 ? index : 0], "result_rank_mc");
}

void ResultNode::setRabel(bool fullCombo, bool newBest) {
    const char* label = fullCombo && newBest ? "badge_fullcombo_newbestscore"
                        : fullCombo          ? "badge_fullcombo"
                        : newBest            ? "badge_newbestscore"
                                             : "badge_none";
    gotoAndPlay(label, "badge_mc");
}

void ResultNode::setRating(int stars) {
    // Anything outside 1 to 5, such as 0 for no rating, shows rating_nodata.
    const std::string label = stars >= 1 && stars <= 5 ? "rating_" + std::to_string(stars) : "rating_nodata";
    engine::log("setRating : %s", label.c_str());
    gotoAndPlay(label, "rating_mc");
}

// Cuts off the digits above position k, then divides away those below. For n = 1234 and k = 3,
// power is 100, 1234 % 1000 is 234 and 234 / 100 is 2, so the label is num_2.
std::string ResultNode::digitLabel(int n, int k) {
    int power = 1;
    for (int i = 1; i < k; ++i) power *= 10;
    // In long: 10^6 times 10 overflows nothing, and the digit of a negative number is negative.
    const long digit = (long(n) % (long(power) * 10)) / power;
    return digit >= 1 && digit <= 9 ? "num_" + std::to_string(digit) : "num_0";
}

// Unused places show 0 and higher digits are dropped: with six places 42 reads 000042 and 1234567
// reads 234567.
void ResultNode::setNum(const std::string& prefix, int n, int digits) {
    for (int k = 1; k <= digits; ++k) gotoAndPlay(digitLabel(n, k), prefix + std::to_string(k) + "_mc");
}

void ResultNode::setScore(int score, int perfect, int great, int good, int miss, int combo) {
    setNum("score_", score);
    setNum("perfect_", perfect);
    setNum("great_", great);
    setNum("good_", good);
    setNum("miss_", miss);
    setNum("combo_", combo);
}

void ResultNode::setBestScore(int score) {
    setNum("bestscore_", score);
}

void ResultNode::setRetryCoin(int coin) {
    if (coin < 0) {
        gotoAndPlay("has_coin", "btn_left_mc");
        setText("txt_coin", std::to_string(coin));
    } else {
        gotoAndPlay("no_coin", "btn_left_mc");
    }
}

void ResultNode::setAddCoin(int coin) {
    engine::log("ResultNode::setAddCoin %d", coin);
    setNum("coin_", coin);
}

void ResultNode::setOkText(OKTEXT text) {
    static const char* const kLabels[] = {"ok", "next", "back"};
    gotoAndPlay(kLabels[text >= OK && text <= BACK ? text : OK], "btn_right_mc");
}

// The error flag wins over the number, so -1 with error set shows the error frame. Without it only
// 1 to 998 is written out; 99999 shows the outside frame.
void ResultNode::setRankNum(int ranking, bool error) {
    if (error) {
        gotoAndPlay("error", "play_result_data_mc");
    } else if (ranking < 1 || ranking > 998) {
        gotoAndPlay("outside", "play_result_data_mc");
    } else {
        gotoAndPlay("normal", "play_result_data_mc");
        setNum("ranktext_", ranking);
    }
}

void ResultNode::setShowCoinIncentive(bool show) {
    gotoAndPlay(show ? "animation" : "none", "share_baloon_mc");
}

void ResultNode::showLastAnimation() {
    // The reference taken here keeps the panel alive until the main thread runs the function, even
    // if the screen drops it first. The matching release() must stay last, since it can delete the
    // panel.
    retain();
    ddRunOnMainThread([this] {
        gotoAndPlay("last_animation", "result_first_effect");
        release();
    });
}
