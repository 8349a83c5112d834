/*
 * Builds the list of the game's pictures: an entry pairs a folder, file name, size in units and
 * sheet layout with a function that paints it. gamePictures paints nothing itself; it stores the
 * functions, which run later when they are handed a Canvas. Helpers in the unnamed namespace give
 * the shared looks (notes, panels, buttons, words, digit sheets) and take their measures from the
 * canvas or from their arguments, so one helper serves several pictures. Layers go down back to
 * front, since a later fill covers an earlier one. Painters outlive the call that made them, so
 * they hold copies of the local tables they read.
 */
#include "Pictures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace artgen {

namespace {
constexpr float kPi = 3.14159265358979f;

// Painters read these by name rather than capturing them. The hex ones are set at program start,
// so running gamePictures or a painter from another source file's static initialiser could meet
// colours that are not set yet.
const RGBA kWhite(1, 1, 1, 1);
const RGBA kNavy = RGBA::hex(0x0B1830);
const RGBA kCyan = RGBA::hex(0x40FFFF);
const RGBA kBlue = RGBA::hex(0x1E6FD9);
const RGBA kRed = RGBA::hex(0xFF3B4E);
const RGBA kGreen = RGBA::hex(0x3BE37A);
const RGBA kYellow = RGBA::hex(0xFFC83D);
const RGBA kMagenta = RGBA::hex(0xFF5AC8);
const RGBA kViolet = RGBA::hex(0xA070FF);
const RGBA kGold = RGBA::hex(0xFFD34A);
const RGBA kOrange = RGBA::hex(0xFF8A2A);

// A round note: glow, a gradient body, a white rim and a gloss highlight.
void noteBody(Canvas& c, float cx, float cy, float r, RGBA color) {
    // Measures are fractions of r, so the same note works at radius 17 on a picture and 7 to 13 on
    // an editor button. The glow goes first because the body must cover its inner part.
    c.glow(circle(cx, cy, r), color.withAlpha(0.55f), r * 0.18f);
    // The gradient's centre sits up and to the left of the note's, which puts the bright side
    // there and the navy side at the lower right.
    c.fill(circle(cx, cy, r), radial(cx - r * 0.3f, cy - r * 0.3f, r * 1.6f, mix(color, kWhite, 0.55f),
                                     mix(color, kNavy, 0.35f)));
    // The band runs from 0.86 r to 1.02 r: for r = 17 that is 14.62 to 17.34, so the rim just
    // covers the body's edge.
    c.fill(outline(circle(cx, cy, r - r * 0.06f), r * 0.08f), kWhite);
    c.fill(circle(cx - r * 0.32f, cy - r * 0.38f, r * 0.28f), RGBA(1, 1, 1, 0.35f), r * 0.25f);
}

// An arrow pointing in direction (dx, dy) drawn centred on (cx, cy).
Shape arrow(float cx, float cy, float size, float dx, float dy) {
    // The direction must have length 1, since both axes are scaled by size alone. y grows
    // downwards, so up is (0, -1), and its perpendicular (1, 0) points right.
    const float px = -dy, py = dx;  // perpendicular
    // Appends one corner: f runs along the direction and s sideways, both as fractions of size.
    auto at = [&](float f, float s, std::vector<float>& v) {
        v.push_back(cx + dx * f * size + px * s * size);
        v.push_back(cy + dy * f * size + py * s * size);
    };
    std::vector<float> v;
    // Seven corners in order round the outline: tip, barb, shaft, tail, then back up the other
    // side. For size 20 pointing up at (22, 22) the tip is at y 11, the barbs at x 32 and 12 on y
    // 23, and the tail at y 32. Changing the order would make the outline cross itself.
    at(0.55f, 0, v);
    at(-0.05f, 0.5f, v);
    at(-0.05f, 0.2f, v);
    at(-0.5f, 0.2f, v);
    at(-0.5f, -0.2f, v);
    at(-0.05f, -0.2f, v);
    at(-0.05f, -0.5f, v);
    return polygon(v);
}

Shape chevron(float cx, float cy, float size, float halfWidth) {
    // The arms meet below their outer ends, so the mark points down. Size 7 at (22, 18) runs from
    // (15, 13.8) to (22, 19.4) and up to (29, 13.8).
    return unite(segment(cx - size, cy - size * 0.6f, cx, cy + size * 0.2f, halfWidth),
                 segment(cx, cy + size * 0.2f, cx + size, cy - size * 0.6f, halfWidth));
}

// A dark translucent panel with a light edge and a soft outer glow.
void panel(Canvas& c, float inset, float radius, RGBA edge) {
    // The panel fills whatever canvas it gets, less the inset. That margin is also the room its
    // glow has to fade in, which is why the glow radius is taken from the inset.
    const float w = c.width(), h = c.height();
    const Shape s = roundRect(inset, inset, w - 2 * inset, h - 2 * inset, radius);
    c.glow(s, edge.withAlpha(0.45f), inset * 0.35f);
    c.fill(s, linearY(inset, RGBA::hex(0x1A2C52, 0.94f), h - inset, RGBA::hex(0x070E1E, 0.94f)));
    c.fill(outline(s, 1.0f), edge.withAlpha(0.9f));
    // A gloss over the upper 35 percent. On the 260 x 248 pause panel the body is 232 high, so the
    // white fades out at 8 + 81.2 = 89.2 while the shape, set 3 lower, ends at 92.2. The fade ends
    // first, so the gloss shows no hard lower edge.
    c.fill(roundRect(inset + 3, inset + 3, w - 2 * inset - 6, (h - 2 * inset) * 0.35f, radius - 2),
           linearY(inset, RGBA(1, 1, 1, 0.12f), inset + (h - 2 * inset) * 0.35f, RGBA(1, 1, 1, 0)));
}

// A pill button with a gradient face and a label.
void button(Canvas& c, RGBA color, const std::string& label) {
    const float w = c.width(), h = c.height(), inset = 4;
    // A corner radius of half the body's height makes the ends half circles: a 200 x 48 button has
    // a 192 x 40 body with radius 20.
    const Shape s = roundRect(inset, inset, w - 2 * inset, h - 2 * inset, (h - 2 * inset) / 2);
    c.glow(s, color.withAlpha(0.5f), 2.0f);
    c.fill(s, linearY(inset, mix(color, kWhite, 0.45f), h - inset, mix(color, kNavy, 0.3f)));
    c.fill(outline(s, 0.8f), RGBA(1, 1, 1, 0.85f));
    // The em follows the height alone (48 gives 20.16, 40 gives 16.8). Nothing here measures the
    // label, so a longer text needs a wider picture.
    c.text(label, w / 2, h / 2, h * 0.42f, solid(kWhite), mix(color, kNavy, 0.6f).withAlpha(0.9f), 1.2f);
}

// A word in the game's font with a vertical gradient, a dark outline and a glow.
void word(Canvas& c, const std::string& text, float size, RGBA top, RGBA bottom, RGBA edge, RGBA glowColor) {
    // Gradient, outline and glow all scale with size. At size 30 on a 40 high picture the gradient
    // runs from y 8 to 32, the outline is 2.7 wide and the glow radius is 7.5.
    const float cy = c.height() / 2;
    c.text(text, c.width() / 2, cy, size, linearY(cy - size * 0.4f, top, cy + size * 0.4f, bottom), edge,
           size * 0.09f, glowColor, size * 0.25f);
}

// A sheet of characters laid out in cells, columns per row, each centred in its cell.
void digitSheet(Canvas& c, const std::string& chars, int columns, float cellW, float cellH, float em,
                RGBA top, RGBA bottom, RGBA edge, float edgeWidth, RGBA glowColor = RGBA()) {
    // Goes through the string byte by byte, so it takes single-byte characters only; a multi-byte
    // one would be split over several cells.
    for (size_t i = 0; i < chars.size(); ++i) {
        // Cells fill row by row. With 5 columns of 24 x 28, index 7 is column 2, row 1, centred on
        // (60, 42). Columns must be above zero.
        const float cx = (i % columns + 0.5f) * cellW, cy = (i / columns + 0.5f) * cellH;
        // Glow and outline have to end inside the cell, or a digit cut from the sheet would show
        // its neighbour's light.
        c.setFrame(cx - cellW / 2, cy - cellH / 2, cellW, cellH);
        const std::string ch(1, chars[i]);
        if (ch == ";") {
            // The timer's leading mark: a small stopwatch, its rim inside the cell.
            const float r = std::min(cellW * 0.34f, cellH * 0.3f);
            // The dial sits 0.15 r below the cell's centre to leave room for the button on top. In
            // a 12 x 18 cell r is min(4.08, 5.4) = 4.08, and the rim reaches 1.14 r = 4.65
            // sideways, inside the half width of 6.
            c.fill(outline(circle(cx, cy + r * 0.15f, r), r * 0.14f), top);
            // Two hands from the dial's own centre: a longer one straight up (0.6 r) and a shorter
            // one to the right (0.45 r).
            c.fill(segment(cx, cy + r * 0.15f, cx, cy - r * 0.45f, r * 0.1f), top);
            c.fill(segment(cx, cy + r * 0.15f, cx + r * 0.45f, cy + r * 0.15f, r * 0.1f), top);
            c.fill(roundRect(cx - r * 0.3f, cy - r * 1.35f, r * 0.6f, r * 0.3f, r * 0.1f), top);
            continue;
        }
        // The glow colour defaults to fully clear, and then the radius is passed as 0 as well, so
        // sheets without a glow ask for none.
        c.text(ch, cx, cy, em, linearY(cy - em * 0.35f, top, cy + em * 0.35f, bottom), edge, edgeWidth,
               glowColor, glowColor.a > 0 ? em * 0.1f : 0);
    }
    // The frame belongs to the canvas and outlasts this call. Left on the last cell, it would clip
    // the light of whatever is drawn next.
    c.resetFrame();
}

// A phone-shaped frame with the base line drawn at a place (x, y up from the field centre, angle).
void linePositionIcon(Canvas& c, float x, float y, float angle) {
    const float w = c.width(), h = c.height();
    const Shape frame = roundRect(3, 2, w - 6, h - 4, 5);
    c.fill(frame, linearY(2, RGBA::hex(0x203A66, 0.95f), h - 2, RGBA::hex(0x0B1830, 0.95f)));
    c.fill(outline(frame, 0.8f), RGBA(1, 1, 1, 0.8f));
    // Scales a field 320 units wide into the icon less 5 units on either side. A 40 wide icon
    // gives k = 30 / 320 = 0.09375.
    const float k = (w - 10) / 320.0f;
    // y is measured upwards from the field's centre but canvas y grows downwards, hence the minus:
    // y = -144 lands 13.5 units below the middle of a 60 high icon, at 43.5.
    const float cx = w / 2 - x * k, cy = h / 2 - y * k;
    // Half the line's length is 126 field units, about 11.8 in a 40 wide icon. The angle is in
    // radians, and a positive one lowers the right end.
    const float dx = std::cos(angle) * 126 * k, dy = std::sin(angle) * 126 * k;
    c.glow(segment(cx - dx, cy - dy, cx + dx, cy + dy, 0.8f), kCyan.withAlpha(0.7f), 1.2f);
    c.fill(segment(cx - dx, cy - dy, cx + dx, cy + dy, 1.1f), kWhite);
}

// A rounded square editor button holding an icon.
void editButton(Canvas& c, RGBA color, const std::function<void(Canvas&, float, float)>& icon) {
    const float w = c.width(), h = c.height();
    const Shape s = roundRect(3, 3, w - 6, h - 6, 8);
    c.fill(s, linearY(3, RGBA::hex(0x2A4470, 0.95f), h - 3, RGBA::hex(0x101C36, 0.95f)));
    c.fill(outline(s, 0.9f), color.withAlpha(0.9f));
    // The icon comes last so that it lies on the face, and it gets the centre rather than a
    // rectangle: keeping within the button is up to the icon.
    icon(c, w / 2, h / 2);
}

// A speech bubble with a tail under its middle.
void bubble(Canvas& c) {
    const float w = c.width(), h = c.height(), tail = 8;
    // The body stops short of the bottom to leave room for the tail. The cap on the radius is
    // exactly half the body's height: at h = 48 the body is 34 high, so the cap is 17 and 14 is
    // used.
    const Shape body = roundRect(3, 3, w - 6, h - 6 - tail, std::min(14.0f, (h - tail) / 2 - 3));
    // The tail's top edge lies 1 unit inside the body (at h = 48, y 36 against the body's end at
    // 37), so the union is one connected shape and not two with a gap.
    const Shape point = polygon({w / 2 - 8, h - tail - 4, w / 2 + 8, h - tail - 4, w / 2, h - 2});
    const Shape s = unite(body, point);
    c.glow(s, kCyan.withAlpha(0.35f), 2.0f);
    c.fill(s, linearY(3, RGBA::hex(0x22406E, 0.9f), h, RGBA::hex(0x0A1630, 0.9f)));
    c.fill(outline(s, 0.9f), RGBA::hex(0xBFF8FF, 0.95f));
}

std::string multiplierText(int tenths) {
    // Takes the factor in tenths to stay with whole numbers: 12 gives 1.2 and 20 gives 2.0 after
    // the sign. The two escaped bytes are the multiplication sign in UTF-8, which Canvas::text
    // expects.
    char buf[16];
    std::snprintf(buf, sizeof buf, "\xC3\x97%d.%d", tenths / 10, tenths % 10);
    return buf;
}
}  // namespace

std::vector<Picture> gamePictures() {
    std::vector<Picture> p;
    // Takes folder and name as strings, so a caller's char buffer may be reused or go out of scope
    // straight after. Columns and rows only describe the sheet; the painter must lay out its cells
    // to match them.
    auto add = [&](const std::string& folder, const std::string& name, float w, float h,
                   std::function<void(Canvas&)> draw, int columns = 1, int rows = 1) {
        p.push_back({folder, name, w, h, std::move(draw), columns, rows});
    };
    // Marks the picture just added as drawn up to its border on purpose.
    auto reachesBorder = [&] { p.back().reachesBorder = true; };

    // ---- notes and the base line
    add("game/object", "tap.png", 44, 44, [](Canvas& c) {
        noteBody(c, 22, 22, 17, kCyan);
        c.fill(circle(22, 22, 5), kWhite);
    });
    add("game/object", "fast.png", 44, 44, [](Canvas& c) {
        noteBody(c, 22, 22, 17, kRed);
        // Both chevrons point down and stand 9 apart, spanning y 13.8 to 19.4 and 22.8 to 28.4
        // before their stroke width, so a gap stays between them.
        c.fill(chevron(22, 18, 7, 1.8f), kWhite);
        c.fill(chevron(22, 27, 7, 1.8f), kWhite);
    });
    add("game/object", "freeze.png", 44, 44, [](Canvas& c) {
        noteBody(c, 22, 22, 17, kGreen);
        for (int k = 0; k < 3; ++k) {
            // Strokes run through the centre to both sides, so three of them at 0, 60 and 120
            // degrees make six arms; half a turn is enough.
            const float a = kPi * k / 3;
            c.fill(segment(22 - 9 * std::cos(a), 22 - 9 * std::sin(a), 22 + 9 * std::cos(a),
                           22 + 9 * std::sin(a), 1.5f),
                   kWhite);
        }
        c.fill(circle(22, 22, 3), kWhite);
    });
    add("calibration/img", "calibration_note.png", 44, 44, [](Canvas& c) {
        noteBody(c, 22, 22, 17, RGBA::hex(0xD8DEE8));
        c.fill(segment(22, 10, 22, 34, 1.2f), RGBA::hex(0x203050));
        c.fill(segment(10, 22, 34, 22, 1.2f), RGBA::hex(0x203050));
        c.fill(outline(circle(22, 22, 7), 1.1f), RGBA::hex(0x203050));
    });
    add(
        "game/object", "flick.png", 88, 88,
        [](Canvas& c) {
            // Four arrows in a 2 x 2 sheet: up, right / down, left.
            const float dirs[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
            // The order of dirs fixes the cell: i = 2, down, goes to column 0, row 1, centred on
            // (22, 66). Reordering the table changes which arrow is found in which cell.
            for (int i = 0; i < 4; ++i) {
                const float cx = 22 + 44 * (i % 2), cy = 22 + 44 * (i / 2);
                // Keeps a note's glow in its own 44 x 44 cell; the body's edge is only 5 units
                // from the neighbouring cell.
                c.setFrame(cx - 22, cy - 22, 44, 44);
                noteBody(c, cx, cy, 17, kMagenta);
                c.fill(arrow(cx, cy, 20, dirs[i][0], dirs[i][1]), kWhite);
            }
            c.resetFrame();
        },
        2, 2);
    add("game/object", "trace.png", 40, 40, [](Canvas& c) {
        // The ribbon's cross-section runs down the picture; its left and right halves are the caps.
        c.glow(circle(20, 20, 14), kYellow.withAlpha(0.6f), 3);
        c.fill(circle(20, 20, 14), linearY(6, mix(kYellow, kNavy, 0.2f), 34, mix(kYellow, kNavy, 0.2f)));
        // The band spans the full width from x 0 to 40, over the disc and past it, so it touches
        // both side borders.
        c.fill(roundRect(0, 15, 40, 10, 5), RGBA(1, 1, 0.85f, 0.55f), 3);
        c.fill(outline(circle(20, 20, 13.4f), 0.9f), RGBA(1, 1, 1, 0.9f));
    });
    // The mark goes to the last entry of the list, so this call must stay directly after its add.
    // A picture inserted between the two would take the mark instead.
    reachesBorder();  // the ribbon band runs on into the next piece
    add("game/object", "trace_h.png", 44, 44, [](Canvas& c) {
        noteBody(c, 22, 22, 17, kYellow);
        c.fill(outline(circle(22, 22, 8), 2), kWhite);
    });
    add("Tex", "curve.png", 44, 44, [](Canvas& c) {
        noteBody(c, 22, 22, 17, kViolet);
        // Cuts the lower right quarter out of a ring round (26, 26), leaving three quarters of a
        // circle. The square reaches to 44, well past the ring's outer edge at 37.8.
        c.fill(subtract(outline(circle(26, 26, 10), 1.8f), polygon({26, 26, 44, 26, 44, 44, 26, 44})),
               kWhite);
        c.fill(polygon({11, 24, 20, 24, 15.5f, 30}), kWhite);
    });
    add("game/object", "new_bar_img1010.png", 300, 20, [](Canvas& c) {
        c.glow(segment(8, 10, 292, 10, 2), kCyan.withAlpha(0.7f), 3);
        c.fill(segment(8, 10, 292, 10, 2.6f), linearX(8, kCyan, 292, kCyan));
        c.fill(segment(14, 10, 286, 10, 1.1f), kWhite);
        for (int lane = 0; lane < 5; ++lane) {
            // Diamonds stand 50.4 apart around the middle of the bar: x = 49.2, 99.6, 150, 200.4
            // and 250.8.
            const float x = 150 + (lane - 2) * 50.4f;
            c.fill(polygon({x, 4, x + 5, 10, x, 16, x - 5, 10}), kWhite);
            c.light(circle(x, 10, 2), kCyan.withAlpha(0.6f), 3);
        }
    });

    // ---- effect textures
    add("game/effect", "diffuse.png", 32, 32, [](Canvas& c) {
        c.glow(circle(16, 16, 3), kWhite, 4.5f);
        c.fill(circle(16, 16, 6), RGBA(1, 1, 1, 0.6f), 6);
    });
    add("game/effect", "particle.png", 16, 16, [](Canvas& c) {
        c.glow(circle(8, 8, 1), RGBA(1, 1, 1, 0.8f), 1.5f);
        c.fill(star(8, 8, 6.6f, 1.3f, 4), kWhite, 0.8f);
    });
    add("game/effect", "scale.png", 64, 64, [](Canvas& c) {
        c.glow(outline(circle(32, 32, 26), 1.5f), RGBA(1, 1, 1, 0.7f), 2.5f);
        c.fill(outline(circle(32, 32, 26), 2), kWhite);
    });
    add("game/effect", "random.png", 32, 32, [](Canvas& c) {
        c.text("\xE2\x99\xAA", 16, 16, 26, solid(kWhite), RGBA(), 0, RGBA(1, 1, 1, 0.6f), 4);
    });
    add("game/effect", "simple.png", 32, 128, [](Canvas& c) {
        // The feathered beam ends 3 units outside its shape, still inside the picture.
        c.fill(roundRect(6, 4, 20, 120, 10), linearY(4, RGBA(1, 1, 1, 0), 124, RGBA(1, 1, 1, 0.9f)), 6);
        c.fill(roundRect(13, 10, 6, 114, 3), linearY(10, RGBA(1, 1, 1, 0.1f), 124, kWhite), 2);
    });
    add("game/effect", "burst.png", 64, 64, [](Canvas& c) {
        for (int k = 0; k < 12; ++k) {
            // Rays 30 degrees apart alternate: even ones run from radius 6 to 28, odd ones from 10
            // to 24. With the 1.4 half width the long ones reach 29.4, inside the picture's 32.
            const float a = 2 * kPi * k / 12, r0 = (k % 2) ? 10 : 6, r1 = (k % 2) ? 24 : 28;
            c.fill(segment(32 + r0 * std::cos(a), 32 + r0 * std::sin(a), 32 + r1 * std::cos(a),
                           32 + r1 * std::sin(a), 1.4f),
                   RGBA(1, 1, 1, 0.9f), 1.2f);
        }
        c.glow(circle(32, 32, 4), kWhite, 5);
    });
    add("game/effect", "reflect.png", 64, 64, [](Canvas& c) {
        // Both streaks lean by the same 4 units over the full height, so they stay parallel.
        c.fill(polygon({20, 0, 40, 0, 44, 64, 24, 64}), RGBA(1, 1, 1, 0.35f), 8);
        c.fill(polygon({46, 0, 52, 0, 56, 64, 50, 64}), RGBA(1, 1, 1, 0.25f), 3);
    });
    reachesBorder();  // a sheen swept across from edge to edge
    add("game/effect", "fadein.png", 32, 64,
        [](Canvas& c) { c.fill(roundRect(0, 0, 32, 64, 0), linearY(0, RGBA(1, 1, 1, 0), 64, kWhite)); });
    reachesBorder();  // stretched over the whole screen
    add("Tex", "box.png", 32, 32, [](Canvas& c) {
        c.fill(outline(roundRect(3, 3, 26, 26, 5), 1.2f), kWhite);
        c.fill(roundRect(5, 5, 22, 22, 4), RGBA(1, 1, 1, 0.18f));
    });

    // ---- header, gauge and timer
    add("game/score", "game_header_bar.png", 320, 62, [](Canvas& c) {
        // The rectangle starts 10 units outside the left, top and right borders, so its rounded
        // corners fall off the picture and the band looks straight. Its lower edge is at y 58,
        // which leaves 4 units for the glow of the line there.
        c.fill(roundRect(-10, -10, 340, 68, 10),
               linearY(0, RGBA::hex(0x0E2244, 0.92f), 58, RGBA::hex(0x06101F, 0.85f)));
        c.glow(segment(0, 58, 320, 58, 0.5f), kCyan.withAlpha(0.6f), 1.5f);
        c.fill(segment(0, 58, 320, 58, 0.6f), kCyan);
        c.fill(outline(circle(23, 23, 17), 1.0f), RGBA(1, 1, 1, 0.6f));
        c.fill(outline(circle(289, 31, 20), 1.0f), RGBA(1, 1, 1, 0.45f));
        c.fill(outline(roundRect(50, 3, 200, 28, 6), 0.6f), RGBA::hex(0x7FEFFF, 0.55f));
        c.text("SCORE", 70, 9, 7, solid(RGBA::hex(0x9FF6FF)));
    });
    reachesBorder();  // the band is as wide as the screen and starts at its top
    add("game/score", "gauge_base_bg.png", 180, 10, [](Canvas& c) {
        const Shape s = roundRect(1.5f, 1.5f, 177, 7, 3.5f);
        c.fill(s, RGBA::hex(0x050A18, 0.85f));
        c.fill(outline(s, 0.6f), RGBA(1, 1, 1, 0.75f));
    });
    add("game/score", "gauge_color.png", 180, 10, [](Canvas& c) {
        // Half a unit smaller on every side than the body of gauge_base_bg.png, which runs from
        // 1.5 to 178.5 in a picture of the same size. Laid over it, the colour stays within the
        // outline.
        c.fill(roundRect(2, 2, 176, 6, 3), linearX(2, kMagenta, 178, kCyan));
        c.fill(roundRect(4, 2.6f, 172, 2, 1), RGBA(1, 1, 1, 0.45f));
    });
    add("game/score", "gage_light.png", 14, 14, [](Canvas& c) {
        c.glow(circle(7, 7, 2), RGBA::hex(0xBFFFFF), 2);
        c.fill(circle(7, 7, 2.2f), kWhite);
    });
    add("game/score", "time_gauge_off.png", 36, 36, [](Canvas& c) {
        c.fill(circle(18, 18, 16), RGBA::hex(0x0A1428, 0.9f));
        c.fill(outline(circle(18, 18, 16), 1.0f), RGBA(1, 1, 1, 0.85f));
        for (int k = 0; k < 12; ++k) {
            // Every third tick starts further in (10.5 instead of 12.5), which marks the quarters
            // of the dial; k = 0 is at the right, not the top.
            const float a = 2 * kPi * k / 12, r0 = (k % 3 == 0) ? 10.5f : 12.5f;
            c.fill(segment(18 + r0 * std::cos(a), 18 + r0 * std::sin(a), 18 + 14 * std::cos(a),
                           18 + 14 * std::sin(a), 0.6f),
                   RGBA(1, 1, 1, 0.8f));
        }
    });
    add("game/score", "time_gauge_on.png", 36, 36, [](Canvas& c) {
        // Radius 15 is where the rim of time_gauge_off.png begins (16 less its half width of 1),
        // so the lit disc fills the dial without covering the rim.
        c.fill(circle(18, 18, 15), radial(18, 18, 15, RGBA::hex(0xBFFFFF, 0.75f), kCyan.withAlpha(0.55f)));
    });

    // ---- judgements, combo labels and digits
    add("game/score", "play_perfect.png", 140, 40, [](Canvas& c) {
        word(c, "PERFECT", 30, RGBA::hex(0xFFFBE0), kGold, RGBA::hex(0x7A3A00, 0.9f),
             kOrange.withAlpha(0.8f));
    });
    add("game/score", "play_great.png", 140, 40, [](Canvas& c) {
        word(c, "GREAT", 30, RGBA::hex(0xFFE6F6), kMagenta, RGBA::hex(0x5A0A3A, 0.9f),
             kMagenta.withAlpha(0.7f));
    });
    add("game/score", "play_good.png", 140, 40, [](Canvas& c) {
        word(c, "GOOD", 30, RGBA::hex(0xE8FFEF), kGreen, RGBA::hex(0x0A4020, 0.9f), kGreen.withAlpha(0.6f));
    });
    add("game/score", "play_miss.png", 140, 40, [](Canvas& c) {
        // The clear glow colour leaves this word without light, unlike the other judgements.
        word(c, "MISS", 30, RGBA::hex(0xD0D6E0), RGBA::hex(0x7A8496), RGBA::hex(0x10141C, 0.9f), RGBA());
    });
    add("game/score", "combo.png", 100, 28, [](Canvas& c) {
        word(c, "COMBO", 20, kWhite, kCyan, RGBA::hex(0x08305A, 0.9f), kCyan.withAlpha(0.5f));
    });
    // The three tables go together by index: entry i gives the top, bottom and edge colour of the
    // same picture. The painters capture copies of them, since the originals are gone once
    // gamePictures returns.
    const RGBA feverTop[3] = {RGBA::hex(0xFFF6C0), RGBA::hex(0xFFD9A0), RGBA::hex(0xFFD0F0)};
    const RGBA feverBottom[3] = {kYellow, kOrange, kMagenta};
    const RGBA feverEdge[3] = {RGBA::hex(0x6A4600, 0.9f), RGBA::hex(0x6A2000, 0.9f),
                               RGBA::hex(0x4A0050, 0.9f)};
    for (int i = 0; i < 3; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "combo_fever%02d.png", i + 1);
        add("game/score", name, 100, 28, [=](Canvas& c) {
            word(c, "COMBO", 20, feverTop[i], feverBottom[i], feverEdge[i], feverBottom[i].withAlpha(0.6f));
        });
    }
    add("game/score", "game_fever_01_effect.png", 120, 32, [](Canvas& c) {
        word(c, "FEVER", 24, RGBA::hex(0xFFF6C0), kGold, RGBA::hex(0x6A3000, 0.9f), kOrange.withAlpha(0.8f));
    });
    add("game/score", "game_fever_02_effect.png", 140, 32, [](Canvas& c) {
        word(c, "FEVER!!", 24, RGBA::hex(0xFFE0E8), kRed, RGBA::hex(0x500010, 0.9f),
             kMagenta.withAlpha(0.9f));
    });
    add("game/score", "game_fever_line_effect.png", 200, 36, [](Canvas& c) {
        c.glow(segment(10, 30, 190, 30, 0.8f), kMagenta.withAlpha(0.7f), 2.5f);
        c.fill(segment(10, 30, 190, 30, 1), linearX(10, kGold, 190, kMagenta));
        c.text("MAX FEVER", 100, 15, 22, linearX(40, kGold, 160, kMagenta), RGBA::hex(0x300020, 0.9f), 2,
               RGBA::hex(0xFF80E0, 0.8f), 6);
    });
    add(
        "game/score", "score_num.png", 120, 56,
        [](Canvas& c) {
            // The layout is stated three times and must agree: 5 columns of 24 make the width 120,
            // 2 rows of 28 the height 56, and 5, 2 is what the picture reports.
            digitSheet(c, "0123456789", 5, 24, 28, 30, kWhite, RGBA::hex(0xDDEEFF),
                       RGBA::hex(0x000814, 0.75f), 2.2f);
        },
        5, 2);
    const RGBA comboTop[4] = {kWhite, RGBA::hex(0xFFFBD8), RGBA::hex(0xFFF0C0), RGBA::hex(0xFFE0F6)};
    const RGBA comboBottom[4] = {kCyan, kYellow, kOrange, kMagenta};
    const RGBA comboEdge[4] = {RGBA::hex(0x062A5A, 0.95f), RGBA::hex(0x5A3A00, 0.95f),
                               RGBA::hex(0x601800, 0.95f), RGBA::hex(0x4A0050, 0.95f)};
    const char* comboNames[4] = {"combo_number.png", "combo_number_fever01.png", "combo_number_fever02.png",
                                 "combo_number_fever03.png"};
    for (int i = 0; i < 4; ++i) {
        add(
            "game/score", comboNames[i], 200, 100,
            [=](Canvas& c) {
                // Entry 0, the plain combo number, gets a fainter glow than the three fever ones.
                // The painter holds its own copies of i and the colour tables.
                digitSheet(c, "0123456789", 5, 40, 50, 54, comboTop[i], comboBottom[i], comboEdge[i], 4,
                           comboBottom[i].withAlpha(i == 0 ? 0.3f : 0.55f));
            },
            5, 2);
    }
    add(
        "game/score", "time_text.png", 60, 54,
        [](Canvas& c) {
            // Twelve characters in 5 columns need a third row: 0 to 4, 5 to 9, then the colon in
            // cell 10 and the stopwatch in cell 11. The last three cells stay empty.
            digitSheet(c, "0123456789:;", 5, 12, 18, 18, kWhite, RGBA::hex(0xCFF6FF),
                       RGBA::hex(0x000814, 0.7f), 1.3f);
        },
        5, 3);
    // In tenths, and used for both the file name and the label: 12 gives scoreX12.png with 1.2 on
    // it. The colours below follow the same order.
    const int multipliers[5] = {12, 14, 16, 18, 20};
    const RGBA multiplierColors[5] = {kYellow, kGold, kOrange, kRed, kMagenta};
    for (int i = 0; i < 5; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "scoreX%d.png", multipliers[i]);
        add("game/score", name, 72, 32, [=](Canvas& c) {
            const Shape s = roundRect(3, 3, 66, 26, 13);
            c.glow(s, multiplierColors[i].withAlpha(0.6f), 2.5f);
            c.fill(s, linearY(3, mix(multiplierColors[i], kWhite, 0.35f), 29,
                              mix(multiplierColors[i], kNavy, 0.35f)));
            c.fill(outline(s, 0.8f), kWhite);
            c.text(multiplierText(multipliers[i]), 36, 16, 20, solid(kWhite),
                   mix(multiplierColors[i], kNavy, 0.7f), 1.5f);
        });
    }

    // ---- pause, game over and tutorial bubbles
    // The pause menu is laid out round the field's centre (160, 240): the offset row at y 176
    // (36 high), continue at 236 and end at 300 (48 high). The panel reaches from 116 to 364, so
    // the title fits in the band above the offset row and a rule parts the row from the buttons.
    add("game/menu", "paused_pop_bg.png", 260, 248, [](Canvas& c) {
        panel(c, 8, 16, kCyan);
        c.text("PAUSE", 130, 26, 20, linearY(18, kWhite, 34, kCyan), RGBA::hex(0x062040, 0.9f), 1.6f,
               kCyan.withAlpha(0.5f), 5);
        // With the picture's top at 116 the rule lies at field y 203, midway between the offset
        // row's lower edge (176 + 18 = 194) and the continue button's upper edge (236 - 24 = 212).
        // Moving either row means moving this too.
        c.fill(segment(40, 87, 220, 87, 0.5f), kCyan.withAlpha(0.7f));
    });
    // The offset steps: a round button without a sign (the menu writes "-" and "+" over it) and drawn
    // at a quarter of its alpha, so the face is bright.
    for (const char* name : {"paused_pop_minus_btn.png", "paused_pop_plus_btn.png"}) {
        add("game/menu", name, 36, 36, [](Canvas& c) {
            const Shape s = circle(18, 18, 15);
            c.glow(s, kCyan.withAlpha(0.6f), 2.0f);
            c.fill(s, linearY(3, mix(kCyan, kWhite, 0.6f), 33, mix(kBlue, kNavy, 0.2f)));
            c.fill(outline(s, 0.9f), kWhite);
        });
    }
    // Labels are plain literals handed to a function that takes UTF-8, so this source must be
    // saved and compiled as UTF-8.
    add("game/menu", "paused_pop_continue_btn.png", 200, 48, [](Canvas& c) { button(c, kBlue, "つづける"); });
    add("game/menu", "paused_pop_end_btn.png", 200, 48, [](Canvas& c) { button(c, kRed, "おわる"); });
    add("game/menu", "game_over_pop_bg.png", 260, 220, [](Canvas& c) {
        panel(c, 8, 16, kRed);
        c.text("GAME OVER", 130, 70, 32, linearY(56, RGBA::hex(0xFFE0E0), 84, kRed),
               RGBA::hex(0x300008, 0.9f), 2.5f, kRed.withAlpha(0.8f), 8);
        c.text("ゲージがなくなりました", 130, 112, 13, solid(RGBA::hex(0xF0F0F8)));
    });
    // The calibration panel: it rises from the bottom of the screen (the offset row 136 above the
    // bottom, OK 40 above it) and reaches below the screen's edge.
    add("calibration/img", "calibration_bg.png", 300, 220, [](Canvas& c) {
        panel(c, 8, 16, kCyan);
        c.fill(segment(40, 60, 260, 60, 0.5f), kCyan.withAlpha(0.7f));
    });
    add("calibration/img", "calibration_ok_btn.png", 200, 48, [](Canvas& c) { button(c, kBlue, "OK"); });
    // ---- chart viewer
    // Behind the field without a video: a deep night gradient, faint lane guides and a glow where
    // the notes meet the line.
    add("preview/img", "preview_main_bg.png", 320, 480, [](Canvas& c) {
        c.fill(roundRect(0, 0, 320, 480, 0), linearY(0, RGBA::hex(0x101A3A), 480, RGBA::hex(0x05070F)));
        // A feather of 150 on a radius of 190 leaves no visible edge, only a broad brightening
        // round (160, 250).
        c.fill(circle(160, 250, 190), RGBA::hex(0x2A3E8C, 0.35f), 150);
        for (int lane = 0; lane < 5; ++lane) {
            // The centres of five lanes of 64 units: 32, 96, 160, 224 and 288.
            const float x = 32 + lane * 64;
            c.fill(segment(x, 0, x, 480, 0.5f), kCyan.withAlpha(0.08f));
        }
        // Starts at 1 and stops before 12, so the lines lie at y 40 to 440 and none falls on the
        // picture's border.
        for (int row = 1; row < 12; ++row) c.fill(segment(0, row * 40.0f, 320, row * 40.0f, 0.3f), kWhite.withAlpha(0.035f));
    });
    reachesBorder();  // stretched over the whole screen
    // Shown until the first touch: drag up and down to look through the chart.
    add("preview/img", "preview_howto_img.png", 250, 96, [](Canvas& c) {
        panel(c, 6, 14, kCyan);
        // The arrows stand tail to tail: the upper one ends at y 47 and the lower one starts at
        // 49. Uniting them gives one glow instead of two that add up in the gap.
        const Shape up = arrow(36, 34, 26, 0, -1), down = arrow(36, 62, 26, 0, 1);
        c.glow(unite(up, down), kCyan.withAlpha(0.6f), 3);
        c.fill(unite(up, down), kWhite);
        c.text("スクロールで", 148, 36, 19, solid(kWhite));
        c.text("譜面を確認できます", 148, 62, 17, solid(RGBA::hex(0xCFE9FF)));
    });
    const char* tutoNames[4] = {"tuto_s.png", "tuto_m.png", "tuto_l.png", "tuto_xl.png"};
    const float tutoSizes[4][2] = {{110, 48}, {170, 56}, {236, 64}, {296, 84}};
    // One painter serves the four sizes because bubble reads the canvas. A new size only needs an
    // entry in both tables and the loop's count.
    for (int i = 0; i < 4; ++i) add("game/menu", tutoNames[i], tutoSizes[i][0], tutoSizes[i][1], bubble);

    // ---- editor
    add("edit/img", "edit_stop_btn.png", 36, 36, [](Canvas& c) {
        c.fill(circle(18, 18, 15), linearY(3, RGBA::hex(0x2E4C80, 0.95f), 33, RGBA::hex(0x0C1A36, 0.95f)));
        c.fill(outline(circle(18, 18, 15), 0.9f), kWhite);
        c.fill(roundRect(12, 11, 4, 14, 1), kWhite);
        c.fill(roundRect(20, 11, 4, 14, 1), kWhite);
    });
    add("edit/img", "edit_start_btn.png", 36, 36, [](Canvas& c) {
        c.fill(circle(18, 18, 15), linearY(3, RGBA::hex(0x1E7A50, 0.95f), 33, RGBA::hex(0x0A2A1A, 0.95f)));
        c.fill(outline(circle(18, 18, 15), 0.9f), kWhite);
        // The triangle's corners average to (18, 18), the centre of the disc, so it looks centred
        // although it spans x 14 to 26.
        c.fill(polygon({14, 10.5f, 26, 18, 14, 25.5f}), kWhite);
    });
    add("edit/img", "edit_notes_set_bg.png", 300, 72, [](Canvas& c) { panel(c, 4, 10, kCyan); });
    add("edit/img", "edit_notes_set_arrow.png", 24, 16, [](Canvas& c) {
        c.glow(polygon({2, 2, 22, 2, 12, 14}), kCyan.withAlpha(0.5f), 1.5f);
        c.fill(polygon({2, 2, 22, 2, 12, 14}), kWhite);
    });
    // The note pad: one button per kind of note (tap, speed, freeze, curve, flicks up, right,
    // down and left, radiate, sharp, spawn) and delete, each off and lit.
    struct EditIcon {
        // The rim's colour on the button that is off, and the face and glow colour on the lit one.
        // The icon picks its own colours.
        RGBA color;
        // Draws the icon around the given centre; the same function serves both states of the
        // button.
        std::function<void(Canvas&, float, float)> icon;
    };
    auto flick = [](float dx, float dy) {
        // The direction is captured by value because the returned painter lives on after this
        // call's arguments are gone.
        return [dx, dy](Canvas& c, float x, float y) {
            noteBody(c, x, y, 13, kMagenta);
            c.fill(arrow(x, y, 15, dx, dy), kWhite);
        };
    };
    // The order is part of the file names: index i becomes number i + 1, so the upward flick at
    // index 4 is button 05. Inserting an entry renumbers those after it.
    const EditIcon icons[12] = {
        {kCyan, [](Canvas& c, float x, float y) { noteBody(c, x, y, 13, kCyan); }},
        {kRed,
         [](Canvas& c, float x, float y) {
             noteBody(c, x, y, 13, kRed);
             c.fill(chevron(x, y - 3, 5, 1.4f), kWhite);
             c.fill(chevron(x, y + 4, 5, 1.4f), kWhite);
         }},
        {kGreen,
         [](Canvas& c, float x, float y) {
             noteBody(c, x, y, 13, kGreen);
             c.fill(segment(x - 7, y, x + 7, y, 1.3f), kWhite);
             // The slanted strokes reach (3.5, 6) from the centre, a length of about 6.9, so the
             // six arms look equal to the level one's 7.
             c.fill(segment(x - 3.5f, y - 6, x + 3.5f, y + 6, 1.3f), kWhite);
             c.fill(segment(x + 3.5f, y - 6, x - 3.5f, y + 6, 1.3f), kWhite);
         }},
        {kYellow,
         [](Canvas& c, float x, float y) {
             c.fill(segment(x - 10, y + 10, x + 2, y - 2, 2.5f), kYellow.withAlpha(0.7f));
             c.fill(segment(x + 2, y - 2, x + 10, y - 12, 2.5f), kYellow.withAlpha(0.7f));
             noteBody(c, x + 4, y - 4, 9, kYellow);
         }},
        {kMagenta, flick(0, -1)},
        {kMagenta, flick(1, 0)},
        {kMagenta, flick(0, 1)},
        {kMagenta, flick(-1, 0)},
        {kCyan,
         [](Canvas& c, float x, float y) {
             for (int k = 0; k < 8; ++k) {
                 const float a = 2 * kPi * k / 8;
                 c.fill(segment(x + 9 * std::cos(a), y + 9 * std::sin(a), x + 16 * std::cos(a),
                                y + 16 * std::sin(a), 1.2f),
                        kCyan);
             }
             noteBody(c, x, y, 7, kCyan);
         }},
        {kViolet,
         [](Canvas& c, float x, float y) {
             // Filled as one union so that the 0.8 alpha is laid down once; two separate fills
             // would leave a brighter spot at the corner.
             c.fill(unite(segment(x - 10, y - 12, x + 8, y - 4, 1.4f), segment(x + 8, y - 4, x - 4, y + 6, 1.4f)),
                    RGBA(1, 1, 1, 0.8f));
             noteBody(c, x - 2, y + 8, 7, kViolet);
         }},
        {kGreen,
         [](Canvas& c, float x, float y) {
             c.fill(star(x, y - 8, 6, 2, 4), kWhite);
             noteBody(c, x, y + 5, 9, kGreen);
         }},
        {kRed,
         [](Canvas& c, float x, float y) {
             c.fill(segment(x - 9, y - 9, x + 9, y + 9, 2.6f), kRed);
             c.fill(segment(x + 9, y - 9, x - 9, y + 9, 2.6f), kRed);
         }},
    };
    // A lit button: the same face brighter, with a glowing white rim.
    auto lit = [](Canvas& c, RGBA color) {
        const float w = c.width(), h = c.height();
        // The same rectangle as in editButton, so the face does not shift when the lit picture
        // replaces the other.
        const Shape s = roundRect(3, 3, w - 6, h - 6, 8);
        c.glow(s, color.withAlpha(0.8f), 2.5f);
        c.fill(s, linearY(3, mix(color, kWhite, 0.35f).withAlpha(0.95f), h - 3, mix(color, kNavy, 0.5f).withAlpha(0.95f)));
        c.fill(outline(s, 1.4f), kWhite);
    };
    for (int i = 0; i < 12; ++i) {
        char off[48], on[48];
        std::snprintf(off, sizeof off, "edit_notes_select_btn_%02d_off.png", i + 1);
        std::snprintf(on, sizeof on, "edit_notes_select_btn_%02d_on.png", i + 1);
        // Copied so that the two painters own the colour and the function; a reference into the
        // local table would dangle once gamePictures has returned.
        const EditIcon icon = icons[i];
        add("edit/img", off, 48, 48, [icon](Canvas& c) { editButton(c, icon.color, icon.icon); });
        add("edit/img", on, 48, 48, [icon, lit](Canvas& c) {
            // The face must come first, or it would cover the icon.
            lit(c, icon.color);
            icon.icon(c, c.width() / 2, c.height() / 2);
        });
    }
    // The base line pad: places 0, 1, 2, 3, 4, 5 and 8, then delete.
    const float places[7][3] = {{0, -168, 0}, {9.6f, -144, 0.31415927f}, {-9.6f, -144, -0.31415927f},
                                {0, -24, 0},  {3.2f, -24, 1.4137167f},   {-3.2f, -24, -1.4137167f},
                                {0, 96, 0}};
    // The plain icons of the seven places, which the common texture table loads.
    for (int i = 0; i < 7; ++i) {
        char name[48];
        // The number counts table rows, not places: the last row, place 8, is icon 07.
        std::snprintf(name, sizeof name, "edit_line_position_icon_%02d.png", i + 1);
        // Position in field units and angle in radians: 0.31415927 is 18 degrees and 1.4137167 is
        // 81 degrees, an almost upright line.
        const float x = places[i][0], y = places[i][1], a = places[i][2];
        add("edit/img", name, 40, 60, [=](Canvas& c) { linePositionIcon(c, x, y, a); });
    }
    for (int i = 0; i < 8; ++i) {
        for (bool on : {false, true}) {
            char name[48];
            std::snprintf(name, sizeof name, "edit_line_position_btn_%02d_%s.png", i + 1, on ? "on" : "off");
            add("edit/img", name, 40, 60, [=](Canvas& c) {
                // The table has seven rows, so index 7 must not reach it. That button, delete,
                // draws the same frame with a red cross centred on (20, 30).
                if (i < 7) {
                    linePositionIcon(c, places[i][0], places[i][1], places[i][2]);
                } else {
                    const Shape frame = roundRect(3, 2, c.width() - 6, c.height() - 4, 5);
                    c.fill(frame, linearY(2, RGBA::hex(0x203A66, 0.95f), c.height() - 2, RGBA::hex(0x0B1830, 0.95f)));
                    c.fill(segment(12, 22, 28, 38, 2.2f), kRed);
                    c.fill(segment(28, 22, 12, 38, 2.2f), kRed);
                }
                if (on) {
                    // The lit rim lies 1 unit inside the frame's own outline and is drawn last, on
                    // top of the icon, so the picture underneath is the same in both states.
                    const Shape rim = roundRect(4, 3, c.width() - 8, c.height() - 6, 5);
                    c.glow(rim, kCyan.withAlpha(0.8f), 1.0f);
                    c.fill(outline(rim, 1.4f), kWhite);
                }
            });
        }
    }
    // The header: a dark band with a light edge, the timeline's track, its played part and knob.
    add("edit/img", "edit_header_bg.png", 320, 40, [](Canvas& c) {
        // The band stops at y 38 and the line on its edge reaches 38.8, so the last unit of the 40
        // high picture stays clear.
        c.fill(roundRect(0, 0, 320, 38, 0), linearY(0, RGBA::hex(0x1A2C52, 0.92f), 38, RGBA::hex(0x070E1E, 0.92f)));
        c.fill(segment(0, 38, 320, 38, 0.8f), kCyan.withAlpha(0.8f));
    });
    reachesBorder();  // the band is as wide as the screen and starts at its top
    add("edit/img", "edit_timeline_base_border.png", 224, 10, [](Canvas& c) {
        c.fill(roundRect(3, 3, 218, 4, 2), RGBA(1, 1, 1, 0.18f));
        c.fill(outline(roundRect(3, 3, 218, 4, 2), 0.5f), RGBA(1, 1, 1, 0.6f));
    });
    add("edit/img", "edit_timeline_active_border.png", 224, 10, [](Canvas& c) {
        // The same bar in a picture of the same size as the track, so drawing both at one place
        // makes the played part cover the track exactly.
        c.glow(roundRect(3, 3, 218, 4, 2), kCyan.withAlpha(0.5f), 0.8f);
        c.fill(roundRect(3, 3, 218, 4, 2), linearY(3, mix(kCyan, kWhite, 0.4f), 7, kBlue));
    });
    add("edit/img", "edit_timeline_active_point.png", 16, 16, [](Canvas& c) {
        c.glow(circle(8, 8, 6), kCyan.withAlpha(0.7f), 1.5f);
        // The gradient is centred on (6, 6), not on the knob's centre (8, 8), which puts the
        // highlight at the upper left.
        c.fill(circle(8, 8, 6), radial(6, 6, 8, kWhite, kCyan));
    });
    add("edit/img", "edit_notes_set_bg_02.png", 240, 190, [](Canvas& c) { panel(c, 4, 12, kCyan); });
    // The pause screen's footer and its two buttons.
    add("edit/img", "edit_footer.png", 320, 51, [](Canvas& c) {
        c.fill(roundRect(0, 0, 320, 51, 0), linearY(0, RGBA::hex(0x1A2C52, 0.95f), 51, RGBA::hex(0x070E1E, 0.95f)));
        // The line covers y -0.2 to 1.4, so it starts right at the picture's top border with no
        // gap above it.
        c.fill(segment(0, 0.6f, 320, 0.6f, 0.8f), kCyan.withAlpha(0.8f));
    });
    reachesBorder();  // the band is as wide as the screen and ends at its bottom
    add("edit/img", "edit_cancel_btn.png", 120, 40, [](Canvas& c) { button(c, kRed, "やめる"); });
    add("edit/img", "edit_save_btn.png", 120, 40, [](Canvas& c) { button(c, kBlue, "セーブ"); });
    return p;
}

}  // namespace artgen
