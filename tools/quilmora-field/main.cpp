// Renders a still of the play field headless and writes it as a PNG:
//   quilmora-field [--out FILE] [--position BLPOS] [--width PX] [--height PX]
// The base line stands at the chosen place (0-9), note pictures sit in the lanes through the
// line's field transform, the header shows score, gauge and time, and hit bursts play for a few
// frames before the picture is taken.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "support/FieldScene.h"
#include "engine/backends/headless/HeadlessGL.h"
#include "engine/core/Log.h"

int main(int argc, char** argv) {
    std::string out = "field.png";
    int position = 1, width = 1080, height = 1920;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i];
        if (key == "--out")
            out = argv[i + 1];
        else if (key == "--position")
            position = std::atoi(argv[i + 1]);
        else if (key == "--width")
            width = std::atoi(argv[i + 1]);
        else if (key == "--height")
            height = std::atoi(argv[i + 1]);
        else {
            std::fprintf(stderr, "unknown option %s\n", argv[i]);
            return 2;
        }
    }
    if (position < 0 || position >= BLPOS_MAX || width < 64 || height < 64 || width > 4096 || height > 4096) {
        std::fprintf(stderr, "quilmora-field: position 0-9, sizes 64-4096\n");
        return 2;
    }
    engine::setLogSink([](const std::string&) {});
    auto gl = engine::headless::HeadlessGL::create(width, height);
    if (!gl) {
        std::fprintf(stderr, "quilmora-field: no headless GL context\n");
        return 1;
    }
    gl->makeCurrent();
    glViewport(0, 0, width, height);
    {
        field::FieldScene scene(width, height, position);
        new field::FieldHeader(0.72f);
        const DDRC_TEX pictures[] = {23, 27, 23, 28, 23, 24, 26, 23};
        field::FieldNote* near = nullptr;
        for (int i = 0; i < 8; ++i) {
            field::FieldNote* note = scene.addNote(pictures[i], (i * 3) % 5, 40.0f + 46.0f * i);
            if (i == 0) near = note;
        }
        // A note just hit on the line in lane 2, a miss in lane 4 and a held trace in lane 0.
        scene.frame();
        const DCvec line = BMBaseLine::sThis->blFieldTransform().dcTransform(DCvec(0, 0, 0));
        scene.hit(line);
        scene.miss(BMBaseLine::sThis->blFieldTransform().dcTransform(DCvec(160 - gBMLaneNtoFieldX(4), 0, 0)));
        scene.hold(near->fieldPosition());
        BMBaseLine::sThis->blSetJust();
        for (int f = 0; f < 5; ++f) {
            field::clearFrame();
            scene.queuePrints(123450, 83, 42);
            scene.frame();
        }
        if (!gl->readPixels().savePNG(out)) {
            std::fprintf(stderr, "quilmora-field: cannot write %s\n", out.c_str());
            return 1;
        }
    }
    std::printf("quilmora-field: wrote %s (%d x %d, base line at %d)\n", out.c_str(), width, height,
                position);
    return 0;
}
