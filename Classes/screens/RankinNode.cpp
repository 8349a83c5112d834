/*
 * Shows a ranking on one of two movies and fades away when the movie signals its end. create()
 * picks the movie from the rank and setRank() sets the clips of that same movie, so both must be
 * given the same rank. The end function is looked up when the fade finishes, so it can be set
 * after creation.
 */
#include "Classes/screens/RankinNode.h"

#include "Classes/screens/ResultNode.h"
#include "engine/action/Action.h"
#include "engine/action/ActionEase.h"

RankinNode* RankinNode::create(int rank) {
    return engine::createAutoreleased<RankinNode>(rank);
}

bool RankinNode::init(int rank) {
    const bool top3 = rank >= 1 && rank <= 3;
    if (!initWithFile(top3 ? "ui/rankin_top3/rank_in_top3.lwf" : "ui/rankin/rank_in.lwf")) return false;
    gotoAndPlay("rank_in_start", "");
    setEventhandler("RankInEnd", [this] {
        setCascadeOpacityEnabled(true);
        runAction(engine::Sequence::create(
            engine::EaseInOut::create(engine::FadeOut::create(0.7f), 2.0f), engine::CallFunc::create([this] {
                if (mEnd) mEnd();
            })));
        return false;
    });
    return true;
}

std::string RankinNode::colourLabel(int rank) {
    const char c = rank < 10 ? '4' : rank < 100 ? '5' : rank < 150 ? '6' : rank < 200 ? '7' : '8';
    return std::string("bg_") + c;
}

void RankinNode::setRank(int rank) {
    // A rank of 301 or more leaves the movie untouched, and one below 1 only plays the entry
    // animation.
    if (rank >= 301) return;
    if (rank >= 4) {
        const std::string colour = colourLabel(rank);
        for (const char* clip : {"hishi_base_bg", "hishi_effect1", "hishi_effect2", "hishi_shadow1", "hishi_shadow2",
                                 "hishi_shadow3"})
            gotoAndPlay(colour, clip);
        const int digits = rank < 10 ? 1 : rank < 100 ? 2 : 3;
        gotoAndPlay("digit_" + std::to_string(digits), "rank_text");
        // The groups for one, two and three digits are all filled, whichever is on show. For 25,
        // places 1 and 2 get num_5 and num_2, and the third place of the three-digit group gets
        // num_0.
        for (int count = 1; count <= 3; ++count) {
            for (int k = 1; k <= count; ++k)
                gotoAndPlay(ResultNode::digitLabel(rank, k),
                            "digit_" + std::to_string(count) + "_" + std::to_string(k) + "_mc");
        }
    } else if (rank >= 1) {
        const std::string medal = "medal_" + std::to_string(rank);
        for (const char* clip : {"medal_light_effect", "medal_base", "medal_base_effect01", "medal_base_effect02"})
            gotoAndPlay(medal, clip);
    }
    gotoAndPlay("rank_in_start", "rank_in");
}
