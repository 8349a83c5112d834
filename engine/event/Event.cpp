/*
 * Translates key codes to and from the names used in input scripts, and maps desktop keysyms onto
 * the same codes. One table of names is read in both directions, digits and letters are computed
 * from their code ranges, and a form with the raw number covers what is left. The keysym mapping
 * has its own list and borrows the script-name lookup for single characters.
 */
#include "engine/event/Event.h"

#include <cctype>
#include <cstdlib>

namespace engine {

namespace {

using KeyCode = EventKeyboard::KeyCode;

struct NamedKey {
    const char* name;
    KeyCode code;
};

constexpr NamedKey kNamedKeys[] = {
    {"HOME", KeyCode::KEY_HOME},
    {"MENU", KeyCode::KEY_MENU},
    {"ENTER", KeyCode::KEY_ENTER},
    {"SPACE", KeyCode::KEY_SPACE},
    {"TAB", KeyCode::KEY_TAB},
    {"BACK", KeyCode::KEY_BACK},
    {"BACKSPACE", KeyCode::KEY_BACKSPACE},
    {"LEFT", KeyCode::KEY_LEFT_ARROW},
    {"RIGHT", KeyCode::KEY_RIGHT_ARROW},
    {"UP", KeyCode::KEY_UP_ARROW},
    {"DOWN", KeyCode::KEY_DOWN_ARROW},
};

// The cast to unsigned char is needed because toupper() is undefined for negative values, which a
// plain char can hold.
std::string upper(const std::string& s) {
    std::string out = s;
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

// The table is searched first, then the two ranges: 23 gives "3", 42 gives "C", and 30, which lies
// between the ranges, gives "code30".
std::string EventKeyboard::keyName(KeyCode code) {
    int n = static_cast<int>(code);
    for (const NamedKey& key : kNamedKeys) {
        if (key.code == code) return key.name;
    }
    if (n >= static_cast<int>(KeyCode::KEY_0) && n <= static_cast<int>(KeyCode::KEY_9)) {
        return std::string(1, static_cast<char>('0' + n - static_cast<int>(KeyCode::KEY_0)));
    }
    if (n >= static_cast<int>(KeyCode::KEY_A) && n <= static_cast<int>(KeyCode::KEY_Z)) {
        return std::string(1, static_cast<char>('A' + n - static_cast<int>(KeyCode::KEY_A)));
    }
    return "code" + std::to_string(n);
}

// Leaves out untouched when it returns false.
bool EventKeyboard::keyCodeFromName(const std::string& name, KeyCode& out) {
    std::string u = upper(name);
    if (u == "ESCAPE") u = "BACK";
    for (const NamedKey& key : kNamedKeys) {
        if (u == key.name) {
            out = key.code;
            return true;
        }
    }
    if (u.size() == 1 && u[0] >= 'A' && u[0] <= 'Z') {
        out = static_cast<KeyCode>(static_cast<int>(KeyCode::KEY_A) + (u[0] - 'A'));
        return true;
    }
    if (u.size() == 1 && u[0] >= '0' && u[0] <= '9') {
        out = static_cast<KeyCode>(static_cast<int>(KeyCode::KEY_0) + (u[0] - '0'));
        return true;
    }
    // "code<n>": a raw code that has no name.
    if (u.size() > 4 && u.compare(0, 4, "CODE") == 0 && std::isdigit(static_cast<unsigned char>(u[4]))) {
        char* end = nullptr;
        long n = std::strtol(u.c_str() + 4, &end, 10);
        // Text left after the digits refuses the name. A number too large for long comes back as
        // LONG_MAX and fails the 255 limit.
        if (*end != '\0' || n < 0 || n > 255) return false;
        out = static_cast<KeyCode>(n);
        return true;
    }
    return false;
}

EventKeyboard::KeyCode EventKeyboard::keyCodeFromDesktopKey(const std::string& keysym) {
    if (keysym == "Escape" || keysym == "BackSpace") return KeyCode::KEY_BACK;
    if (keysym == "Return" || keysym == "KP_Enter") return KeyCode::KEY_ENTER;
    if (keysym == "space") return KeyCode::KEY_SPACE;
    if (keysym == "Tab") return KeyCode::KEY_TAB;
    if (keysym == "Home") return KeyCode::KEY_HOME;
    if (keysym == "Menu") return KeyCode::KEY_MENU;
    if (keysym == "Left") return KeyCode::KEY_LEFT_ARROW;
    if (keysym == "Right") return KeyCode::KEY_RIGHT_ARROW;
    if (keysym == "Up") return KeyCode::KEY_UP_ARROW;
    if (keysym == "Down") return KeyCode::KEY_DOWN_ARROW;
    KeyCode code;
    // The length check keeps script names such as "code40" from being taken as keysyms, and code
    // is read only after keyCodeFromName() has set it.
    if (keysym.size() == 1 && keyCodeFromName(keysym, code)) return code;
    return KeyCode::KEY_NONE;
}

}  // namespace engine
