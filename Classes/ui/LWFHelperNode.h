#pragma once
// One widget movie with the small vocabulary every widget of the game uses: play a frame label on
// a clip, set a text field, react to a movie event or to the release of a button, fit the movie
// to an area. Event and release handlers run through the lock manager under the current
// screen's job category, so a busy screen ignores taps on its widgets.
#include <functional>
#include <string>

#include "movie/MovieNode.h"

class LWFHelperNode : public engine::MovieNode {
  public:
    // Loads the movie file (for example "ui/loading/loading.lwf"); nullptr when it cannot be loaded.
    static LWFHelperNode* create(const char* path);

    // Plays `label` on the root (empty clip) or on the clip at path `clip`, as soon as that clip
    // exists if it does not yet.
    void gotoAndPlay(const std::string& label, const std::string& clip);
    // Runs the function on the clip now, or when it is loaded.
    void setEventToMovieClip(const std::string& clip, std::function<void(engine::Movie*)> function);
    void setText(const std::string& field, const std::string& text);
    // On the movie event / the release of the button: LockManager::lock(category, name, handler).
    void setEventhandler(const std::string& event, std::function<bool()> handler);
    void setOnReleaseEvent(const std::string& button, std::function<bool()> handler);

    float getWidth() const { return MovieNode::getWidth(); }
    float getHeight() const { return MovieNode::getHeight(); }
    // Scales the movie to fit entirely inside w x h, keeping its proportions, centred in the area.
    void FitForInside(float w, float h);
    // The same choice of the limiting side, scaling to that width or height only.
    void ScaleForInside(float w, float h);
    // Fits the movie inside the visible area and moves it there (the full-screen widgets).
    void fitToVisibleArea();

    // Where the current screen's job category comes from: the screen base layer installs a source
    // returning its current layer's category. Without one the category is "".
    using CategorySource = std::function<std::string()>;
    static void setJobCategorySource(CategorySource source);
    static std::string currentJobCategoryName();

  protected:
    LWFHelperNode() = default;
    // Loads `path` into `node`, a new widget of a subclass, hands it to the autorelease pool and
    // fits it to the visible area; nullptr (the node deleted) when the movie cannot be loaded.
    template <class T>
    static T* createFitted(T* node, const char* path) {
        if (!engine::autoreleasedOrNull(node, node->initWithFile(path))) return nullptr;
        node->fitToVisibleArea();
        return node;
    }
};
