/*
 * Turns the JSON text of a movie into a checked MovieData, or into a single error message. load
 * finds and reads the file; parse walks the document through one Reader, the stage and frame rate
 * first, then symbol by symbol the frame count, labels, actions and children. Reader methods don't
 * stop at an error: they note it and return some value, so a result counts only once ok() has been
 * asked. References between symbols are checked last, since a symbol may name one that is read
 * after it.
 */
#include "movie/MovieData.h"

#include <cmath>
#include <set>

#include "engine/core/FileUtils.h"
#include "engine/json/Json.h"

namespace engine {

namespace {

// Bounds that keep a hostile or mistyped file from asking for absurd work.
constexpr int kMaxFrames = 100000;
constexpr float kMaxExtent = 100000;
// Counted in symbols from the root down, the root included: a symbol that already has 32 above it
// on the chain is refused.
constexpr int kMaxNesting = 32;

// Collects the first error with the place it was found; later checks then do nothing.
struct Reader {
    std::string error;
    bool ok() const { return error.empty(); }
    void fail(const std::string& where, const std::string& what) {
        // The first error is kept because later ones are often its consequences: a key without a
        // "frame" reads as -1 and would also fail the check for increasing frames.
        if (error.empty()) error = where + ": " + what;
    }

    // Unknown keys are errors, so a misspelt "scalex" is reported instead of leaving the scale at
    // its default without a word.
    void allowOnly(const Json& object, const std::set<std::string>& keys, const std::string& where) {
        for (const auto& [key, value] : object.object_items()) {
            if (!keys.count(key)) fail(where, "unknown key \"" + key + "\"");
        }
    }

    // A number within [lo, hi]; `fallback` when absent.
    float number(const Json& object, const std::string& key, float fallback, float lo, float hi,
                 const std::string& where) {
        const Json& v = object[key];
        // The fallback comes back without a range check. Callers use this to mark absence: a key's
        // frame falls back to -1 though its range starts at 0, and the stage sides to 0 though
        // theirs starts at 1; both then test for null themselves.
        if (v.is_null()) return fallback;
        if (!v.is_number() || !std::isfinite(v.number_value())) {
            fail(where, "\"" + key + "\" must be a number");
            return fallback;
        }
        // Compared as a double, before narrowing, so a huge number such as 1e300 is refused here
        // and never reaches the conversion to float.
        const double d = v.number_value();
        if (d < lo || d > hi) {
            fail(where, "\"" + key + "\" is out of range");
            return fallback;
        }
        return float(d);
    }

    int integer(const Json& object, const std::string& key, int fallback, int lo, int hi,
                const std::string& where) {
        // Going through float loses nothing for whole numbers in use: the bounds stay within
        // 100000, and float holds integers exactly up to 16777216. The range check also keeps the
        // conversion to int defined.
        const float f = number(object, key, float(fallback), float(lo), float(hi), where);
        if (f != std::floor(f)) fail(where, "\"" + key + "\" must be a whole number");
        return int(f);
    }

    std::string string(const Json& object, const std::string& key, const std::string& where) {
        const Json& v = object[key];
        // Absent and empty strings look the same to the caller, so a required string is checked
        // with empty().
        if (v.is_null()) return "";
        if (!v.is_string()) fail(where, "\"" + key + "\" must be a string");
        return v.string_value();
    }

    bool boolean(const Json& object, const std::string& key, bool fallback, const std::string& where) {
        const Json& v = object[key];
        if (v.is_null()) return fallback;
        if (!v.is_bool()) fail(where, "\"" + key + "\" must be true or false");
        return v.bool_value();
    }

    // "#RRGGBB" or "#RRGGBBAA".
    Color4F color(const std::string& text, const std::string& where) {
        auto hex = [](char c) -> int {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            if (c >= 'A' && c <= 'F') return c - 'A' + 10;
            return -1;
        };
        // The two lengths guarantee a pair of digits for each step of the loop below and at most
        // four channels.
        if (text.size() != 7 && text.size() != 9) {
            fail(where, "colour \"" + text + "\" must be #RRGGBB or #RRGGBBAA");
            return Color4F(1, 1, 1, 1);
        }
        float channels[4] = {1, 1, 1, 1};
        // Two digits make a channel: in "#FF8000", "FF" gives 15 * 16 + 15 = 255, so 1.0; "80"
        // gives 128, about 0.502; "00" gives 0. Alpha then stays at 1.
        for (std::size_t i = 1, c = 0; i < text.size(); i += 2, ++c) {
            const int hi = hex(text[i]), lo = hex(text[i + 1]);
            if (text[0] != '#' || hi < 0 || lo < 0) {
                fail(where, "colour \"" + text + "\" must be #RRGGBB or #RRGGBBAA");
                return Color4F(1, 1, 1, 1);
            }
            channels[c] = float(hi * 16 + lo) / 255.0f;
        }
        return Color4F(channels[0], channels[1], channels[2], channels[3]);
    }

    Vec2 anchor(const Json& object, const std::string& where) {
        const Json& v = object["anchor"];
        if (v.is_null()) return Vec2();
        if (!v.is_array() || v.array_items().size() != 2 || !v[0].is_number() || !v[1].is_number()) {
            fail(where, "\"anchor\" must be [x, y]");
            return Vec2();
        }
        return Vec2(float(v[0].number_value()), float(v[1].number_value()));
    }

    MovieEase ease(const Json& object, const std::string& where) {
        const std::string name = string(object, "ease", where);
        if (name.empty() || name == "none") return MovieEase::NONE;
        if (name == "linear") return MovieEase::LINEAR;
        if (name == "in") return MovieEase::IN;
        if (name == "out") return MovieEase::OUT;
        if (name == "inOut") return MovieEase::IN_OUT;
        fail(where, "unknown ease \"" + name + "\"");
        return MovieEase::NONE;
    }

    // Reads the animatable properties present in `object` into values/mask.
    void properties(const Json& object, float* values, unsigned& mask, const std::string& where) {
        // Indexed by MovieProperty, so the order must match the enum. "visible" only fills slot 0:
        // it is a boolean and is read further down, which is why the loop starts at MP_X.
        static const char* const kNames[] = {"visible", "x", "y", "scaleX", "scaleY", "rotation", "alpha"};
        for (int p = MP_X; p <= MP_ALPHA; ++p) {
            if (object[kNames[p]].is_null()) continue;
            const float lo = p == MP_ALPHA ? 0 : -kMaxExtent, hi = p == MP_ALPHA ? 1 : kMaxExtent;
            values[p] = number(object, kNames[p], 0, lo, hi, where);
            // Marks the property as set by this object: x and alpha together give 2 | 64 = 66.
            // Properties left out keep what the array held before, and their bits stay as they
            // were.
            mask |= 1u << p;
        }
        // Read after scaleX and scaleY, so "scale" wins over both when they appear together.
        if (!object["scale"].is_null()) {
            values[MP_SCALE_X] = values[MP_SCALE_Y] =
                number(object, "scale", 1, -kMaxExtent, kMaxExtent, where);
            mask |= (1u << MP_SCALE_X) | (1u << MP_SCALE_Y);
        }
        if (!object["visible"].is_null()) {
            values[MP_VISIBLE] = boolean(object, "visible", true, where) ? 1 : 0;
            mask |= 1u << MP_VISIBLE;
        }
        if (!object["color"].is_null()) {
            // Only red, green and blue are taken; opacity comes from "alpha" alone, even if the
            // colour has eight digits.
            const Color4F c = color(string(object, "color", where), where);
            values[MP_RED] = c.r;
            values[MP_GREEN] = c.g;
            values[MP_BLUE] = c.b;
            mask |= (1u << MP_RED) | (1u << MP_GREEN) | (1u << MP_BLUE);
        }
    }

    MovieAction action(const Json& object, const std::string& where) {
        MovieAction a;
        const std::string kind = string(object, "do", where);
        if (kind == "stop") {
            a.kind = MovieAction::STOP;
        } else if (kind == "play") {
            a.kind = MovieAction::PLAY;
        } else if (kind == "gotoAndPlay" || kind == "gotoAndStop") {
            a.kind = kind == "gotoAndPlay" ? MovieAction::GOTO_AND_PLAY : MovieAction::GOTO_AND_STOP;
            // Only the presence of a label is checked here, since this method doesn't know which
            // clip will run the action; checkLabels looks the label up later.
            a.argument = string(object, "label", where);
            if (a.argument.empty()) fail(where, "\"" + kind + "\" needs a \"label\"");
        } else if (kind == "event") {
            a.kind = MovieAction::EVENT;
            a.argument = string(object, "name", where);
            if (a.argument.empty()) fail(where, "\"event\" needs a \"name\"");
        } else {
            fail(where, "unknown action \"" + kind + "\"");
        }
        return a;
    }

    std::vector<MovieAction> actionList(const Json& list, const std::string& where) {
        std::vector<MovieAction> out;
        if (!list.is_null() && !list.is_array()) fail(where, "actions must be a list");
        for (const Json& item : list.array_items()) {
            allowOnly(item, {"do", "label", "name"}, where);
            out.push_back(action(item, where));
        }
        return out;
    }

    std::vector<MovieChildDef> children(const Json& list, int frames, bool inButton,
                                        const std::string& where) {
        std::vector<MovieChildDef> out;
        if (!list.is_null() && !list.is_array()) fail(where, "\"children\" must be a list");
        int index = 0;
        for (const Json& item : list.array_items()) {
            out.push_back(child(item, frames, inButton, where + " child " + std::to_string(index++)));
            if (!ok()) break;
        }
        return out;
    }

    // Reads one child. The type picks the kind, its own fields and the extra keys it accepts; the
    // shared box, initial properties and life span follow, and keyframes come last. frames is the
    // length of the timeline the child sits on. inButton marks a part of a button's appearance,
    // which may hold neither clips, buttons nor keys. where is taken by value because the child's
    // name is added to it.
    MovieChildDef child(const Json& object, int frames, bool inButton, std::string where) {
        MovieChildDef c;
        if (!object.is_object()) {
            fail(where, "must be an object");
            return c;
        }
        c.name = string(object, "name", where);
        if (!c.name.empty()) where += " \"" + c.name + "\"";
        // Instance paths are joined by '/', so a name containing one could not be followed as a
        // single step.
        if (c.name.find('/') != std::string::npos) fail(where, "a name may not contain '/'");
        const std::string type = string(object, "type", where);
        std::set<std::string> keys = {"type", "name",  "from",   "to",     "keys",     "visible", "x",
                                      "y",    "scale", "scaleX", "scaleY", "rotation", "alpha",   "color"};
        auto allow = [&keys](std::initializer_list<const char*> more) {
            keys.insert(more.begin(), more.end());
        };
        if (type == "clip") {
            c.kind = MovieChildDef::CLIP;
            c.symbol = string(object, "symbol", where);
            if (c.symbol.empty()) fail(where, "a clip needs a \"symbol\"");
            if (inButton) fail(where, "a button's appearance holds no clips");
            allow({"symbol"});
        } else if (type == "picture") {
            c.kind = MovieChildDef::PICTURE;
            c.file = string(object, "file", where);
            if (c.file.empty()) fail(where, "a picture needs a \"file\"");
            allow({"file", "width", "height", "anchor"});
        } else if (type == "rect") {
            c.kind = MovieChildDef::RECT;
            if (!object["fill"].is_null()) {
                c.hasFill = true;
                c.fill = color(string(object, "fill", where), where);
            }
            if (!object["stroke"].is_null()) {
                c.hasStroke = true;
                c.stroke = color(string(object, "stroke", where), where);
            }
            c.lineWidth = number(object, "lineWidth", 1, 0, kMaxExtent, where);
            c.radius = number(object, "radius", 0, 0, kMaxExtent, where);
            allow({"width", "height", "anchor", "fill", "stroke", "lineWidth", "radius"});
        } else if (type == "text") {
            c.kind = MovieChildDef::TEXT;
            c.text = string(object, "text", where);
            const std::string font = string(object, "font", where);
            if (!font.empty()) c.textStyle.fontFile = font;
            c.textStyle.fontSize = number(object, "size", 24, 1, 1000, where);
            c.textStyle.color = Color4B(
                color(object["textColor"].is_null() ? "#FFFFFF" : string(object, "textColor", where), where));
            const std::string align = string(object, "align", where);
            if (align == "center")
                c.textStyle.hAlign = TextHAlign::CENTER;
            else if (align == "right")
                c.textStyle.hAlign = TextHAlign::RIGHT;
            else if (!align.empty() && align != "left")
                fail(where, "unknown align \"" + align + "\"");
            const std::string valign = string(object, "valign", where);
            if (valign == "center")
                c.textStyle.vAlign = TextVAlign::CENTER;
            else if (valign == "bottom")
                c.textStyle.vAlign = TextVAlign::BOTTOM;
            else if (!valign.empty() && valign != "top")
                fail(where, "unknown valign \"" + valign + "\"");
            allow({"text", "font", "size", "textColor", "align", "valign", "wrap", "width", "height",
                   "anchor"});
        } else if (type == "button") {
            c.kind = MovieChildDef::BUTTON;
            if (inButton) fail(where, "a button's appearance holds no buttons");
            if (c.name.empty()) fail(where, "a button needs a \"name\"");
            // An appearance is read as a timeline of one frame, so its parts can only have from
            // and to at 0.
            c.up = children(object["up"], 1, true, where + " up");
            c.down = children(object["down"], 1, true, where + " down");
            c.onRelease = actionList(object["onRelease"], where + " onRelease");
            allow({"width", "height", "anchor", "up", "down", "onRelease"});
        } else {
            fail(where, "unknown type \"" + type + "\"");
            return c;
        }
        allowOnly(object, keys, where);
        c.width = number(object, "width", 0, 0, kMaxExtent, where);
        c.height = number(object, "height", 0, 0, kMaxExtent, where);
        c.anchor = anchor(object, where);
        // Must follow the reading of width, which is the width the text wraps at.
        if (c.kind == MovieChildDef::TEXT && boolean(object, "wrap", false, where))
            c.textStyle.wrapWidth = c.width;
        // Pictures and text fields may leave a side at 0, as drawing then takes it from the
        // texture or the measured text. A button has nothing to derive its hit area from.
        if (c.kind == MovieChildDef::BUTTON && (c.width <= 0 || c.height <= 0)) {
            fail(where, "a button needs a \"width\" and \"height\" (its hit area)");
        }
        if (c.kind == MovieChildDef::RECT && (c.width <= 0 || c.height <= 0)) {
            fail(where, "a rect needs a \"width\" and \"height\"");
        }

        // The mask is thrown away: initial starts with a default for each property, so it needs no
        // record of which ones were given.
        unsigned mask = 0;
        properties(object, c.initial, mask, where);
        c.from = integer(object, "from", 0, 0, frames - 1, where);
        // from is the lower bound, so a life span can't be reversed: with from at 5 in a clip of
        // 10 frames, to may be 5 to 9 and defaults to 9.
        c.to = integer(object, "to", frames - 1, c.from, frames - 1, where);

        const Json& keyList = object["keys"];
        if (!keyList.is_null() && !keyList.is_array()) fail(where, "\"keys\" must be a list");
        if (inButton && !keyList.array_items().empty()) fail(where, "a button's appearance has no keys");
        // Starts below frame 0 so that the first key may sit there. The comparison is strict, so
        // two keys can't share a frame.
        int previous = -1;
        for (const Json& k : keyList.array_items()) {
            MovieKeyframe key;
            allowOnly(k,
                      {"frame", "ease", "visible", "x", "y", "scale", "scaleX", "scaleY", "rotation", "alpha",
                       "color"},
                      where + " keys");
            key.frame = integer(k, "frame", -1, 0, frames - 1, where + " keys");
            if (k["frame"].is_null()) fail(where + " keys", "a key needs a \"frame\"");
            if (key.frame <= previous) fail(where + " keys", "keys must be in increasing frame order");
            previous = key.frame;
            key.ease = ease(k, where + " keys");
            properties(k, key.values, key.setMask, where + " keys");
            c.keys.push_back(key);
        }
        return c;
    }

    MovieClipDef clip(const std::string& symbol, const Json& object) {
        const std::string where = "symbol \"" + symbol + "\"";
        MovieClipDef def;
        def.symbol = symbol;
        if (!object.is_object()) {
            fail(where, "must be an object");
            return def;
        }
        allowOnly(object, {"frames", "labels", "actions", "children"}, where);
        // Read first because labels, actions and children are checked against it; with 10 frames
        // they may use 0 to 9.
        def.frames = integer(object, "frames", 1, 1, kMaxFrames, where);
        const Json& labels = object["labels"];
        if (!labels.is_null() && !labels.is_object()) fail(where, "\"labels\" must be an object");
        for (const auto& [label, frame] : labels.object_items()) {
            def.labels[label] =
                integer(labels, label, 0, 0, def.frames - 1, where + " label \"" + label + "\"");
        }
        const Json& actions = object["actions"];
        if (!actions.is_null() && !actions.is_array()) fail(where, "\"actions\" must be a list");
        for (const Json& a : actions.array_items()) {
            allowOnly(a, {"frame", "do", "label", "name"}, where + " actions");
            // An action without a "frame" belongs to frame 0. Several on one frame keep their
            // order in the file.
            const int frame = integer(a, "frame", 0, 0, def.frames - 1, where + " actions");
            def.actions[frame].push_back(action(a, where + " actions"));
        }
        def.children = children(object["children"], def.frames, false, where);
        return def;
    }

    // Labels named by actions must exist on the clip that runs them.
    void checkLabels(const MovieClipDef& def, const std::vector<MovieAction>& actions,
                     const std::string& where) {
        // A jump to a missing label changes nothing while the movie plays, so a misspelt one would
        // go unnoticed; it is refused at load time instead.
        for (const MovieAction& a : actions) {
            if ((a.kind == MovieAction::GOTO_AND_PLAY || a.kind == MovieAction::GOTO_AND_STOP) &&
                !def.labels.count(a.argument)) {
                fail(where, "no label \"" + a.argument + "\" in symbol \"" + def.symbol + "\"");
            }
        }
    }

    // Every symbol a clip names exists, and no clip contains itself.
    void checkSymbols(const MovieData& data, const std::string& symbol, std::vector<std::string>& chain) {
        // Depth-first walk from the root symbol; chain holds the symbols above this one. Symbols
        // the root can't reach are not visited.
        if (!ok()) return;
        // Only the current chain is searched, so using one symbol twice side by side is fine. A
        // cycle shows up here: if a holds b and b holds a, the chain is [a, b] when a comes up
        // again.
        for (const std::string& s : chain) {
            if (s == symbol) return fail("symbol \"" + symbol + "\"", "contains itself");
        }
        if (int(chain.size()) >= kMaxNesting) return fail("symbol \"" + symbol + "\"", "nested too deeply");
        const MovieClipDef* def = data.find(symbol);
        // The message blames the symbol holding the reference, the last on the chain; the chain is
        // empty only when the root symbol itself is missing.
        if (!def)
            return fail("symbol \"" + (chain.empty() ? symbol : chain.back()) + "\"",
                        "names a missing symbol \"" + symbol + "\"");
        for (const auto& [frame, actions] : def->actions)
            checkLabels(*def, actions, "symbol \"" + symbol + "\"");
        chain.push_back(symbol);
        for (const MovieChildDef& c : def->children) {
            if (c.kind == MovieChildDef::CLIP) checkSymbols(data, c.symbol, chain);
            // A release runs on the clip that holds the button, so its labels are looked up in
            // this symbol. The up and down parts need no visit, because child refuses clips and
            // buttons there.
            if (c.kind == MovieChildDef::BUTTON) checkLabels(*def, c.onRelease, "button \"" + c.name + "\"");
        }
        chain.pop_back();
    }
};

}  // namespace

// The pointer refers into the symbols map, so it is valid only while this MovieData lives and the
// entry stays in place.
const MovieClipDef* MovieData::find(const std::string& symbol) const {
    auto it = symbols.find(symbol);
    return it == symbols.end() ? nullptr : &it->second;
}

std::shared_ptr<const MovieData> MovieData::load(const std::string& file, std::string& error) {
    FileUtils& files = FileUtils::getInstance();
    if (files.fullPathForFilename(file).empty()) {
        error = "no such movie file";
        return nullptr;
    }
    return parse(files.getStringFromFile(file), error);
}

std::shared_ptr<const MovieData> MovieData::parse(const std::string& text, std::string& error) {
    std::string jsonError;
    const Json doc = Json::parse(text, jsonError);
    if (!jsonError.empty()) {
        error = "not JSON: " + jsonError;
        return nullptr;
    }
    Reader r;
    auto data = std::make_shared<MovieData>();
    if (!doc.is_object()) r.fail("movie", "must be an object");
    r.allowOnly(doc, {"format", "stage", "frameRate", "root", "symbols"}, "movie");
    if (r.string(doc, "format", "movie") != "quilmora-movie")
        r.fail("movie", "\"format\" must be \"quilmora-movie\"");
    const Json& stage = doc["stage"];
    r.allowOnly(stage, {"width", "height"}, "stage");
    data->width = r.number(stage, "width", 0, 1, kMaxExtent, "stage");
    data->height = r.number(stage, "height", 0, 1, kMaxExtent, "stage");
    if (!stage.is_object() || stage["width"].is_null() || stage["height"].is_null()) {
        r.fail("stage", "needs a \"width\" and \"height\"");
    }
    data->frameRate = r.number(doc, "frameRate", 60, 1, 240, "movie");
    data->rootSymbol = r.string(doc, "root", "movie");
    if (data->rootSymbol.empty()) r.fail("movie", "needs a \"root\" symbol");
    if (!doc["symbols"].is_object()) r.fail("movie", "needs \"symbols\"");
    for (const auto& [symbol, def] : doc["symbols"].object_items()) {
        if (!r.ok()) break;
        data->symbols[symbol] = r.clip(symbol, def);
    }
    std::vector<std::string> chain;
    // Runs once the symbols are all in the map. It also proves that rootSymbol exists, which
    // root() relies on: its at() would throw otherwise.
    if (r.ok()) r.checkSymbols(*data, data->rootSymbol, chain);
    if (!r.ok()) {
        error = r.error;
        return nullptr;
    }
    return data;
}

}  // namespace engine
