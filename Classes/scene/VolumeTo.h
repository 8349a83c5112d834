#pragma once
// A timed fade of the video player's volume, run as an action on the video node.
#include "engine/action/Action.h"

class YoutubeWebPlayer;

class VolumeTo : public engine::ActionInterval {
  public:
    // Autoreleased; none when the player is missing.
    static VolumeTo* create(float duration, float targetVolume, YoutubeWebPlayer* player);
    bool init(float duration, float targetVolume, YoutubeWebPlayer* player);

    void startWithTarget(engine::Node* target) override;
    void update(float t) override;
    // A fresh action of the same duration, target volume and player.
    VolumeTo* clone() const;
    // A fade has no reverse.
    VolumeTo* reverse() const { return nullptr; }

  private:
    YoutubeWebPlayer* mPlayer = nullptr;
    float mStart = 0;
    float mTarget = 0;
    float mDelta = 0;
};
