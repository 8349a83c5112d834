/*
 * Packs a text into a URL-safe token and unpacks it again, with authenticated encryption so that
 * an altered token is refused instead of decoded to other text. The stamped functions add or strip
 * a fixed-width time and leave the rest to seal and open, which join or split nonce, cipher text
 * and tag around the base64 step. Both directions derive the cipher key in the same way and share
 * the length constants, so a change on one side must be made on the other. A failed seal gives an
 * empty string, a failed open gives nullopt.
 */
#include "protocol/TokenCipher.h"

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <climits>
#include <cstdio>
#include <memory>

#ifndef QUILMORA_DEFAULT_TOKEN_KEY
#define QUILMORA_DEFAULT_TOKEN_KEY ":U<&-l2R,/Bi^+RzKiC/t%1%d+v1HS+&"
#endif

namespace token {

namespace {
constexpr int kNonceLength = 12;
constexpr int kTagLength = 16;
// Must equal the width in the "%032ld" format of sealStamped, because openStamped cuts off exactly
// this many characters.
constexpr size_t kTimeDigits = 32;
constexpr size_t kKeyLength = 32;
// The order must agree with alphabetIndex: 'a' stands at 26, '0' at 52, '-' at 62 and '_' at 63.
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

static_assert(sizeof(QUILMORA_DEFAULT_TOKEN_KEY) - 1 == kKeyLength, "the token key has 32 characters");

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// AES-256 takes exactly 32 key bytes, which is the size of a SHA-256 digest whatever the length of
// the key text. The digest may hold zero bytes, so the string is built with an explicit length.
std::string cipherKey(const std::string& key) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(key.data()), key.size(), digest);
    return std::string(reinterpret_cast<char*>(digest), sizeof(digest));
}

const unsigned char* bytes(const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); }
unsigned char* bytes(std::string& s) { return reinterpret_cast<unsigned char*>(&s[0]); }

int alphabetIndex(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '-') return 62;
    if (c == '_') return 63;
    return -1;
}
}  // namespace

const char* defaultKey() { return QUILMORA_DEFAULT_TOKEN_KEY; }

bool isValidKey(const std::string& key) {
    if (key.size() != kKeyLength) return false;
    for (unsigned char c : key) {
        if (c < 0x21 || c > 0x7e) return false;
    }
    return true;
}

std::string base64UrlEncode(const std::string& data) {
    std::string out;
    out.reserve((data.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= data.size(); i += 3) {
        unsigned v = (bytes(data)[i] << 16) | (bytes(data)[i + 1] << 8) | bytes(data)[i + 2];
        for (int shift = 18; shift >= 0; shift -= 6) out += kAlphabet[(v >> shift) & 63];
    }
    size_t rest = data.size() - i;
    if (rest > 0) {
        // One leftover byte gives two characters and two give three, with the unused low bits
        // zero: the byte 0xFF becomes indexes 63 and 48, written "_w".
        unsigned v = bytes(data)[i] << 16;
        if (rest == 2) v |= bytes(data)[i + 1] << 8;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        if (rest == 2) out += kAlphabet[(v >> 6) & 63];
    }
    return out;
}

std::optional<std::string> base64UrlDecode(const std::string& text) {
    size_t length = text.size();
    while (length > 0 && text[length - 1] == '=') --length;
    // A single character left after groups of four carries 6 bits, too few for a byte, so no
    // encoder output has that length.
    if (length % 4 == 1 || text.size() - length > 2) return std::nullopt;
    std::string out;
    out.reserve(length * 3 / 4);
    unsigned v = 0;
    int bits = 0;
    for (size_t i = 0; i < length; ++i) {
        int index = alphabetIndex(text[i]);
        if (index < 0) return std::nullopt;
        // At most 12 bits are pending here, so older bits shifted out of the top of v have already
        // been written.
        v = (v << 6) | static_cast<unsigned>(index);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((v >> bits) & 0xff);
        }
    }
    // Bits left over must be zero, so every token has exactly one spelling.
    if (bits > 0 && (v & ((1u << bits) - 1)) != 0) return std::nullopt;
    return out;
}

std::string seal(const std::string& text, const std::string& key) {
    std::string nonce(kNonceLength, '\0');
    // GCM loses its protection when a nonce repeats under one key, so without fresh random bytes
    // no token is made.
    if (RAND_bytes(bytes(nonce), kNonceLength) != 1) return "";
    std::string k = cipherKey(key);
    CipherContext ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    std::string sealed = nonce + std::string(text.size() + kTagLength, '\0');
    unsigned char* out = bytes(sealed) + kNonceLength;
    int written = 0;
    int last = 0;
    // The order matters: the cipher is chosen first, then the nonce length is set, and then key
    // and nonce are loaded. The tag can be read after the final step.
    bool ok = ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceLength, nullptr) == 1 &&
              EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, bytes(k), bytes(nonce)) == 1 &&
              EVP_EncryptUpdate(ctx.get(), out, &written, bytes(text), static_cast<int>(text.size())) == 1 &&
              EVP_EncryptFinal_ex(ctx.get(), out + written, &last) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagLength, out + text.size()) == 1;
    if (!ok) return "";
    return base64UrlEncode(sealed);
}

std::optional<std::string> open(const std::string& token, const std::string& key) {
    std::optional<std::string> sealed = base64UrlDecode(token);
    // Guarantees that the subtractions below cannot wrap; an empty text still makes 12 + 16 = 28
    // bytes.
    if (!sealed || sealed->size() < static_cast<size_t>(kNonceLength + kTagLength)) return std::nullopt;
    std::string nonce = sealed->substr(0, kNonceLength);
    std::string body = sealed->substr(kNonceLength, sealed->size() - kNonceLength - kTagLength);
    std::string tag = sealed->substr(sealed->size() - kTagLength);
    std::string k = cipherKey(key);
    std::string text(body.size(), '\0');
    CipherContext ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    int written = 0;
    int last = 0;
    // The tag is checked by the final step: any altered byte, or another key, fails there.
    bool ok = ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceLength, nullptr) == 1 &&
              EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, bytes(k), bytes(nonce)) == 1 &&
              EVP_DecryptUpdate(ctx.get(), text.empty() ? nullptr : bytes(text), &written, bytes(body),
                                static_cast<int>(body.size())) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagLength, &tag[0]) == 1 &&
              EVP_DecryptFinal_ex(ctx.get(), text.empty() ? nullptr : bytes(text) + written, &last) == 1;
    // The update step has already written unverified text, so it is dropped here unless the tag
    // matched.
    if (!ok) return std::nullopt;
    return text;
}

std::string sealStamped(const std::string& text, long epochSeconds, const std::string& key) {
    char stamp[kTimeDigits + 24];
    // Zero padding keeps the width fixed: 1700000000 becomes 22 zeros and its ten digits.
    std::snprintf(stamp, sizeof(stamp), "%032ld", epochSeconds);
    return seal(text + stamp, key);
}

std::optional<Contents> openStamped(const std::string& token, const std::string& key) {
    std::optional<std::string> plain = open(token, key);
    if (!plain || plain->size() < kTimeDigits) return std::nullopt;
    // Cutting from the end lets the text itself end in digits.
    std::string digits = plain->substr(plain->size() - kTimeDigits);
    long seconds = 0;
    for (char c : digits) {
        // The bound is tested before multiplying, so seconds * 10 + 9 still fits in a long. A
        // minus sign fails the digit test, so a negative time is refused.
        if (c < '0' || c > '9' || seconds > (LONG_MAX - 9) / 10) return std::nullopt;
        seconds = seconds * 10 + (c - '0');
    }
    return Contents{plain->substr(0, plain->size() - kTimeDigits), seconds};
}

}  // namespace token
