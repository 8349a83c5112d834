#pragma once
// The user-id token shared by the game and the online service. A token is AES-256-GCM of
// "<id><32-digit epoch seconds>" under the token key (the cipher key is the SHA-256 digest of the
// key text), written as URL-safe base64 without padding of nonce (12 bytes), cipher text and tag
// (16 bytes). The game seals tokens, the service opens them and detects forged or altered ones.
//
// Pure functions on OpenSSL only, so both the game library and the service build them.
#include <optional>
#include <string>

namespace token {

// The key used when no setting gives one (a build may replace it with QUILMORA_DEFAULT_TOKEN_KEY).
const char* defaultKey();
// A token key is 32 printable ASCII characters.
bool isValidKey(const std::string& key);

// AES-256-GCM of `text` with a fresh random nonce. Empty only when the system cannot supply a
// random nonce or run the cipher.
std::string seal(const std::string& text, const std::string& key);
// The text sealed with the same key; nothing when the token is not well formed, was made with
// another key, or was altered in any byte.
std::optional<std::string> open(const std::string& token, const std::string& key);

// A user-id token taken apart: the id and the time it was made.
struct Contents {
    std::string text;
    long epochSeconds;
};
std::string sealStamped(const std::string& text, long epochSeconds, const std::string& key);
std::optional<Contents> openStamped(const std::string& token, const std::string& key);

// URL-safe base64 without padding, and its reverse (which accepts padding; nothing on a bad text).
std::string base64UrlEncode(const std::string& bytes);
std::optional<std::string> base64UrlDecode(const std::string& text);

}  // namespace token
