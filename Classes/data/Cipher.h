#pragma once
// The time-stamped user-id token that service requests and page addresses carry instead of the
// plain id. A token is AES-256-GCM of "<id><32-digit epoch seconds>" under the shared token key,
// written as URL-safe base64 (no padding) of nonce (12 bytes), cipher text and tag (16 bytes):
// the service reads the id and the time back and detects a forged or altered token.
//
// Depends only on OpenSSL, the engine clock and the game keys, so the service can use it too.
#include <optional>
#include <string>

class Cipher {
public:
    // AESEncode of `text` followed by the current epoch seconds as 32 zero-padded digits, under
    // the configured token key.
    static std::string getEncrypt(std::string text);

    // AES-256-GCM of `text` with a fresh random nonce; the cipher key is the SHA-256 digest of
    // `key`. Empty only when the system cannot supply a random nonce or run the cipher.
    static std::string AESEncode(const std::string& text, const std::string& key);
    // The text of a token made by AESEncode with the same key; nothing when the token is not
    // well formed, was made with another key, or was altered in any byte.
    static std::optional<std::string> AESDecode(const std::string& token, const std::string& key);

    // A token of getEncrypt taken apart: the text and the time it was made.
    struct Decrypted {
        std::string text;
        long epochSeconds;
    };
    static std::optional<Decrypted> getDecrypt(const std::string& token, const std::string& key);

    // URL-safe base64 without padding, and its reverse (which accepts padding; nothing on a bad text).
    static std::string base64UrlEncode(const std::string& bytes);
    static std::optional<std::string> base64UrlDecode(const std::string& text);
};
