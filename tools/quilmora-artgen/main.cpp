// Draws the game's pictures into a resource tree: every picture once per resolution root, at
// that root's pixels per field unit, plus the resolution-independent white picture.
//   quilmora-artgen OUTPUT_DIR [STAMP_FILE]
//   quilmora-artgen --sheet OUTPUT_DIR SHEET.png   (all pictures of the low-resolution root on one
//                                                   dark sheet, for a look at them side by side)
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "Canvas.h"
#include "Pictures.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/render/Image.h"

namespace fs = std::filesystem;

namespace {
// Lays the pictures out in rows on a dark background, each over a lighter tile.
int writeSheet(const std::vector<artgen::Picture>& pictures, float scale, const std::string& path) {
    const float sheetW = 1000 / scale, gap = 6;
    float x = gap, y = gap, rowH = 0;
    std::vector<std::pair<float, float>> at;
    for (const auto& p : pictures) {
        if (x + p.width + gap > sheetW) {
            x = gap;
            y += rowH + gap;
            rowH = 0;
        }
        at.emplace_back(x, y);
        x += p.width + gap;
        rowH = std::max(rowH, p.height);
    }
    artgen::Canvas sheet(sheetW, y + rowH + gap, scale);
    sheet.fill(artgen::roundRect(-1, -1, sheetW + 2, y + rowH + gap + 2, 0), artgen::RGBA::hex(0x202024));
    engine::Image image;
    image.width = sheet.pixelsWide();
    image.height = sheet.pixelsHigh();
    image.pixels = sheet.toRGBA8();
    for (size_t i = 0; i < pictures.size(); ++i) {
        artgen::Canvas c(pictures[i].width, pictures[i].height, scale);
        c.fill(artgen::roundRect(-1, -1, pictures[i].width + 2, pictures[i].height + 2, 0),
               artgen::RGBA::hex(0x3A4048));
        pictures[i].draw(c);
        const std::vector<unsigned char> px = c.toRGBA8();
        const int ox = int(at[i].first * scale), oy = int(at[i].second * scale);
        for (int j = 0; j < c.pixelsHigh(); ++j)
            for (int k = 0; k < c.pixelsWide(); ++k) {
                const int tx = ox + k, ty = oy + j;
                if (tx >= image.width || ty >= image.height) continue;
                for (int ch = 0; ch < 4; ++ch)
                    image.pixels[(size_t(ty) * image.width + tx) * 4 + ch] =
                        px[(size_t(j) * c.pixelsWide() + k) * 4 + ch];
            }
    }
    return image.savePNG(path) ? 0 : 1;
}
// A rounded badge with a note mark and the maker's name under it: 640 x 400 design pixels.
bool drawBootLogo(const std::string& path) {
    using namespace artgen;
    fs::create_directories(fs::path(path).parent_path());
    Canvas logo(640, 400, 1);
    const RGBA ink = RGBA::hex(0x131829), cyan = RGBA::hex(0x3FE0FF), pink = RGBA::hex(0xFF4FA3);
    logo.glow(roundRect(230, 30, 180, 180, 48), cyan.withAlpha(0.35f), 18);
    logo.fill(roundRect(230, 30, 180, 180, 48), linearY(30, RGBA::hex(0x1B2238), 210, ink));
    logo.fill(outline(roundRect(230, 30, 180, 180, 48), 3), cyan.withAlpha(0.8f));
    // A beamed pair of notes.
    logo.fill(circle(290, 160, 20), cyan);
    logo.fill(circle(356, 148, 20), pink);
    logo.fill(roundRect(302, 74, 9, 88, 4), cyan);
    logo.fill(roundRect(368, 62, 9, 88, 4), pink);
    logo.fill(polygon({302, 74, 377, 62, 377, 80, 302, 92}), linearX(302, cyan, 377, pink));
    logo.text("VENDREL", 320, 276, 64, solid(ink));
    logo.text("GAMES", 320, 340, 30, solid(RGBA::hex(0x8C97B3)));
    logo.fill(roundRect(250, 368, 140, 5, 2.5f), linearX(250, cyan, 390, pink));
    return logo.save(path);
}
}  // namespace

const char* const kHelp =
    "usage: quilmora-artgen OUTPUT_DIR [STAMP_FILE]\n"
    "       quilmora-artgen --sheet RESOURCE_DIR SHEET.png\n"
    "Draws the game's pictures into OUTPUT_DIR (which must hold fonts/font.ttf) and writes the\n"
    "number of pictures to STAMP_FILE; --sheet draws them all on one sheet.\n"
    "Exit status: 0 written, 1 a picture or the font could not be used, 2 a wrong command line.\n";

int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "--help") {
        std::fputs(kHelp, stdout);
        return 0;
    }
    if (argc == 4 && std::string(argv[1]) == "--sheet") {
        engine::FileUtils::getInstance().setResourceRoots({argv[2]});
        return writeSheet(artgen::gamePictures(), 1.6875f, argv[3]);
    }
    if (argc < 2 || argc > 3 || argv[1][0] == '-') {
        std::fputs(kHelp, stderr);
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
    // The maker's logo of the boot screen, on the white boot background, in design pixels.
    if (!drawBootLogo((out / "ui/logo/start_vendrel_logo.png").string())) return 1;
    ++written;
    std::printf("quilmora-artgen: %d pictures in %s\n", written, out.c_str());
    if (argc > 2) std::ofstream(argv[2]) << written << "\n";
    return 0;
}
