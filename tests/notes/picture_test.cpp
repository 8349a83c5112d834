// A play in progress drawn on the headless GL context with the generated pictures: every note kind
// on the field, a held trace, the header with score, gauge and combo, and hit effects. The frames
// are written to screenshots/ in the test's working folder for a look.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>

#include "Classes/DDSystem/ddResourceCommon.h"
#include "Classes/Game/ddGame.h"
#include "Classes/GameBM/GameBm.h"
#include "Classes/GameBM/Note/bmNoteBase.h"
#include "Classes/GameBM/Note/bmNoteDraw.h"
#include "Classes/GameBM/Note/bmNoteFlick.h"
#include "Classes/GameBM/Note/bmNoteTap.h"
#include "Classes/GameBM/Note/bmNoteTrace.h"
#include "Classes/GameBM/Score/Score.h"
#include "engine/backends/headless/HeadlessGL.h"
#include "engine/core/FileUtils.h"
#include "engine/render/Texture2D.h"
#include "notes_test_util.h"

namespace {

constexpr int kLeft = 76, kMidLeft = 230, kMid = 384, kMidRight = 537, kRight = 691;

// Hits before the look (combo, effects, a held trace), then one note of every kind on its way.
std::vector<Row> showcase() {
    std::vector<Row> rows = {
        {1, 1000, kMid, 0},      {1, 1150, kMidLeft, 0},   {2, 1300, kMidRight, 1}, {1, 1450, kLeft, 0},
        {15, 1600, kRight, 0},   {4, 1700, kMid, 0},       {4, 2200, kMidLeft, 0},  {4, 2700, kMid, 0},
        {4, 3200, kMidRight, 1}, {1, 2100, kRight, 0},     {1, 2700, kLeft, 0},     {2, 2800, kMidLeft, 0},
        {2, 2900, kMidRight, 1}, {2, 3000, kRight, 2},     {2, 3100, kLeft, 3},     {15, 3300, kRight, 0},
        {16, 3500, kMidLeft, 0}, {17, 3700, kMidRight, 0}, {18, 3900, kMid, 0},     {19, 4100, kLeft, 0},
        {20, 4300, kRight, 0},
    };
    // The scheduler reads rows in time order (traces keep their rows together).
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        const int ta = a.type == 4 ? 1700 : a.t, tb = b.type == 4 ? 1700 : b.t;
        return ta < tb;
    });
    return rows;
}

struct Rgb {
    int r, g, b;
};
// Colours by their dominant channels, so that additive glows passing over a note keep them.
using ColourTest = bool (*)(Rgb);
bool cyan(Rgb c) {
    return c.g > 150 && c.b > 150 && c.g - c.r > 50 && c.b - c.r > 50;
}
bool magenta(Rgb c) {
    return c.r > 170 && c.b > 100 && c.r - c.g > 60 && c.b - c.g > 20;
}
bool green(Rgb c) {
    return c.g > 150 && c.g - c.r > 60 && c.g - c.b > 30;
}
bool red(Rgb c) {
    return c.r > 170 && c.r - c.g > 80 && c.r - c.b > 60;
}
bool yellow(Rgb c) {
    return c.r > 150 && c.g > 120 && c.r - c.b > 70 && c.g - c.b > 50;
}
bool white(Rgb c) {
    return c.r > 235 && c.g > 235 && c.b > 235;
}
bool lit(Rgb c) {
    return std::max({c.r, c.g, c.b}) > 60;
}

// The frame read back, with field points mapped to its pixels.
struct Frame {
    engine::Image image;
    float unit;  // pixels per field unit

    Rgb at(int x, int y) const {
        const uint8_t* p = &image.pixels[(size_t(y) * image.width + x) * 4];
        return {p[0], p[1], p[2]};
    }
    // The pixel of a field point.
    std::pair<int, int> pixelOf(const DCvec& field) const {
        return {int((field.x - (160 - gScrW_2)) * unit), int((field.y - (240 - gScrH_2)) * unit)};
    }
    bool onScreen(const DCvec& field, float margin) const {
        const auto [x, y] = pixelOf(field);
        const int m = int(margin * unit);
        return x >= m && y >= m && x < image.width - m && y < image.height - m;
    }
    // Pixels passing the test within a box of radius r field units around a field point.
    int count(const DCvec& field, float r, ColourTest test) const {
        const auto [cx, cy] = pixelOf(field);
        const int d = int(r * unit);
        int n = 0;
        for (int y = std::max(0, cy - d); y <= std::min(image.height - 1, cy + d); ++y)
            for (int x = std::max(0, cx - d); x <= std::min(image.width - 1, cx + d); ++x)
                n += test(at(x, y));
        return n;
    }
    // White pixels of a flick's arrow in a slab across its direction, from f0 to f1 arrow sizes
    // (20 units) along it. Slabs at equal distances before and behind the centre hold about as
    // much white across the arrow, 1.5 times as much towards its head as towards its tail.
    int arrowSlab(const DCvec& centre, float dx, float dy, float f0, float f1) const {
        const auto [cx, cy] = pixelOf(centre);
        const int d = int(14 * unit);
        int n = 0;
        for (int y = cy - d; y <= cy + d; ++y)
            for (int x = cx - d; x <= cx + d; ++x) {
                if (x < 0 || y < 0 || x >= image.width || y >= image.height) continue;
                const float ox = float(x - cx) / unit / 20, oy = float(y - cy) / unit / 20;
                const float f = ox * dx + oy * dy, side = -ox * dy + oy * dx;
                if (f >= f0 && f < f1 && std::fabs(side) < 0.6f) n += white(at(x, y));
            }
        return n;
    }
};

// The picture colour of each note kind.
struct Kind {
    const char* name;
    ColourTest colour;
};
Kind kindOf(BMNoteBase* note) {
    if (dynamic_cast<BMNoteTrace*>(note)) return {"trace", yellow};
    if (dynamic_cast<BMNoteFlick*>(note)) return {"flick", magenta};
    if (dynamic_cast<BMNoteTapSpeed*>(note)) return {"speed", red};
    if (dynamic_cast<BMNoteTapFreeze*>(note)) return {"freeze", green};
    if (dynamic_cast<BMNoteTapSpawn*>(note)) return {"spawn", green};
    if (dynamic_cast<BMNoteTapRadiate*>(note)) return {"radiate", cyan};
    if (dynamic_cast<BMNoteTapSharp*>(note)) return {"sharp", cyan};
    if (dynamic_cast<BMNoteCurve*>(note)) return {"curve", cyan};
    return {"tap", cyan};
}

class PlayPicture : public ::testing::TestWithParam<std::pair<int, int>> {
  protected:
    void SetUp() override {
        // The cache outlives the context, which empties it when it goes.
        engine::TextureCache::getInstance();
        const auto [w, h] = GetParam();
        mGL = engine::headless::HeadlessGL::create(w, h);
        ASSERT_TRUE(mGL);
        mGL->makeCurrent();
        BMPlayHarness::Options o;
        o.draw = true;
        o.screenWidth = w;
        o.screenHeight = h;
        mPlay = std::make_unique<BMPlayHarness>(chartText(showcase()), o);
        mPlay->setAutoplay(true);
    }
    void TearDown() override { mPlay.reset(); }

    // The frame after play time t, also written to screenshots/<name>_<w>x<h>.png.
    Frame frameAt(float t, const std::string& name) {
        mPlay->stepUntil(t);
        Frame frame{mGL->readPixels(), float(mGL->width()) / gScrW};
        // The screen shows colour only: what blending left in the alpha channel is not seen.
        for (size_t i = 3; i < frame.image.pixels.size(); i += 4) frame.image.pixels[i] = 255;
        engine::FileUtils::getInstance().createDirectory("screenshots");
        frame.image.savePNG("screenshots/" + name + "_" + std::to_string(mGL->width()) + "x" +
                            std::to_string(mGL->height()) + ".png");
        return frame;
    }

    // Checks every live note standing clear of the others, below the header's band and fully shown:
    // its kind's colour appears where it is; flick arrows point their way. Returns the kinds seen.
    std::set<std::string> checkNotes(const Frame& frame) {
        std::set<std::string> seen;
        const std::vector<BMNoteBase*> notes = mPlay->liveNotes();
        for (BMNoteBase* note : notes) {
            if (!note->mDraw || note->mScored || note->mDraw->mColor.a() < 250) continue;
            const DCvec at = note->mField;
            const DCvec drawn = note->mDraw->mPos;
            if (std::fabs(drawn.x - at.x) + std::fabs(drawn.y - at.y) > 1) continue;  // not placed yet
            if (!frame.onScreen(at, 30) || at.y < gScrTopY + 130) continue;
            bool clear = true;
            for (BMNoteBase* other : notes)
                if (other != note && std::hypot(other->mField.x - at.x, other->mField.y - at.y) < 48)
                    clear = false;
            if (!clear) continue;
            const Kind kind = kindOf(note);
            EXPECT_GT(frame.count(at, 10, kind.colour), 0)
                << kind.name << " note of row " << note->mIndex << " at " << at.x << "," << at.y;
            seen.insert(kind.name);
            if (BMNoteFlick* flick = dynamic_cast<BMNoteFlick*>(note)) {
                static const float kWay[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
                const float dx = kWay[flick->mDirection][0], dy = kWay[flick->mDirection][1];
                const int head = frame.arrowSlab(at, dx, dy, 0.05f, 0.35f);
                const int tail = frame.arrowSlab(at, dx, dy, -0.35f, -0.05f);
                EXPECT_GT(head, tail * 5 / 4) << "flick of direction " << flick->mDirection << " (head "
                                              << head << ", tail " << tail << ")";
            }
        }
        return seen;
    }

    engine::LogCapture mLog;
    std::unique_ptr<engine::headless::HeadlessGL> mGL;
    std::unique_ptr<BMPlayHarness> mPlay;
};

TEST_P(PlayPicture, NotesOfEveryKindAtTheirPlaces) {
    std::set<std::string> seen = checkNotes(frameAt(2.0f, "play"));
    for (const std::string& kind : checkNotes(frameAt(3.45f, "play_late"))) seen.insert(kind);
    for (const char* kind : {"tap", "flick", "speed", "freeze", "radiate", "sharp", "spawn"})
        EXPECT_TRUE(seen.count(kind)) << kind << " not checked";
}

TEST_P(PlayPicture, HeldTraceHeaderComboAndHitEffects) {
    const Frame frame = frameAt(2.0f, "play");
    // The trace held since 1.7 s: its head at the finger, the ribbon on to its next point.
    BMNoteTrace* trace = nullptr;
    for (BMNoteBase* note : mPlay->liveNotes())
        if (auto* t = dynamic_cast<BMNoteTrace*>(note)) trace = t;
    ASSERT_TRUE(trace);
    ASSERT_EQ(trace->mSegment, 0);
    EXPECT_GT(frame.count(trace->mField, 8, yellow), 0);
    const float speed = mPlay->game()->mSpeed, t = mPlay->playTime();
    const DCvec next = trace->mPoints[1];
    const DCvec nextField =
        BMNoteBase::ntToField(DCvec(next.x, (next.y - speed * t) * trace->mYScale, next.z));
    EXPECT_GT(frame.count(nextField, 6, yellow), 0) << "ribbon at " << nextField.x << "," << nextField.y;

    // The header: the bar, the gauge's fill from its left end and the points printed in white.
    const float top = gScrTopY;
    EXPECT_GT(frame.count(DCvec(100, top + 8, 0), 4, [](Rgb c) { return c.b > c.r && c.b > 25; }), 0);
    EXPECT_GT(frame.count(DCvec(100, top + 37, 0), 2, [](Rgb c) { return c.r > 150 && c.g < 150; }), 0);
    EXPECT_GT(frame.count(DCvec(160, top + 10, 0), 6, white), 0);
    // The combo count under the judgement.
    EXPECT_GT(mPlay->score()->mCombo, 3);
    EXPECT_GT(frame.count(DCvec(160, 150, 0), 10, cyan), 0);

    // The tap due at 2.1 s on the right: six frames after its hit, the burst lights its place.
    const DCvec hit = BMPlayHarness::lineField(kRight);
    ASSERT_NE(BMNoteBase::ntFind(9), nullptr);
    const Frame after = frameAt(2.2f, "play_hit");
    EXPECT_EQ(BMNoteBase::ntFind(9), nullptr);
    EXPECT_GT(after.count(hit, 30, lit), int(0.1f * 60 * 60 * after.unit * after.unit));
}

INSTANTIATE_TEST_SUITE_P(Screens, PlayPicture,
                         ::testing::Values(std::make_pair(1080, 1920), std::make_pair(540, 960)),
                         [](const auto& info) {
                             return std::to_string(info.param.first) + "x" +
                                    std::to_string(info.param.second);
                         });

}  // namespace
