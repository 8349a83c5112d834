/*
 * Converts input scripts between text and events, and keeps the events sorted by the frame in
 * which they fall due. Reading splits the text into lines and fields, parses the time, then the
 * kind, then the arguments that kind takes. Writing produces the same syntax, so saved text can be
 * loaded again. Adding keeps the order that taking due events relies on.
 */
#include "engine/backends/headless/InputScript.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>

#include "engine/core/FileUtils.h"

namespace engine {
namespace headless {

namespace {

using Kind = InputEvent::Kind;

struct KindName {
    const char* name;
    Kind kind;
};

// Used both for reading and for writing, so a kind missing here could not be parsed and would be
// written as "?".
constexpr KindName kKinds[] = {
    {"down", Kind::TOUCH_DOWN},     {"move", Kind::TOUCH_MOVE}, {"up", Kind::TOUCH_UP},
    {"cancel", Kind::TOUCH_CANCEL}, {"press", Kind::KEY_PRESS}, {"release", Kind::KEY_RELEASE},
};

const char* kindName(Kind kind) {
    for (const KindName& k : kKinds) {
        if (k.kind == kind) return k.name;
    }
    return "?";
}

// The whole text must be the number: "12x" fails because parsing stops before the x. Spaces, a
// leading plus sign and values beyond 64 bits fail too, while a minus sign is accepted, so callers
// check the range themselves.
bool parseInt(const std::string& s, int64_t& out) {
    if (s.empty()) return false;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

// The finite check is needed because from_chars also accepts "inf" and "nan".
bool parseFloat(const std::string& s, float& out) {
    if (s.empty()) return false;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size() && std::isfinite(out);
}

// Without a precision, to_chars writes the shortest text that reads back as the same float, so
// coordinates survive saving and loading unchanged.
std::string formatFloat(float v) {
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
    return ec == std::errc() ? std::string(buffer, end) : "0";
}

// Parses "<n>ms", "f<n>" or "f<n>@<m>ms"; the error text says what was wrong.
bool parseTime(const std::string& whole, InputEvent& event, std::string& error) {
    int64_t value = 0;
    std::string token = whole;
    const std::size_t at = whole.find('@');
    // For "f15@250ms" the instant becomes 250 and the token shrinks to "f15", which is parsed
    // below. The suffix belongs to frame times only: "100ms@5ms" is left whole and rejected as a
    // bad time.
    if (at != std::string::npos && whole[0] == 'f') {
        const std::string instant = whole.substr(at + 1);
        int64_t ms = 0;
        if (instant.size() <= 2 || instant.compare(instant.size() - 2, 2, "ms") != 0 ||
            !parseInt(instant.substr(0, instant.size() - 2), ms) || ms < 0 || ms > (int64_t(1) << 40)) {
            error = "bad time \"" + whole + "\" (expected f<n>@<m>ms)";
            return false;
        }
        event.instantMs = ms;
        token = whole.substr(0, at);
    }
    if (token.size() > 2 && token.compare(token.size() - 2, 2, "ms") == 0 &&
        parseInt(token.substr(0, token.size() - 2), value)) {
        event.unit = InputEvent::TimeUnit::MILLISECOND;
    } else if (token.size() > 1 && token[0] == 'f' && parseInt(token.substr(1), value)) {
        event.unit = InputEvent::TimeUnit::FRAME;
    } else {
        error = "bad time \"" + token + "\" (expected <n>ms or f<n>)";
        return false;
    }
    // Keeps dueFrame()'s arithmetic far from overflow.
    if (value < 0 || value > (int64_t(1) << 40)) {
        error = "time \"" + token + "\" is out of range";
        return false;
    }
    event.time = value;
    return true;
}

// The fields must not be empty, as the first is read at once. On failure the event may be partly
// filled, so the caller drops it.
bool parseLine(const std::vector<std::string>& fields, InputEvent& event, std::string& error) {
    if (!parseTime(fields[0], event, error)) return false;
    if (fields.size() < 2) {
        error = "missing event kind";
        return false;
    }
    const KindName* kind = nullptr;
    for (const KindName& k : kKinds) {
        if (fields[1] == k.name) kind = &k;
    }
    if (!kind) {
        error =
            "unknown event kind \"" + fields[1] + "\" (expected down, move, up, cancel, press or release)";
        return false;
    }
    event.kind = kind->kind;
    if (event.isTouch()) {
        if (fields.size() != 5) {
            error = std::string(kind->name) + " needs <finger> <x> <y>";
            return false;
        }
        int64_t finger = 0;
        // The upper bound also keeps the conversion to int below from losing anything.
        if (!parseInt(fields[2], finger) || finger < 0 || finger > 1000000) {
            error = "bad finger id \"" + fields[2] + "\"";
            return false;
        }
        event.finger = static_cast<int>(finger);
        if (!parseFloat(fields[3], event.point.x) || !parseFloat(fields[4], event.point.y)) {
            error = "bad point \"" + fields[3] + " " + fields[4] + "\"";
            return false;
        }
        return true;
    }
    if (fields.size() != 3) {
        error = std::string(kind->name) + " needs one key";
        return false;
    }
    if (!EventKeyboard::keyCodeFromName(fields[2], event.key)) {
        error = "unknown key \"" + fields[2] + "\"";
        return false;
    }
    return true;
}

}  // namespace

InputEvent InputEvent::touch(Kind kind, int64_t frame, int finger, Vec2 point) {
    InputEvent event;
    event.unit = TimeUnit::FRAME;
    event.time = frame;
    event.kind = kind;
    event.finger = finger;
    event.point = point;
    return event;
}

InputEvent InputEvent::keyEvent(bool pressed, int64_t frame, EventKeyboard::KeyCode key) {
    InputEvent event;
    event.unit = TimeUnit::FRAME;
    event.time = frame;
    event.kind = pressed ? Kind::KEY_PRESS : Kind::KEY_RELEASE;
    event.key = key;
    return event;
}

// Rounds milliseconds up to a frame at 60 per second, so an event is never due before its time. 16
// ms gives (960 + 999) / 1000 = 1, 17 ms gives 2019 / 1000 = 2, and 100 ms gives exactly 6.
int64_t InputEvent::dueFrame() const {
    if (unit == TimeUnit::FRAME) return time;
    return (time * 60 + 999) / 1000;
}

// Compares only the arguments the kind uses, so a leftover key in a touch event, or a leftover
// point in a key event, makes no difference.
bool InputEvent::operator==(const InputEvent& o) const {
    if (unit != o.unit || time != o.time || kind != o.kind || instantMs != o.instantMs) return false;
    return isTouch() ? finger == o.finger && point == o.point : key == o.key;
}

// A bad line is reported and skipped while the good ones are still added. Messages are appended to
// the caller's list, which is not cleared.
InputScript InputScript::parse(const std::string& text, std::vector<std::string>& errors) {
    InputScript script;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Counted before blank and comment lines are skipped, so the number in a message matches
        // the line in the text.
        ++number;
        std::size_t hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        std::istringstream fieldsIn(line);
        std::vector<std::string> fields;
        for (std::string field; fieldsIn >> field;) fields.push_back(field);
        if (fields.empty()) continue;
        InputEvent event;
        std::string error;
        if (parseLine(fields, event, error)) {
            script.add(event);
        } else {
            errors.push_back("line " + std::to_string(number) + ": " + error);
        }
    }
    return script;
}

// When the file is not found, the output script is left as it was. When some lines are bad, it is
// still replaced by the good ones, although the result is false.
bool InputScript::loadFile(const std::string& path, InputScript& out, std::vector<std::string>& errors) {
    FileUtils& files = FileUtils::getInstance();
    std::string full = files.fullPathForFilename(path);
    if (full.empty()) {
        errors.push_back("cannot read input script \"" + path + "\"");
        return false;
    }
    // Only errors added by this load count as failure, since the list may already hold others.
    std::size_t before = errors.size();
    out = parse(files.getStringFromFile(full), errors);
    return errors.size() == before;
}

// Writes one line that the parser accepts, such as "f15@250ms down 0 12.5 40". The instant is
// written only for frame events that have one.
std::string InputScript::formatLine(const InputEvent& event) {
    std::string line = event.unit == InputEvent::TimeUnit::FRAME ? "f" + std::to_string(event.time)
                                                                 : std::to_string(event.time) + "ms";
    if (event.unit == InputEvent::TimeUnit::FRAME && event.instantMs >= 0)
        line += "@" + std::to_string(event.instantMs) + "ms";
    line += ' ';
    line += kindName(event.kind);
    if (event.isTouch()) {
        line += ' ' + std::to_string(event.finger) + ' ' + formatFloat(event.point.x) + ' ' +
                formatFloat(event.point.y);
    } else {
        line += ' ' + EventKeyboard::keyName(event.key);
    }
    return line;
}

std::string InputScript::toText() const {
    std::string text;
    for (const InputEvent& event : mEvents) text += formatLine(event) + '\n';
    return text;
}

bool InputScript::saveFile(const std::string& fullPath) const {
    return FileUtils::getInstance().writeStringToFile(toText(), fullPath);
}

// Inserts after the events due in the same frame, so those keep the order in which they were
// added. With f5 and f6 present, an event at 100 ms is due in frame 6 and lands after f6.
void InputScript::add(const InputEvent& event) {
    int64_t due = event.dueFrame();
    auto at = std::upper_bound(mEvents.begin(), mEvents.end(), due,
                               [](int64_t frame, const InputEvent& e) { return frame < e.dueFrame(); });
    mEvents.insert(at, event);
}

// Because the events are sorted, the first one due later ends the batch, and overdue events are
// included. The caller's vector is overwritten, not appended to.
void InputScript::takeDue(int64_t frame, std::vector<InputEvent>& due) {
    auto end = std::find_if(mEvents.begin(), mEvents.end(),
                            [frame](const InputEvent& e) { return e.dueFrame() > frame; });
    due.assign(mEvents.begin(), end);
    mEvents.erase(mEvents.begin(), end);
}

}  // namespace headless
}  // namespace engine
