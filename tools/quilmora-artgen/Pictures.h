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
    // The grid of cells the game cuts the picture into (digit fonts, the flick arrows): each cell's
    // outermost pixels are clear, like a whole picture's.
    int columns = 1, rows = 1;
    // Drawn up to its border on purpose (a band, a full-screen fade): exempt from the clear border.
    bool reachesBorder = false;
};

// Every picture drawn per resolution root ("drawable_hdpi/game/", "drawable_xxhdpi/game/").
std::vector<Picture> gamePictures();

}  // namespace artgen
