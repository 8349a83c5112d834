/*
 * Plays clips on a frame timeline: a clip holds one slot per child definition, and a filled slot
 * may hold a nested clip, so the whole forms a tree. Each tick moves a playing clip one frame on
 * and then ticks its nested clips. Entering a frame first creates, drops and poses the children,
 * then runs the frame's actions, which may stop the clip, queue an event with the owner or jump to
 * a label. The searches see just the children present on the current frames.
 */
#include "movie/Movie.h"

#include <deque>

#include "movie/MovieNode.h"

namespace engine {

namespace {

// Maps linear progress to eased progress, both 0 to 1. IN_OUT joins two cubic halves that meet at
// 0.5: t = 0.25 gives 0.0625 and t = 0.75 gives 0.9375.
float ease(MovieEase e, float t) {
    switch (e) {
        case MovieEase::IN:
            return t * t * t;
        case MovieEase::OUT: {
            const float u = 1 - t;
            return 1 - u * u * u;
        }
        case MovieEase::IN_OUT: {
            if (t < 0.5f) return 4 * t * t * t;
            const float u = 2 - 2 * t;
            return 1 - u * u * u / 2;
        }
        default:
            return t;
    }
}

std::vector<std::string> splitPath(const std::string& path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = path.find('/', start);
        parts.push_back(path.substr(start, slash - start));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return parts;
}

}  // namespace

MovieItem::MovieItem(MovieNode* owner_, Movie* parent_, const MovieChildDef* def_)
    : owner(owner_), parent(parent_), def(def_) {
    std::copy(def->initial, def->initial + MP_COUNT, props);
    if (def->kind == MovieChildDef::CLIP) {
        // The symbol must resolve, because the Movie constructor reads the definition at once.
        // That constructor also enters frame 0, so a whole subtree can be built here.
        clip = std::make_unique<Movie>(owner, parent, owner->getData().find(def->symbol), def->name);
    } else if (def->kind == MovieChildDef::BUTTON) {
        // Button parts stay out of the parent's slots, so ticks, keyframes and name searches do
        // not reach them.
        for (const MovieChildDef& c : def->up) up.push_back(std::make_unique<MovieItem>(owner, parent, &c));
        for (const MovieChildDef& c : def->down)
            down.push_back(std::make_unique<MovieItem>(owner, parent, &c));
    }
}

MovieItem::~MovieItem() {
    // The owner is called during destruction, so it must outlive its items.
    owner->forgetItem(this);
}

Movie::Movie(MovieNode* owner, Movie* parent, const MovieClipDef* def, const std::string& name)
    : mOwner(owner), mParent(parent), mDef(def), mName(name), mItems(def->children.size()) {
    // Frame 0's actions run inside the constructor, before the parent has stored this clip in its
    // slot.
    gotoFrame(0, true);
}

Movie::~Movie() = default;

std::string Movie::getPath() const {
    if (!mParent) return "";
    const std::string above = mParent->getPath();
    return above.empty() ? mName : above + "/" + mName;
}

std::string Movie::getCurrentLabel() const {
    for (const auto& [label, frame] : mDef->labels) {
        if (frame == mFrame) return label;
    }
    return "";
}

bool Movie::gotoAndPlay(const std::string& label) {
    auto it = mDef->labels.find(label);
    if (it == mDef->labels.end()) return false;
    gotoFrame(it->second, true);
    return true;
}

bool Movie::gotoAndStop(const std::string& label) {
    auto it = mDef->labels.find(label);
    if (it == mDef->labels.end()) return false;
    gotoFrame(it->second, false);
    return true;
}

void Movie::gotoFrame(int frame, bool play) {
    mPlaying = play;
    mFrame = frame;
    // Children are brought up to date before the actions run. Since mPlaying is already set, a
    // STOP on the target frame wins over gotoAndPlay.
    enterFrame();
    auto it = mDef->actions.find(frame);
    if (it != mDef->actions.end()) runActions(it->second);
}

void Movie::runActions(const std::vector<MovieAction>& actions) {
    for (const MovieAction& a : actions) {
        switch (a.kind) {
            case MovieAction::STOP:
                mPlaying = false;
                break;
            case MovieAction::PLAY:
                mPlaying = true;
                break;
            case MovieAction::EVENT:
                mOwner->queueEvent(a.argument);
                break;
            case MovieAction::GOTO_AND_PLAY:
            case MovieAction::GOTO_AND_STOP: {
                // A frame that jumps to itself, or two that jump to each other, would never end.
                if (!mOwner->enterJump()) return;
                if (a.kind == MovieAction::GOTO_AND_PLAY) {
                    gotoAndPlay(a.argument);
                } else {
                    gotoAndStop(a.argument);
                }
                mOwner->leaveJump();
                return;  // the frame has changed; the rest of this list belongs to the old one
            }
        }
    }
}

void Movie::tick() {
    // A fresh clip spends its first tick staying on its frame. A child created by its parent's
    // step is ticked in the same pass below, and would otherwise skip its first frame.
    if (mFresh) {
        mFresh = false;
    } else if (mPlaying && mDef->frames > 1) {
        // With 3 frames the order is 0, 1, 2, 0. A one-frame clip is never re-entered here, so its
        // actions do not repeat.
        gotoFrame(mFrame + 1 >= mDef->frames ? 0 : mFrame + 1, true);
    }
    for (auto& item : mItems) {
        if (item && item->clip) item->clip->tick();
    }
}

void Movie::enterFrame() {
    for (std::size_t i = 0; i < mItems.size(); ++i) {
        const MovieChildDef& def = mDef->children[i];
        // Both ends are inclusive. A child present before and after a jump keeps its item and its
        // nested clip's position; one that left starts anew.
        const bool present = mFrame >= def.from && mFrame <= def.to;
        if (present && !mItems[i]) {
            mItems[i] = std::make_unique<MovieItem>(mOwner, this, &def);
            if (mItems[i]->clip) mOwner->clipAppeared();
        } else if (!present && mItems[i]) {
            mItems[i].reset();
        }
        if (mItems[i]) applyKeys(*mItems[i]);
    }
}

// Keys must be in ascending frame order, as the scan stops at the first later one. Each property
// is worked out alone from the keys whose mask includes it.
void Movie::applyKeys(MovieItem& item) const {
    const std::vector<MovieKeyframe>& keys = item.def->keys;
    if (keys.empty()) return;
    for (int p = 0; p < MP_COUNT; ++p) {
        const MovieKeyframe* before = nullptr;
        const MovieKeyframe* after = nullptr;
        for (const MovieKeyframe& k : keys) {
            if (!(k.setMask & (1u << p))) continue;
            if (k.frame <= mFrame) {
                before = &k;
            } else {
                after = &k;
                break;
            }
        }
        if (!before) {
            item.props[p] = item.def->initial[p];
        } else if (before->ease == MovieEase::NONE || !after || p == MP_VISIBLE) {
            item.props[p] = before->values[p];
        } else {
            // The divisor is at least 1, since before is at or ahead of mFrame and after is past
            // it. Keys of 0 at frame 0 and 100 at frame 10 with IN give 12.5 at frame 5.
            const float t =
                ease(before->ease, float(mFrame - before->frame) / float(after->frame - before->frame));
            item.props[p] = before->values[p] + (after->values[p] - before->values[p]) * t;
        }
    }
}

Movie* Movie::findClip(const std::string& path) {
    if (path.empty()) return this;
    // A bare name is searched at any depth, while a path with a slash must match direct children
    // step by step from this clip.
    if (path.find('/') == std::string::npos) {
        MovieItem* item = findItemBreadthFirst(path, MovieChildDef::CLIP);
        return item ? item->clip.get() : nullptr;
    }
    Movie* clip = this;
    for (const std::string& name : splitPath(path)) {
        Movie* next = nullptr;
        for (auto& item : clip->mItems) {
            if (item && item->clip && item->def->name == name) {
                next = item->clip.get();
                break;
            }
        }
        if (!next) return nullptr;
        clip = next;
    }
    return clip;
}

MovieItem* Movie::findItem(const std::string& path, MovieChildDef::Kind kind) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return findItemBreadthFirst(path, kind);
    // For "a/b" the clip "a" may lie at any depth, but "b" must be its direct child; for "a/b/c"
    // the part "a/b" is followed strictly from here.
    Movie* clip = findClip(path.substr(0, slash));
    if (!clip) return nullptr;
    const std::string name = path.substr(slash + 1);
    for (auto& item : clip->mItems) {
        if (item && item->def->kind == kind && item->def->name == name) return item.get();
    }
    return nullptr;
}

MovieItem* Movie::findItemBreadthFirst(const std::string& name, MovieChildDef::Kind kind) {
    // The shallowest match wins, and within one clip the earlier child does.
    std::deque<Movie*> queue{this};
    while (!queue.empty()) {
        Movie* clip = queue.front();
        queue.pop_front();
        for (auto& item : clip->mItems) {
            if (!item) continue;
            if (item->def->kind == kind && item->def->name == name) return item.get();
            if (item->clip) queue.push_back(item->clip.get());
        }
    }
    return nullptr;
}

}  // namespace engine
