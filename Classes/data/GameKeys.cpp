#include "Classes/data/GameKeys.h"

#include "Classes/data/GameConfig.h"
#include "engine/core/Log.h"
#include "protocol/TokenCipher.h"

#ifndef QUILMORA_DEFAULT_SAVE_KEY
#define QUILMORA_DEFAULT_SAVE_KEY "NFhzMGvKhkZxpSWT9eHnl4Q0cSyp3zs7Vd"
#endif

namespace {
constexpr size_t kSaveKeyLength = 34;

static_assert(sizeof(QUILMORA_DEFAULT_SAVE_KEY) - 1 == kSaveKeyLength, "the save key has 34 characters");

// A configured key of the wrong form would silently make the save unreadable or the tokens
// unreadable to the service; it is refused (by name only: the value is secret).
std::string configuredKey(const char* name, const char* envName, const char* fallback,
                          bool (*valid)(const std::string&), const char* form) {
    std::string key = GameConfig::getString(name, envName, fallback);
    if (valid(key)) return key;
    engine::log("GameKeys: the setting %s is not %s; the built-in key is used", name, form);
    return fallback;
}
}  // namespace

bool GameKeys::isValidSaveKey(const std::string& key) {
    if (key.size() != kSaveKeyLength) return false;
    for (unsigned char c : key) {
        bool alnum = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (!alnum) return false;
    }
    return true;
}

bool GameKeys::isValidTokenKey(const std::string& key) { return token::isValidKey(key); }

std::string GameKeys::saveKey() {
    return configuredKey("save_key", "QUILMORA_SAVE_KEY", QUILMORA_DEFAULT_SAVE_KEY, isValidSaveKey,
                         "34 letters or digits");
}

std::string GameKeys::tokenKey() {
    return configuredKey("token_key", "QUILMORA_TOKEN_KEY", token::defaultKey(), isValidTokenKey,
                         "32 printable ASCII characters");
}
