#include "Classes/platform/SystemInfo.h"

#include <sys/utsname.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "engine/app/Application.h"
#include "engine/core/Log.h"
#include "engine/scene/Director.h"

namespace {
std::string& storeAddress() {
    static std::string address = "https://quilmora.example/store/";
    return address;
}
}  // namespace

namespace {
// An application package name as the store knows them ("com.example.app"): letters, digits,
// underscores and dots only, so it cannot change the address it is put into.
bool isPackageName(const std::string& package) {
    if (package.empty() || package.size() > 255) return false;
    return std::all_of(package.begin(), package.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.';
    });
}
}  // namespace

std::string SystemInfo::storeAddressFor(const std::string& package) {
    if (package.empty()) return storeAddress();
    if (!isPackageName(package)) return "";
    return "https://play.google.com/store/apps/details?id=" + package;
}

void SystemInfo::openStore(const std::string& package) {
    engine::log("SystemInfo::openStore %s", package.c_str());
    const std::string address = storeAddressFor(package);
    if (address.empty() || !engine::Application::getInstance().openURL(address))
        engine::log("SystemInfo::openStore could not open the store page of \"%s\"", package.c_str());
}

void SystemInfo::setStorePage(const std::string& address) {
    storeAddress() = address;
}

const std::string& SystemInfo::storePage() {
    return storeAddress();
}

std::string SystemInfo::getAppVersion() {
    return engine::Application::getInstance().getVersion();
}

std::string SystemInfo::getAppVersionName() {
    return getAppVersion();
}

std::string SystemInfo::getLocation() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (!value || !*value) continue;
        std::string text = value;
        text = text.substr(0, text.find_first_of(".@"));
        if (text == "C" || text == "POSIX" || text.empty()) break;
        return clean(text);
    }
    return "en_US";
}

std::string SystemInfo::getOS() {
    utsname name{};
    if (uname(&name) != 0) return "unknown";
    return clean(std::string(name.sysname) + " " + name.release);
}

std::string SystemInfo::getDevice() {
    std::ifstream product("/sys/devices/virtual/dmi/id/product_name");
    std::string line;
    if (product && std::getline(product, line)) {
        line = clean(line);
        while (!line.empty() && line.back() == ' ') line.pop_back();
        if (!line.empty()) return line;
    }
    utsname name{};
    if (uname(&name) != 0) return "unknown";
    return clean(name.machine);
}

int SystemInfo::getAPILevel() {
    return 0;
}

void SystemInfo::closeKeyBoard() {
    // The desktop's keyboard is not on the screen: nothing to hide.
    engine::log("SystemInfo::closeKeyBoard");
}

void SystemInfo::deviceMute(bool mute) {
    engine::log("SystemInfo::deviceMute %d", mute ? 1 : 0);
}

bool SystemInfo::IsLowReso() {
    const float width = engine::Director::getInstance()->getFrameSize().width;
    // Before the game view has a frame the game lays out for its design width, 1080.
    return width > 0 && width < 1080.0f;
}

namespace {
// The whole-number parts of a version text; anything that is not a digit ends a part's number.
std::vector<long> versionParts(const std::string& text) {
    std::vector<long> parts;
    std::string::size_type start = 0;
    while (true) {
        const std::string::size_type dot = text.find('.', start);
        const std::string part = text.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        long value = 0;
        for (char c : part) {
            if (c < '0' || c > '9') break;
            // Kept below overflow: a part this long is no real version.
            if (value < 100000000) value = value * 10 + (c - '0');
        }
        parts.push_back(value);
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    return parts;
}
}  // namespace

bool SystemInfo::checkUpdatable(const std::string& newest, const std::string& current) {
    const std::vector<long> a = versionParts(newest);
    const std::vector<long> b = versionParts(current);
    for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        const long x = i < a.size() ? a[i] : 0;
        const long y = i < b.size() ? b[i] : 0;
        if (x != y) return x > y;
    }
    return false;
}

std::string SystemInfo::clean(const std::string& text) {
    std::string out = text.substr(0, 64);
    // A cut through a multi-byte character drops its remaining start.
    if (text.size() > 64) {
        while (!out.empty() && (static_cast<unsigned char>(out.back()) & 0xC0) == 0x80) out.pop_back();
        if (!out.empty() && static_cast<unsigned char>(out.back()) >= 0xC0) out.pop_back();
    }
    for (char& c : out) {
        if (c == ';' || c == '(' || c == ')' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    }
    return out;
}
