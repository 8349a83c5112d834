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

namespace {

const char* const kHelp =
    "usage: quilmora-field [--out FILE] [--position N] [--width PX] [--height PX]\n"
    "Draws a still of the play field headless and writes it as a PNG.\n"
    "  --out FILE      the picture (default field.png)\n"
    "  --position N    the base line's place, 0 to 9 (default 1)\n"
    "  --width PX, --height PX   the frame, 64 to 4096 each (default 1080 x 1920)\n"
    "Exit status: 0 written, 1 no GL context or the file not written, 2 a wrong command line.\n";

[[noreturn]] void refuse(const std::string& message) {
    std::fprintf(stderr, "quilmora-field: %s\n%s", message.c_str(), kHelp);
    std::exit(2);
}

// A whole number within [lo, hi], or a message with the range and exit status 2.
int whole(const std::string& option, const char* text, int lo, int hi) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (!*text || *end || v < lo || v > hi)
        refuse(option + " needs a whole number from " + std::to_string(lo) + " to " + std::to_string(hi) +
               ", not \"" + text + "\"");
    return int(v);
}

}  // namespace

int main(int argc, char** argv) {
    std::string out = "field.png";
    int position = 1, width = 1080, height = 1920;
    for (int i = 1; i < argc; ++i) {
        const std::string key = argv[i];
        if (key == "--help") {
            std::fputs(kHelp, stdout);
            return 0;
        }
        if (key != "--out" && key != "--position" && key != "--width" && key != "--height")
            refuse("unknown option " + key);
        if (i + 1 >= argc) refuse(key + " needs a value");
        const char* value = argv[++i];
        if (key == "--out")
            out = value;
        else if (key == "--position")
            position = whole(key, value, 0, BLPOS_MAX - 1);
        else if (key == "--width")
            width = whole(key, value, 64, 4096);
        else
            height = whole(key, value, 64, 4096);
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
        const DDRC_TEX pictures[] = {TEX_NOTE_TAP,    TEX_NOTE_FAST,  TEX_NOTE_TAP,        TEX_NOTE_FREEZE,
                                      TEX_NOTE_TAP,    TEX_NOTE_FLICK, TEX_NOTE_TRACE_HEAD, TEX_NOTE_TAP};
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
