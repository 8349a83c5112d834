/*
 * Builds the widget movie node on top of MovieNode. Button and event handlers pass through
 * locked(), which wraps them so that LockManager decides at the moment of the event whether they
 * run, using the job category the installed source returns then. setEventToMovieClip bypasses the
 * lock, because its function runs when a clip is ready and not on a tap. The sizing methods
 * compare the two side ratios and hand the work to the width or height variant of the base class.
 */
#include "Classes/ui/LWFHelperNode.h"

#include "Classes/data/LockManager.h"
#include "engine/core/Log.h"
#include "engine/scene/Director.h"

namespace {

// Held in a function-local static, so it is constructed on first use and can be set from another
// file's start-up code without depending on initialisation order.
LWFHelperNode::CategorySource& categorySource() {
    static LWFHelperNode::CategorySource source;
    return source;
}

// The handler under the lock of whichever screen is current when the event arrives.
engine::MovieNode::Handler locked(const std::string& name, std::function<bool()> handler) {
    // An empty handler stays empty instead of being wrapped, so the lock is never asked to call a
    // function that isn't there.
    if (!handler) return nullptr;
    return [name, handler] {
        LockManager::getInstance()->lock(LWFHelperNode::currentJobCategoryName(), name, handler);
    };
}

}  // namespace

LWFHelperNode* LWFHelperNode::create(const char* path) {
    auto* node = new LWFHelperNode();
    return engine::autoreleasedOrNull(node, path && node->initWithFile(path));
}

void LWFHelperNode::gotoAndPlay(const std::string& label, const std::string& clip) {
    MovieNode::gotoAndPlay(label, clip);
}

void LWFHelperNode::setEventToMovieClip(const std::string& clip,
                                        std::function<void(engine::Movie*)> function) {
    if (!function) return;
    runOnMovie(clip, [clip, function](engine::Movie* movie) {
        engine::log("MovieClip Event %s", clip.c_str());
        function(movie);
    });
}

void LWFHelperNode::setText(const std::string& field, const std::string& text) {
    MovieNode::setText(field, text);
}

void LWFHelperNode::setEventhandler(const std::string& event, std::function<bool()> handler) {
    setEventHandler(event, locked(event, std::move(handler)));
}

void LWFHelperNode::setOnReleaseEvent(const std::string& button, std::function<bool()> handler) {
    setButtonReleaseHandler(button, locked(button, std::move(handler)));
}

void LWFHelperNode::FitForInside(float w, float h) {
    // The smaller ratio is the side that limits the scale. A 640 x 960 movie in a 640 x 1136 area
    // gives 1.0 against about 1.18, so the width decides and the height has room to spare.
    if (w / getWidth() <= h / getHeight()) {
        fitForWidth(w, h);
    } else {
        fitForHeight(w, h);
    }
}

void LWFHelperNode::fitToVisibleArea() {
    engine::Director* director = engine::Director::getInstance();
    const engine::Size visible = director->getVisibleSize();
    FitForInside(visible.width, visible.height);
    // Added to the position the fit has just set, so the fit must come first.
    setPosition(getPosition() + director->getVisibleOrigin());
}

void LWFHelperNode::ScaleForInside(float w, float h) {
    if (w / getWidth() <= h / getHeight()) {
        scaleForWidth(w);
    } else {
        scaleForHeight(h);
    }
}

void LWFHelperNode::setJobCategorySource(CategorySource source) {
    categorySource() = std::move(source);
}

std::string LWFHelperNode::currentJobCategoryName() {
    return categorySource() ? categorySource()() : std::string();
}
