#pragma once
// The node that plays a movie: it ticks the timeline at the movie's frame rate on the engine's
// scheduler, draws the clips through the renderer, routes touches to the movie's buttons and
// tells the game about movie events and button releases.
//
// The movie's stage is the node's content size; movie coordinates have their origin at the
// stage's top-left corner with y pointing down, as the movie's authors lay them out.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"
#include "movie/Movie.h"

namespace engine {

class EventListenerTouchOneByOne;
class Touch;

class MovieNode : public Node {
  public:
    using Handler = std::function<void()>;
    using ClipFunction = std::function<void(Movie*)>;

    // Loads a movie file through the content search paths; nullptr (and a log line saying why)
    // when the file is missing or is not a valid movie.
    static MovieNode* create(const std::string& file);
    bool initWithFile(const std::string& file);
    ~MovieNode() override;

    const MovieData& getData() const { return *mData; }
    Movie* getRootMovie() const { return mRoot.get(); }
    // The stage size in movie units (before the node's scale).
    float getWidth() const { return mData->width; }
    float getHeight() const { return mData->height; }

    // Plays a frame label on the root (empty path) or on the clip at an instance path. When that
    // clip does not exist yet, the label is played as soon as it appears. A label the clip does
    // not have is logged and ignored.
    void gotoAndPlay(const std::string& label, const std::string& clipPath = "");
    // Runs the function on the clip now, or once when the clip appears.
    void runOnMovie(const std::string& clipPath, ClipFunction function);
    // Sets the text of every text field of that name, now and when such fields appear later.
    void setText(const std::string& field, const std::string& text);
    std::string getText(const std::string& field) const;
    // The text set for a field, nullptr when the game set none (the field shows its own).
    const std::string* findText(const std::string& field) const;

    // Called when the movie fires the named event / when the named button is released inside
    // its hit area. One handler per name; an empty function removes it.
    void setEventHandler(const std::string& event, Handler handler);
    void setButtonReleaseHandler(const std::string& button, Handler handler);
    void removeAllHandlers();

    // Scales the movie so its width (height) becomes `width` (`height`), keeping proportions.
    void scaleForWidth(float width);
    void scaleForHeight(float height);
    // The same, and centres the stage across the other side of a width x height area that starts
    // at the node's position.
    void fitForWidth(float width, float height);
    void fitForHeight(float width, float height);

    // Advances the timeline by one movie frame (the scheduler calls it at the movie's rate).
    void advanceFrame();
    void update(float dt) override;
    void draw(Renderer& renderer, const Mat4& transform) override;

    // Touches, from this node's own listener or from a layer that owns the touch (see LoadingView).
    // Began returns true when the touch pressed one of the movie's buttons.
    bool touchBegan(Touch* touch);
    void touchMoved(Touch* touch);
    void touchEnded(Touch* touch);
    void touchCancelled(Touch* touch);

    // The point in movie coordinates of a point in design (world) coordinates.
    Vec2 worldToMovie(const Vec2& world) const;

    // For the clips: what happens while the timeline runs.
    void queueEvent(const std::string& event) { mEvents.push_back(event); }
    bool enterJump();
    void leaveJump() { --mJumpDepth; }
    void clipAppeared() { mClipsAppeared = true; }
    void forgetItem(MovieItem* item);

  protected:
    MovieNode() = default;

  private:
    struct PendingClip {
        std::string path;
        std::string label;      // a label to play, or
        ClipFunction function;  // a function to run
    };
    // Runs what waited for clips that now exist, then the queued events, until nothing is left.
    void settle();
    MovieItem* buttonAt(const Vec2& moviePoint);
    bool hitButton(const MovieItem& button, const Vec2& moviePoint) const;
    void onDraw();

    std::shared_ptr<const MovieData> mData;
    std::string mFile;
    std::unique_ptr<Movie> mRoot;
    std::map<std::string, std::string> mTexts;
    std::map<std::string, Handler> mEventHandlers;
    std::map<std::string, Handler> mReleaseHandlers;
    std::vector<PendingClip> mPending;
    std::vector<std::string> mEvents;
    bool mClipsAppeared = false;
    bool mSettling = false;
    int mJumpDepth = 0;
    double mTimeBank = 0;
    Vec2 mFitOffset;  // movie units the stage is moved right and down inside its area
    EventListenerTouchOneByOne* mTouchListener = nullptr;
    MovieItem* mPressed = nullptr;
    int mPressedTouch = -1;
    CustomCommand mCommand;
};

}  // namespace engine
