/*
 * Turns elapsed time into whole movie frames and passes what the timeline, the host and touches
 * cause on to handlers. During a tick, events only collect in mEvents, and work for clips waits in
 * mPending; settle() works both off once the tick is over. Host calls and button releases end in
 * the same settle(), which does not nest. Touches find buttons through worldToMovie(), which
 * undoes the node's scale and the fit offset.
 */
#include "movie/MovieNode.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListener.h"
#include "engine/event/Touch.h"

namespace engine {

namespace {

// Jumps that follow one another without a tick in between before the movie is called looping.
constexpr int kMaxJumpDepth = 64;
// A long stall is not caught up frame by frame.
constexpr int kMaxTicksPerUpdate = 4;

}  // namespace

MovieNode* MovieNode::create(const std::string& file) {
    auto* node = new MovieNode();
    return autoreleasedOrNull(node, node->initWithFile(file));
}

// Each failure returns before the listener and the scheduled update are set up. The data must be
// loaded before the root clip is built, since the clip is given a pointer into it.
bool MovieNode::initWithFile(const std::string& file) {
    if (!Node::init()) return false;
    std::string error;
    mData = MovieData::load(file, error);
    if (!mData) {
        log("MovieNode: cannot load \"%s\": %s", file.c_str(), error.c_str());
        return false;
    }
    mFile = file;
    setContentSize(Size(mData->width, mData->height));
    setCascadeOpacityEnabled(true);
    mRoot = std::make_unique<Movie>(this, nullptr, &mData->root(), "");

    mTouchListener = EventListenerTouchOneByOne::create();
    mTouchListener->setSwallowTouches(true);
    mTouchListener->onTouchBegan = [this](Touch* t, Event*) { return touchBegan(t); };
    mTouchListener->onTouchMoved = [this](Touch* t, Event*) { touchMoved(t); };
    mTouchListener->onTouchEnded = [this](Touch* t, Event*) { touchEnded(t); };
    mTouchListener->onTouchCancelled = [this](Touch* t, Event*) { touchCancelled(t); };
    EventDispatcher::getInstance()->addEventListenerWithSceneGraphPriority(mTouchListener, this);

    mCommand.func = [this] { onDraw(); };
    scheduleUpdate();
    return true;
}

MovieNode::~MovieNode() {
    // Items tell the node when they go; the node must still be whole while the clips are freed.
    mRoot.reset();
}

void MovieNode::update(float dt) {
    const double step = 1.0 / mData->frameRate;
    mTimeBank += dt;
    // A small allowance so that a host stepping exactly one frame period never misses a tick.
    int ticks = 0;
    while (mTimeBank >= step - 1e-6 && ticks < kMaxTicksPerUpdate) {
        mTimeBank -= step;
        advanceFrame();
        ++ticks;
    }
    // With 25 frames a second a step is 0.04 s. After a stall of 0.5 s four ticks spend 0.16, and
    // the 0.34 left is cut to 0.04, so an update of 0.016 s after it plays one frame instead of
    // hurrying on.
    if (ticks == kMaxTicksPerUpdate) mTimeBank = std::min(mTimeBank, step);
}

// Handlers run after the tick, not inside it, so they may jump or remove clips while the clip tree
// is not being walked.
void MovieNode::advanceFrame() {
    mJumpDepth = 0;
    mRoot->tick();
    settle();
}

// Depths 0 to 63 pass and add one; a refusal adds nothing that leaveJump() would have to take
// back.
bool MovieNode::enterJump() {
    if (mJumpDepth >= kMaxJumpDepth) {
        log("MovieNode: \"%s\" jumps between frames without end; the jump is dropped", mFile.c_str());
        return false;
    }
    ++mJumpDepth;
    return true;
}

// An existing clip jumps at once. A second label for the same absent clip overwrites the first in
// its old place, so it still runs ahead of functions queued between the two calls.
void MovieNode::gotoAndPlay(const std::string& label, const std::string& clipPath) {
    if (Movie* clip = mRoot->findClip(clipPath)) {
        mJumpDepth = 0;
        if (!clip->gotoAndPlay(label)) {
            log("MovieNode: \"%s\" has no label \"%s\" on clip \"%s\"", mFile.c_str(), label.c_str(),
                clipPath.c_str());
        }
    } else {
        // Only the latest label waits for a clip: it is what the clip would show by then.
        for (PendingClip& p : mPending) {
            if (!p.function && p.path == clipPath) {
                p.label = label;
                return;
            }
        }
        mPending.push_back({clipPath, label, nullptr});
    }
    settle();
}

// The function is queued even when its clip exists, which keeps it behind work already waiting;
// settle() then calls it before this returns, unless a pass is already running.
void MovieNode::runOnMovie(const std::string& clipPath, ClipFunction function) {
    if (!function) return;
    mPending.push_back({clipPath, "", std::move(function)});
    settle();
}

void MovieNode::setText(const std::string& field, const std::string& text) {
    mTexts[field] = text;
}

std::string MovieNode::getText(const std::string& field) const {
    const std::string* text = findText(field);
    return text ? *text : "";
}

// The pointer leads into the map, so a later setText() for this field changes the string behind
// it. Unlike getText(), it tells an unset field from one set to no text.
const std::string* MovieNode::findText(const std::string& field) const {
    auto it = mTexts.find(field);
    return it == mTexts.end() ? nullptr : &it->second;
}

void MovieNode::setEventHandler(const std::string& event, Handler handler) {
    if (handler) {
        mEventHandlers[event] = std::move(handler);
    } else {
        mEventHandlers.erase(event);
    }
}

void MovieNode::setButtonReleaseHandler(const std::string& button, Handler handler) {
    if (handler) {
        mReleaseHandlers[button] = std::move(handler);
    } else {
        mReleaseHandlers.erase(button);
    }
}

void MovieNode::removeAllHandlers() {
    mEventHandlers.clear();
    mReleaseHandlers.clear();
}

// Both queues are swapped out before they are walked, because a function or handler may push to
// them and invalidate the loop. The pass limit stops handlers that keep causing events; what is
// left stays queued for the next call.
void MovieNode::settle() {
    if (mSettling) return;  // a handler called back into the movie: the running pass picks it up
    mSettling = true;
    retain();  // a handler may remove this node from its parent
    for (int pass = 0; pass < kMaxJumpDepth && (!mPending.empty() || !mEvents.empty()); ++pass) {
        // Waiting work, oldest first; what it adds waits for the next pass.
        std::vector<PendingClip> waiting;
        waiting.swap(mPending);
        std::vector<PendingClip> still;
        for (PendingClip& p : waiting) {
            Movie* clip = mRoot->findClip(p.path);
            if (!clip) {
                still.push_back(std::move(p));
                continue;
            }
            if (p.function) {
                p.function(clip);
            } else {
                mJumpDepth = 0;
                if (!clip->gotoAndPlay(p.label)) {
                    log("MovieNode: \"%s\" has no label \"%s\" on clip \"%s\"", mFile.c_str(),
                        p.label.c_str(), p.path.c_str());
                }
            }
        }
        mPending.insert(mPending.begin(), std::make_move_iterator(still.begin()),
                        std::make_move_iterator(still.end()));
        mClipsAppeared = false;

        std::vector<std::string> events;
        events.swap(mEvents);
        for (const std::string& e : events) {
            auto it = mEventHandlers.find(e);
            // An event without a handler is dropped, not kept for one set later.
            if (it == mEventHandlers.end()) continue;
            Handler handler = it->second;  // the handler may replace itself
            handler();
        }
        // Pending clips that did not appear in this pass stay; only new clips or events go round again.
        if (mEvents.empty() && !mClipsAppeared) break;
    }
    mSettling = false;
    release();
}

void MovieNode::scaleForWidth(float width) {
    setScale(width / mData->width);
    mFitOffset = Vec2();
}

void MovieNode::scaleForHeight(float height) {
    setScale(height / mData->height);
    mFitOffset = Vec2();
}

// The offset is in movie units, so the height is divided by the scale first: a 300 x 400 stage
// fitted to 600 x 1000 gets scale 2 and an offset of (500 - 400) / 2 = 50.
void MovieNode::fitForWidth(float width, float height) {
    const float s = width / mData->width;
    setScale(s);
    mFitOffset = Vec2(0, (height / s - mData->height) / 2);
}

void MovieNode::fitForHeight(float width, float height) {
    const float s = height / mData->height;
    setScale(s);
    mFitOffset = Vec2((width / s - mData->width) / 2, 0);
}

// Node space has y pointing up, hence the flip. With a stage height of 400 and an offset of 50
// down, local (150, 250) becomes (150, 200).
Vec2 MovieNode::worldToMovie(const Vec2& world) const {
    const Vec2 local = convertToNodeSpace(world);
    return Vec2(local.x - mFitOffset.x, mData->height + mFitOffset.y - local.y);
}

// With mPressed empty, the rest of that finger's touch is ignored instead of reaching a freed
// item.
void MovieNode::forgetItem(MovieItem* item) {
    if (mPressed == item) {
        mPressed = nullptr;
        mPressedTouch = -1;
    }
}

bool MovieNode::touchBegan(Touch* touch) {
    if (mPressed || !isVisible()) return false;
    for (const Node* n = getParent(); n; n = n->getParent()) {
        if (!n->isVisible()) return false;
    }
    MovieItem* button = buttonAt(worldToMovie(touch->getLocation()));
    if (!button) return false;
    mPressed = button;
    mPressedTouch = touch->getId();
    button->pressed = true;
    return true;
}

// Sliding off only clears the flag; the button stays held, so sliding back presses it again.
void MovieNode::touchMoved(Touch* touch) {
    if (!mPressed || touch->getId() != mPressedTouch) return;
    mPressed->pressed = hitButton(*mPressed, worldToMovie(touch->getLocation()));
}

void MovieNode::touchEnded(Touch* touch) {
    if (!mPressed || touch->getId() != mPressedTouch) return;
    MovieItem* button = mPressed;
    mPressed = nullptr;
    mPressedTouch = -1;
    button->pressed = false;
    if (!hitButton(*button, worldToMovie(touch->getLocation()))) return;  // slid off: no release
    // Copied before the actions run, so the handler lookup after them does not depend on the item
    // still existing.
    const std::string name = button->def->name;
    mJumpDepth = 0;
    button->parent->runActions(button->def->onRelease);
    auto it = mReleaseHandlers.find(name);
    if (it != mReleaseHandlers.end()) {
        Handler handler = it->second;
        retain();
        handler();
        release();
    }
    settle();
}

void MovieNode::touchCancelled(Touch* touch) {
    if (!mPressed || touch->getId() != mPressedTouch) return;
    mPressed->pressed = false;
    mPressed = nullptr;
    mPressedTouch = -1;
}

}  // namespace engine
