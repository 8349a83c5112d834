// quilmora-demo: renders a few frames of a small scene on the headless backend and writes them
// as PNG files. It exercises colour layers, a sprite from a generated texture, a label with
// Japanese text, actions, scripted touches and a fade transition, and prints one path per line.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/action/Action.h"
#include "engine/backends/headless/HeadlessHost.h"
#include "engine/backends/headless/InputScript.h"
#include "engine/event/EventDispatcher.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Transition.h"

using namespace engine;
using headless::HeadlessHost;

namespace {

constexpr int kWidth = 360, kHeight = 640;

// A 64x64 texture: a diagonal colour ramp under a white ring, so orientation and blending show.
Texture2D* makeBadgeTexture() {
    const int n = 64;
    std::vector<uint8_t> rgba(n * n * 4);
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            uint8_t* p = &rgba[(y * n + x) * 4];
            float dx = x - n / 2 + 0.5f, dy = y - n / 2 + 0.5f;
            float r = dx * dx + dy * dy;
            bool ring = r > 22 * 22 && r < 28 * 28;
            bool inside = r <= 28 * 28;
            p[0] = ring ? 255 : static_cast<uint8_t>(x * 4);
            p[1] = ring ? 255 : static_cast<uint8_t>(255 - y * 4);
            p[2] = ring ? 255 : 200;
            p[3] = inside ? 255 : 0;
        }
    }
    return Texture2D::createWithPixels(rgba.data(), n, n);
}

// A label in the build's font, sized to its text; nullptr (logged) when the font is missing.
Label* makeText(const std::string& text, float fontSize, const Color4B& color) {
    Label* label = Label::create(text, "fonts/font.ttf", fontSize);
    if (label) label->setTextColor(color);
    return label;
}

Scene* makeFirstScene() {
    Scene* scene = Scene::create();
    scene->addChild(LayerColor::create(Color4B(24, 32, 64, 255)));

    // A red square that slides right and fades out.
    LayerColor* square = LayerColor::create(Color4B(220, 40, 40, 255), 80, 80);
    square->setPosition(20, 420);
    square->runAction(Sequence::create(MoveBy::create(0.5f, Vec2(200, 0)), FadeOut::create(0.4f)));
    scene->addChild(square, 1);

    // The sprite follows a finger that went down on it.
    Sprite* badge = Sprite::createWithTexture(makeBadgeTexture());
    if (!badge) return nullptr;
    badge->setPosition(180, 250);
    scene->addChild(badge, 2);
    auto* drag = EventListenerTouchOneByOne::create();
    drag->setSwallowTouches(true);
    drag->onTouchBegan = [badge](Touch* touch, Event*) {
        return badge->getBoundingBox().containsPoint(touch->getLocation());
    };
    drag->onTouchMoved = [badge](Touch* touch, Event*) {
        badge->setPosition(badge->getPosition() + touch->getDelta());
    };
    EventDispatcher::getInstance()->addEventListenerWithSceneGraphPriority(drag, badge);

    if (Label* title = makeText("こんにちは、quilmora", 28, Color4B(255, 255, 255, 255))) {
        title->setPosition(180, 560);
        scene->addChild(title, 3);
    }
    return scene;
}

Scene* makeSecondScene() {
    Scene* scene = Scene::create();
    scene->addChild(LayerColor::create(Color4B(30, 120, 70, 255)));
    if (Label* label = makeText("次の画面へようこそ", 34, Color4B(255, 240, 200, 255))) {
        label->setPosition(180, 320);
        scene->addChild(label, 1);
    }
    return scene;
}

// A drag of the sprite: down on it, two moves to the right, up.
headless::InputScript dragScript() {
    std::vector<std::string> errors;
    return headless::InputScript::parse(
        "f8 down 0 180 390\n"
        "f12 move 0 220 370\n"
        "f16 move 0 260 350\n"
        "f18 up 0 260 350\n",
        errors);
}

const char* const kHelp =
    "usage: quilmora-demo --out DIR\n"
    "Runs the engine's demo scene headless and writes its screenshots into DIR (made if missing).\n"
    "Exit status: 0 written, 1 no GL context or a file not written, 2 a wrong command line.\n";

int usage() {
    std::fputs(kHelp, stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string out;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            std::fputs(kHelp, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc) {
            out = argv[++i];
        } else {
            return usage();
        }
    }
    if (out.empty()) return usage();
    if (out.back() != '/') out += '/';
    if (mkdir(out.c_str(), 0755) != 0 && errno != EEXIST) {
        std::fprintf(stderr, "quilmora-demo: cannot create %s\n", out.c_str());
        return 1;
    }

    auto host = HeadlessHost::create(kWidth, kHeight);
    if (!host) {
        std::fprintf(stderr, "quilmora-demo: no headless GL context\n");
        return 1;
    }
    Director* director = Director::getInstance();
    director->setDesignResolutionSize(kWidth, kHeight, ResolutionPolicy::SHOW_ALL);
    Scene* first = makeFirstScene();
    if (!first) {
        std::fprintf(stderr, "quilmora-demo: cannot make the badge texture\n");
        return 1;
    }
    director->runWithScene(first);
    host->setInputScript(dragScript());

    // Frames worth a look: the start, the drag and slide, the fade out, mid transition, the end.
    const int shots[] = {1, 20, 45, 66, 80, 100};
    int transitionAt = 60;
    for (int shot : shots) {
        while (host->getFrameCount() < shot) {
            if (host->getFrameCount() == transitionAt) {
                director->replaceScene(TransitionFade::create(0.5f, makeSecondScene()));
            }
            host->stepFrame();
        }
        char name[64];
        std::snprintf(name, sizeof name, "frame_%03d.png", shot);
        std::string path = out + name;
        if (!host->saveScreenshot(path)) {
            std::fprintf(stderr, "quilmora-demo: cannot write %s\n", path.c_str());
            return 1;
        }
        std::printf("%s\n", path.c_str());
    }
    return 0;
}
