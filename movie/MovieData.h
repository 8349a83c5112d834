#pragma once
// The definition of a movie as read from its JSON text: the stage, the frame rate and a library
// of clip symbols, each a timeline whose children carry their own keyframes. Read-only once
// loaded; one definition can back any number of playing movies. The text form is described in
// Resources/ui/MOVIE_FORMAT.md.
#include <climits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/text/TextRenderer.h"

class Json;

namespace engine {

// The properties a keyframe may set on a child; colour channels multiply the child's own colours.
enum MovieProperty {
    MP_VISIBLE,
    MP_X,
    MP_Y,
    MP_SCALE_X,
    MP_SCALE_Y,
    MP_ROTATION,
    MP_ALPHA,
    MP_RED,
    MP_GREEN,
    MP_BLUE,
    MP_COUNT
};

// How a keyframe's values travel to the next keyframe that sets the same property.
enum class MovieEase { NONE, LINEAR, IN, OUT, IN_OUT };

struct MovieKeyframe {
    int frame = 0;
    MovieEase ease = MovieEase::NONE;
    unsigned setMask = 0;  // bit per MovieProperty
    float values[MP_COUNT] = {};
};

// A timeline action run when its frame is reached, or by a button when it is released.
struct MovieAction {
    enum Kind { STOP, PLAY, GOTO_AND_PLAY, GOTO_AND_STOP, EVENT };
    Kind kind = STOP;
    std::string argument;  // the label, or the event name
};

struct MovieChildDef {
    enum Kind { CLIP, PICTURE, RECT, TEXT, BUTTON };
    Kind kind = RECT;
    std::string name;
    // The parent's frames during which the child exists (it is made fresh when it appears).
    int from = 0;
    int to = INT_MAX;
    float initial[MP_COUNT] = {1, 0, 0, 1, 1, 0, 1, 1, 1, 1};
    std::vector<MovieKeyframe> keys;  // by frame

    // Box of pictures, rectangles, text fields and button hit areas; the anchor is the fraction of
    // the box that sits at the child's origin.
    float width = 0, height = 0;
    Vec2 anchor;

    std::string symbol;  // CLIP
    std::string file;    // PICTURE
    // RECT: a fill and/or an outline; radius > 0 rounds the corners.
    bool hasFill = false, hasStroke = false;
    Color4F fill, stroke;
    float lineWidth = 1, radius = 0;
    // TEXT: the text shown until the game sets one for this name.
    std::string text;
    TextStyle textStyle;
    // BUTTON: appearances while up and while pressed, and what a release runs.
    std::vector<MovieChildDef> up, down;
    std::vector<MovieAction> onRelease;
};

struct MovieClipDef {
    std::string symbol;
    int frames = 1;
    std::map<std::string, int> labels;
    std::vector<MovieChildDef> children;  // in drawing order
    std::map<int, std::vector<MovieAction>> actions;
};

class MovieData {
  public:
    // Reads a movie through the content search paths; nullptr with `error` set when the file is
    // missing or its content is not a valid movie.
    static std::shared_ptr<const MovieData> load(const std::string& file, std::string& error);
    static std::shared_ptr<const MovieData> parse(const std::string& text, std::string& error);

    float width = 0, height = 0;
    float frameRate = 60;
    std::string rootSymbol;
    std::map<std::string, MovieClipDef> symbols;

    const MovieClipDef& root() const { return symbols.at(rootSymbol); }
    const MovieClipDef* find(const std::string& symbol) const;
};

}  // namespace engine
