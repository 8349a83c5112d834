// Draws the game's pictures into a resource tree: every picture once per resolution root, at
// that root's pixels per field unit, plus the resolution-independent white picture.
//   quilmora-artgen OUTPUT_DIR [STAMP_FILE]
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "Canvas.h"
#include "Pictures.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: quilmora-artgen OUTPUT_DIR [STAMP_FILE]\n");
        return 2;
    }
    const fs::path out = argv[1];
    // The font is looked up below the output tree, where the build put it.
    engine::FileUtils::getInstance().setResourceRoots({out.string()});
    if (engine::FileUtils::getInstance().fullPathForFilename("fonts/font.ttf").empty()) {
        std::fprintf(stderr, "quilmora-artgen: no fonts/font.ttf below %s\n", out.c_str());
        return 1;
    }
    struct Root {
        const char* dir;
        float scale;
    };
    const Root roots[] = {{"drawable_hdpi/game/", 1.6875f}, {"drawable_xxhdpi/game/", 3.375f}};
    const auto pictures = artgen::gamePictures();
    int written = 0;
    for (const Root& root : roots) {
        for (const artgen::Picture& picture : pictures) {
            const fs::path dir = out / root.dir / picture.folder;
            fs::create_directories(dir);
            artgen::Canvas canvas(picture.width, picture.height, root.scale);
            picture.draw(canvas);
            const fs::path file = dir / picture.name;
            if (!canvas.save(file.string())) {
                std::fprintf(stderr, "quilmora-artgen: cannot write %s\n", file.c_str());
                return 1;
            }
            ++written;
        }
    }
    // "game/Tex/white.png" is looked up from the content root itself, whatever the resolution.
    artgen::Canvas white(8, 8, 1);
    white.fill(artgen::roundRect(-1, -1, 10, 10, 0), artgen::RGBA(1, 1, 1, 1));
    fs::create_directories(out / "game/Tex");
    if (!white.save((out / "game/Tex/white.png").string())) return 1;
    ++written;
    std::printf("quilmora-artgen: %d pictures in %s\n", written, out.c_str());
    if (argc > 2) std::ofstream(argv[2]) << written << "\n";
    return 0;
}
