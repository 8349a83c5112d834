#pragma once
// The chart viewer's footer: a back button, and a play button that shows what a play costs. Its
// movie fires "onBack" and "onPlay", which run the footer's back and play actions.
#include <functional>

#include "Classes/ui/LWFHelperNode.h"

class ViewerFooterNode : public LWFHelperNode {
  public:
    // The footer of "ui/viewer_footer/viewer_footer.lwf"; nullptr when the movie cannot be loaded.
    static ViewerFooterNode* create();
    // Without the coins only the back button shows ("back"); otherwise both ("back_play"), the
    // play button plain ("normal") for a cost below 1, else with the cost in coins ("coin").
    void setPlayButton(bool canPlay, int cost);
    void setBackAction(std::function<void()> action) { mBack = std::move(action); }
    void setPlayAction(std::function<void()> action) { mPlay = std::move(action); }

    // Makes the viewer stage's footer link show this footer over the play screen.
    static void linkViewer();

  private:
    ViewerFooterNode() = default;
    std::function<void()> mBack, mPlay;
};
