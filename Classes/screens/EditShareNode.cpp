/*
 * Loads the sharing movie, turns its button events into calls of the installed callbacks, and
 * shows values by sending named clips to labelled frames or filling text fields. The movie has to
 * be loaded by init before a setter can reach its clips. setHiddenShare picks the root state and
 * goes on to setShareButton for the free or priced look only when the button is shown.
 */
#include "Classes/screens/EditShareNode.h"

#include "Classes/screens/ResultNode.h"
#include "engine/core/Log.h"

EditShareNode* EditShareNode::create() {
    return engine::createAutoreleased<EditShareNode>();
}

bool EditShareNode::init() {
    if (!initWithFile("ui/share/share.lwf")) return false;
    // The members are read when the event comes, so callbacks installed later apply.
    setEventhandler("VazadeShare", [this] {
        onShareEvent();
        return false;
    });
    setEventhandler("TestPlayStart", [this] {
        onTestPlayEvent();
        return false;
    });
    setEventhandler("VazadeEdit", [this] {
        onEditEvent();
        return false;
    });
    setEventhandler("VazadeDelete", [this] {
        onDeleteEvent();
        return false;
    });
    return true;
}

void EditShareNode::setTitle(const std::string& title) {
    engine::log("EditShareNode::setTitle");
    setText("txt_title", title);
}

void EditShareNode::setRank(RANK rank) {
    engine::log("EditShareNode::setRank");
    // The labels stand in rank order, so the rank's value is the index: 5 gives share_rank_a,
    // while 0, a negative value or 8 falls back to share_rank_none.
    static const char* const kLabels[] = {"share_rank_none", "share_rank_e", "share_rank_d", "share_rank_c",
                                          "share_rank_b",    "share_rank_a", "share_rank_s", "share_rank_l"};
    const int index = int(rank);
    gotoAndPlay(kLabels[index >= 1 && index <= 7 ? index : 0], "rank_mc");
}

void EditShareNode::setHiddenShare(bool hidden, bool free, int coinValue) {
    engine::log("EditShareNode::setHiddenShare %d ¥, coin = %d", int(hidden), coinValue);
    if (hidden) {
        mShareShown = false;
        gotoAndPlay("share_not_clear", "");
        return;
    }
    mShareShown = true;
    gotoAndPlay("share_clear", "");
    setShareButton(free, coinValue);
}

void EditShareNode::setShareButton(bool free, int coinValue) {
    engine::log("EditShareNode::setShareButton");
    // A cost is a negative coin value: -50 without the free flag shows the coin state with the
    // text 50, while 0 shows the plain button.
    if (coinValue >= 0 || free) {
        mSharePriced = false;
        gotoAndPlay("normal", "share_btn_ok_mc");
        return;
    }
    mSharePriced = true;
    gotoAndPlay("coin", "share_btn_ok_mc");
    // In long: the negation of the smallest int does not overflow.
    const std::string price = std::to_string(-long(coinValue));
    engine::log("EditShareNode::setShareButton coin = %s", price.c_str());
    setText("txt_coin", price);
}

void EditShareNode::setDifficulty(int level) {
    engine::log("EditShareNode::setDifficulty");
    setNum("difficulty_digit_", level);
}

void EditShareNode::setNum(const std::string& prefix, int n) {
    // All six clips are set each time, so none keeps the frame of an earlier number.
    for (int k = 1; k <= 6; ++k) gotoAndPlay(ResultNode::digitLabel(n, k), prefix + std::to_string(k));
}
