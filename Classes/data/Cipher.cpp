/*
 * Makes and opens tokens by handing the work to the shared token library, adding the clock time
 * and the configured key where a stamped token is made. Sealing signals failure with an empty
 * string, opening with an empty optional, so callers must test the result before using it.
 */
#include "Classes/data/Cipher.h"

#include <cmath>

#include "Classes/data/GameKeys.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "protocol/TokenCipher.h"

// The cipher itself lives in the token library that the online service builds as well, so both
// sides read and write the same tokens.

std::string Cipher::base64UrlEncode(const std::string& data) { return token::base64UrlEncode(data); }

std::optional<std::string> Cipher::base64UrlDecode(const std::string& text) { return token::base64UrlDecode(text); }

std::string Cipher::AESEncode(const std::string& text, const std::string& key) {
    std::string sealed = token::seal(text, key);
    if (sealed.empty()) engine::log("Cipher::AESEncode cipher failed");
    return sealed;
}

std::optional<std::string> Cipher::AESDecode(const std::string& sealed, const std::string& key) {
    return token::open(sealed, key);
}

std::string Cipher::getEncrypt(std::string text) {
    // The stamp is in whole seconds; floor turns 12.9 into 12.
    long seconds = static_cast<long>(std::floor(engine::Clock::current().epochSeconds()));
    std::string sealed = token::sealStamped(text, seconds, GameKeys::tokenKey());
    if (sealed.empty()) engine::log("Cipher::AESEncode cipher failed");
    return sealed;
}

// getEncrypt seals under GameKeys::tokenKey(), so the caller must pass that same key to open its
// tokens.
std::optional<Cipher::Decrypted> Cipher::getDecrypt(const std::string& sealed, const std::string& key) {
    std::optional<token::Contents> contents = token::openStamped(sealed, key);
    if (!contents) return std::nullopt;
    return Decrypted{contents->text, contents->epochSeconds};
}
