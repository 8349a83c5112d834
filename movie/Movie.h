#pragma once
// A playing clip of a movie: its current frame, whether it plays, and the children that exist
// at that frame. Clips are owned by their parent clip (the root by its MovieNode) and are made
// fresh whenever they appear on their parent's timeline.
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Texture2D.h"
#include "movie/MovieData.h"

namespace engine {

class Movie;
class MovieNode;

// One child of a clip as it is now: its properties at the current frame and, for a clip, the
// playing clip; for a button, whether it is held down; for a text field, its rendered picture.
struct MovieItem {
    MovieItem(MovieNode* owner, Movie* parent, const MovieChildDef* def);
    ~MovieItem();
    MovieItem(const MovieItem&) = delete;
    MovieItem& operator=(const MovieItem&) = delete;

    MovieNode* owner;
    Movie* parent;
    const MovieChildDef* def;
    float props[MP_COUNT];
    std::unique_ptr<Movie> clip;
    std::vector<std::unique_ptr<MovieItem>> up, down;  // a button's appearances
    bool pressed = false;
    // A text field's picture and what it was made from.
    RefPtr<Texture2D> textTexture;
    std::string renderedText;
    Size textSize;
};

class Movie {
  public:
    Movie(MovieNode* owner, Movie* parent, const MovieClipDef* def, const std::string& name);
    ~Movie();
    Movie(const Movie&) = delete;
    Movie& operator=(const Movie&) = delete;

    // Jumps to a frame label (false and nothing changes when the clip has no such label).
    bool gotoAndPlay(const std::string& label);
    bool gotoAndStop(const std::string& label);
    void play() { mPlaying = true; }
    void stop() { mPlaying = false; }
    bool isPlaying() const { return mPlaying; }
    // Frames count from 0.
    int getCurrentFrame() const { return mFrame; }
    int getTotalFrames() const { return mDef->frames; }
    // The label at the current frame, "" when it has none.
    std::string getCurrentLabel() const;

    const std::string& getName() const { return mName; }
    // Instance names from the root's child down to this clip, joined by '/'; "" for the root.
    std::string getPath() const;
    Movie* getParent() const { return mParent; }
    const MovieClipDef& getDefinition() const { return *mDef; }
    const std::vector<std::unique_ptr<MovieItem>>& getItems() const { return mItems; }

    // The clip, text field or button at an instance path below this clip: names joined by '/'
    // are followed child by child; a single name is searched through the whole subtree,
    // nearest first. nullptr when none exists now.
    Movie* findClip(const std::string& path);
    MovieItem* findItem(const std::string& path, MovieChildDef::Kind kind);

    // One tick of the timeline: a playing clip advances (wrapping at its end) and runs the new
    // frame's actions; then its child clips tick.
    void tick();
    // Runs a list of actions as this clip's own (frame actions and button releases).
    void runActions(const std::vector<MovieAction>& actions);

  private:
    void gotoFrame(int frame, bool play);
    // Brings the children in line with the current frame: makes the ones that appear, drops the
    // ones that are gone, and sets every property from the keyframes.
    void enterFrame();
    void applyKeys(MovieItem& item) const;
    MovieItem* findItemBreadthFirst(const std::string& name, MovieChildDef::Kind kind);

    MovieNode* mOwner;
    Movie* mParent;
    const MovieClipDef* mDef;
    std::string mName;
    int mFrame = 0;
    bool mPlaying = true;
    // A clip shows its first frame for one tick before it advances.
    bool mFresh = true;
    std::vector<std::unique_ptr<MovieItem>> mItems;  // one slot per child definition, null while absent
};

}  // namespace engine
