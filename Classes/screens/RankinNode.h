#pragma once
// The rank-in panel shown over the result when the player's ranking is 1 to 30: a medal for the
// top three ("ui/rankin_top3/rank_in_top3.lwf"), a coloured diamond with the number otherwise
// ("ui/rankin/rank_in.lwf"). It fades itself out when its movie ends, then runs its end function.
#include <functional>
#include <string>

#include "Classes/ui/LWFHelperNode.h"

class RankinNode : public LWFHelperNode {
  public:
    static RankinNode* create(int rank);
    using LWFHelperNode::init;
    bool init(int rank);
    void setRank(int rank);
    void setEndFunction(std::function<void()> fn) { mEnd = std::move(fn); }

    // The colour label of a ranking of 4 or more: "bg_4" (below 10) ... "bg_8" (200 and more).
    static std::string colourLabel(int rank);

  private:
    RankinNode() = default;
    template <class T, class... Args>
    friend T* engine::createAutoreleased(Args&&... args);
    std::function<void()> mEnd;
};
