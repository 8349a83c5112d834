/*
 * Seals texts into tokens and opens them again, some after damage that must make opening fail.
 * Tokens from getEncrypt open with AESDecode too, which shows the time stamp behind the text that
 * getDecrypt splits off. Time-dependent tests install a manual clock before making a token, since
 * the stamp is taken then.
 */
#include "Classes/data/Cipher.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Classes/data/GameKeys.h"
#include "engine/core/Clock.h"

namespace {
const std::string kKey = "0123456789abcdefghijklmnopqrstuv";
}

TEST(Cipher, TokenCarriesTheTextAndTheSecondItWasMade) {
    engine::ManualClock clock(0.0, 1700000000.75);
    engine::ScopedClock scoped(clock);
    std::string token = Cipher::getEncrypt("user-1");
    auto plain = Cipher::AESDecode(token, GameKeys::tokenKey());
    ASSERT_TRUE(plain.has_value());
    // The time fills a fixed field of 32 digits at the end, here 22 zeros and the 10 digits of
    // 1700000000; the fraction .75 is dropped.
    EXPECT_EQ(*plain, "user-1" + std::string(22, '0') + "1700000000");
    auto opened = Cipher::getDecrypt(token, GameKeys::tokenKey());
    ASSERT_TRUE(opened.has_value());
    EXPECT_EQ(opened->text, "user-1");
    EXPECT_EQ(opened->epochSeconds, 1700000000L);
    // Nonce, cipher text and tag, in URL-safe characters only.
    EXPECT_EQ(token.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
              std::string::npos);
    EXPECT_EQ(Cipher::base64UrlDecode(token)->size(), 12 + plain->size() + 16);
}

TEST(Cipher, TokensOfTheSameIdDifferFromOneSecondToTheNext) {
    engine::ManualClock clock(0.0, 1700000000.0);
    engine::ScopedClock scoped(clock);
    std::string first = Cipher::getEncrypt("same");
    clock.advance(1.0);
    std::string second = Cipher::getEncrypt("same");
    EXPECT_NE(first, second);
    EXPECT_EQ(Cipher::getDecrypt(first, GameKeys::tokenKey())->epochSeconds, 1700000000L);
    EXPECT_EQ(Cipher::getDecrypt(second, GameKeys::tokenKey())->epochSeconds, 1700000001L);
    // Even within one second a fresh nonce makes every token different.
    EXPECT_NE(Cipher::getEncrypt("same"), Cipher::getEncrypt("same"));
}

TEST(Cipher, AlteredForgedOrForeignTokensFailToDecrypt) {
    std::string token = Cipher::AESEncode("secret id 00000000000000000000000001700000000", kKey);
    ASSERT_TRUE(Cipher::AESDecode(token, kKey).has_value());
    // Any changed character, in the nonce, the cipher text or the tag.
    for (size_t i = 0; i + 1 < token.size(); ++i) {
        std::string altered = token;
        // An A becomes B and anything else A, so the character really changes.
        altered[i] = altered[i] == 'A' ? 'B' : 'A';
        EXPECT_FALSE(Cipher::AESDecode(altered, kKey).has_value()) << "position " << i;
    }
    // This key also has 32 characters, so the mismatch is refused, not the length.
    EXPECT_FALSE(Cipher::AESDecode(token, "another key, also 32 characters!").has_value());
    EXPECT_FALSE(Cipher::AESDecode(token.substr(0, token.size() - 4), kKey).has_value());
    EXPECT_FALSE(Cipher::AESDecode(token + "AAAA", kKey).has_value());
    EXPECT_FALSE(Cipher::AESDecode("", kKey).has_value());
    EXPECT_FALSE(Cipher::AESDecode("not base64 at all!", kKey).has_value());
    // Both tokens decrypt under this key; the time field is what fails. Five characters cannot
    // fill its 32, and 32 times x is no number.
    EXPECT_FALSE(Cipher::getDecrypt(Cipher::AESEncode("short", kKey), kKey).has_value());
    EXPECT_FALSE(Cipher::getDecrypt(Cipher::AESEncode(std::string(32, 'x'), kKey), kKey).has_value());
}

TEST(Cipher, EmptyTextRoundTrips) {
    std::string token = Cipher::AESEncode("", kKey);
    ASSERT_FALSE(token.empty());
    EXPECT_EQ(Cipher::AESDecode(token, kKey), std::optional<std::string>(""));
}

TEST(Cipher, Base64UrlMatchesTheStandardAlphabetWithUrlCharacters) {
    struct Case {
        std::string bytes;
        std::string text;
    };
    // The bytes fb ff split into the six-bit values 62, 63 and 60, written as -, _ and 8.
    const Case cases[] = {
        {"", ""}, {"f", "Zg"}, {"fo", "Zm8"}, {"foo", "Zm9v"}, {"foob", "Zm9vYg"},
        {"\xfb\xff", "-_8"}, {std::string("\0\0\0", 3), "AAAA"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Cipher::base64UrlEncode(c.bytes), c.text);
        EXPECT_EQ(Cipher::base64UrlDecode(c.text), std::optional<std::string>(c.bytes)) << c.text;
    }
    EXPECT_EQ(Cipher::base64UrlDecode("Zg=="), std::optional<std::string>("f"));
    // Z carries six bits, less than a byte. Zh is Zg with a spare low bit set, which would give
    // one byte two spellings. The rest have misplaced or excess padding, or characters outside the
    // alphabet.
    for (const char* bad : {"Z", "Zh", "Zm9=v", "Zg===", "ab+/", "a b"}) {
        EXPECT_FALSE(Cipher::base64UrlDecode(bad).has_value()) << bad;
    }
}
