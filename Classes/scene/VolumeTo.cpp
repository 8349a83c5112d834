/*
 * Fades the player's volume in a straight line, from the level it has when the action starts to
 * the target.
 */
#include "Classes/scene/VolumeTo.h"

#include "Classes/scene/YoutubeWebPlayer.h"

VolumeTo* VolumeTo::create(float duration, float targetVolume, YoutubeWebPlayer* player) {
    return engine::createAutoreleased<VolumeTo>(duration, targetVolume, player);
}

bool VolumeTo::init(float duration, float targetVolume, YoutubeWebPlayer* player) {
    if (!player) return false;
    mPlayer = player;
    mTarget = targetVolume;
    return initWithDuration(duration);
}

void VolumeTo::startWithTarget(engine::Node* target) {
    ActionInterval::startWithTarget(target);
    mStart = float(mPlayer->getVolume());
    mDelta = mTarget - mStart;
}

void VolumeTo::update(float t) {
    // The result is cut to a whole level: from 100 to 0, t = 0.25 gives 100 - 25 = 75.
    if (getTarget()) mPlayer->setVolume(int(int(mStart) + mDelta * t));
}

VolumeTo* VolumeTo::clone() const {
    return create(getDuration(), mTarget, mPlayer);
}
