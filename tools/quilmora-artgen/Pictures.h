#pragma once
// The catalogue of the game's pictures: where each goes below a resource root, its size in field
// units and how it is drawn.
#include <functional>
#include <string>
#include <vector>

#include "Canvas.h"

namespace artgen {

struct Picture {
    std::string folder;   // below the resource root, e.g. "game/score"
    std::string name;     // file name
    float width, height;  // field units
    std::function<void(Canvas&)> draw;
};

// Every picture drawn per resolution root ("drawable_hdpi/game/", "drawable_xxhdpi/game/").
std::vector<Picture> gamePictures();

}  // namespace artgen
